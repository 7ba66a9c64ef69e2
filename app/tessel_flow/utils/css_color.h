#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace orv {

// A CSS colour text: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (alpha last),
// rgb()/rgba()/hsl()/hsla() with commas or spaces and an optional "/ alpha",
// or a colour keyword ("red", "transparent"). Nothing for anything else.
std::optional<QColor> fromCssColor(const QString &text);

// "#" and the lower-case red, green, blue pairs, the alpha pair appended when
// not opaque; each pair shortened to one digit when every pair repeats one
// ("#f00", "#0000ff80").
QString toCssString(const QColor &color);

} // namespace orv
