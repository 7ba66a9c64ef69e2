/*
 * Converts the optional attributes of a text style into a QFont and derives new styles by laying
 * overrides over a base.
 */
#include "tessel_flow/theme/text_style.h"

#include "tessel_flow/theme/theme_fonts.h"

#include <cmath>

namespace orv {

// Colour and line height have no place in a QFont, so callers must apply them separately.
QFont TextStyle::toFont() const {
    QFont f;
    if (!fontFamily.isEmpty()) {
        QStringList families{fontFamily};
        families += fallbackFamiliesFor(fontFamily);
        f.setFamilies(families);
    }
    // Sizes of zero or less keep the default; 12.5 becomes 13, and 0.3 is raised to 1.
    if (fontSize && *fontSize > 0)
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(*fontSize))));
    if (fontWeight)
        f.setWeight(static_cast<QFont::Weight>(std::clamp(*fontWeight, 100, 900)));
    if (italic)
        f.setItalic(*italic);
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    // All three flags are set, so none switches every line off.
    if (decoration) {
        f.setUnderline(*decoration == TextDecoration::underline);
        f.setStrikeOut(*decoration == TextDecoration::lineThrough);
        f.setOverline(*decoration == TextDecoration::overline);
    }
    return f;
}

// An absent argument means keep, so an override cannot clear an attribute.
TextStyle TextStyle::override(const TextStyleOverride &a) const {
    if (a.font) {
        // The result is the given font's style; colour, size, weight and
        // style fall back to this base style rather than to the font's.
        TextStyle r = *a.font;
        r.color = a.color ? a.color : color;
        // With a font of 20, a base of 14 and no size argument, the result is 14. The fontFamily
        // argument is not consulted in this branch.
        r.fontSize = a.fontSize ? a.fontSize : fontSize;
        r.fontWeight = a.fontWeight ? a.fontWeight : fontWeight;
        r.italic = a.italic ? a.italic : italic;
        if (a.letterSpacing)
            r.letterSpacing = a.letterSpacing;
        if (a.decoration)
            r.decoration = a.decoration;
        return r;
    }
    TextStyle r = *this;
    if (a.fontFamily)
        r.fontFamily = *a.fontFamily;
    if (a.color)
        r.color = a.color;
    if (a.fontSize)
        r.fontSize = a.fontSize;
    if (a.letterSpacing)
        r.letterSpacing = a.letterSpacing;
    if (a.fontWeight)
        r.fontWeight = a.fontWeight;
    if (a.italic)
        r.italic = a.italic;
    if (a.decoration)
        r.decoration = a.decoration;
    return r;
}

} // namespace orv
