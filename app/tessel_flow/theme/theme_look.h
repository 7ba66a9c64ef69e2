#pragma once

#include <QString>

namespace orv {

// Makes the theme the whole application's look: its typefaces registered,
// its body font as the default of every widget, dialog, message and menu,
// and thin scroll bars without arrows in every scroll area. Needs the
// application object; safe to call more than once.
void installThemeLook();

// The style rules of the thin scroll bars.
QString thinScrollBarStyle();

} // namespace orv
