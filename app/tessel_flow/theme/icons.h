#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

namespace orv {

// One glyph of an icon font that we can draw.
struct IconGlyph {
    QString family;
    char32_t codepoint = 0;

    QString text() const;
    QFont font(qreal pixelSize) const;
};

// One icon the pages name, and the glyph we draw for it. Names:
//  - standard icons by their usual snake_case name ("event_note");
//  - Font Awesome solid glyphs as "fa:" plus the code point ("fa:F5CA");
//  - the application's own icon fonts as the font's name, ":" and the code
//    point ("own1:E800", "Moon1:E901").
struct IconEntry {
    QString name;
    IconGlyph glyph;
};

// The one table from each named icon to the glyph we draw.
const std::vector<IconEntry> &iconTable();

std::optional<IconGlyph> iconGlyph(const QString &name);

// An icon as pages pass it: a name of the table, a size and a colour.
struct FFIcon {
    QString name;
    qreal size = 24;
    std::optional<QColor> color;

    bool isNull() const { return name.isEmpty(); }
};

// Draws the icon's glyph centred in a square of `size` logical pixels; an
// unknown name gives a transparent pixmap and a console line.
QPixmap iconPixmap(const QString &name, qreal size, const QColor &color, qreal dpr = 1.0);

} // namespace orv
