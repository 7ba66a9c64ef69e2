#pragma once

#include "platform/ui/dialogs.h"

#include <QString>

namespace orv {

class TesselFlowTheme;
struct TextStyle;

// The theme's look of the date picker: the header in `primary` with `info`
// text in the given style, the body in `secondaryBackground`, days in
// `primaryText`.
ui::DatePickerLook aspettoDataTema(const TesselFlowTheme &tema, const TextStyle &intestazione);
// The theme's look of the time picker, with the given accent.
ui::TimePickerLook aspettoOraTema(const TesselFlowTheme &tema, const QColor &accento);

// Makes the theme the whole application's look: its typefaces registered,
// its body font as the default of every widget, dialog, message and menu,
// thin scroll bars without arrows in every scroll area, and the theme's
// look for every dialog and picker that is given none. Needs the
// application object; safe to call more than once.
void installThemeLook();

// The style rules of the thin scroll bars.
QString thinScrollBarStyle();

} // namespace orv
