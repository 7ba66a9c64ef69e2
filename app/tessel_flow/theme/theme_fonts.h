#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// Families of the two icon fonts we draw glyphs from.
inline constexpr char kMaterialIconsFamily[] = "Material Design Icons";
inline constexpr char kFontAwesomeFamily[] = "FontAwesome";

// Registers the typefaces and icon fonts from the system's font files (the
// Debian packages) with the application; safe to call more than once.
// Returns the files that were registered by this call.
QStringList loadThemeFonts();

// The declared stand-ins for a family the system does not have (Oswald,
// Inter Tight); empty for every other family.
QStringList fallbackFamiliesFor(const QString &family);

} // namespace orv
