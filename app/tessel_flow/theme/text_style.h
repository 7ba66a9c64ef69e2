#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

enum class TextDecoration { none, underline, lineThrough, overline };

struct TextStyle;

// Named arguments of `TextStyle::override`; every field is optional.
struct TextStyleOverride {
    const TextStyle *font = nullptr; // a ready style of one family
    std::optional<QString> fontFamily;
    std::optional<QColor> color;
    std::optional<qreal> fontSize;
    std::optional<int> fontWeight; // 100..900
    std::optional<bool> italic;    // the font style
    std::optional<qreal> letterSpacing;
    std::optional<TextDecoration> decoration;
};

// A text style: the attributes a page sets on a text. Absent attributes take
// the toolkit's defaults when the style becomes a QFont.
struct TextStyle {
    QString fontFamily;
    std::optional<qreal> fontSize;
    std::optional<int> fontWeight;
    std::optional<QColor> color;
    std::optional<bool> italic;
    std::optional<qreal> letterSpacing;
    std::optional<TextDecoration> decoration;
    std::optional<qreal> height; // line height factor

    QFont toFont() const;
    QColor colorOr(const QColor &fallback) const { return color.value_or(fallback); }

    // A copy with some attributes replaced (see TextStyleOverride).
    TextStyle override(const TextStyleOverride &args = {}) const;

    bool operator==(const TextStyle &other) const = default;
};

} // namespace orv
