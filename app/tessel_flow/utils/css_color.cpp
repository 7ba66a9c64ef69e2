/*
 * Turns CSS colour text into a QColor and back. fromCssColor trims the text and picks a route by
 * its shape: a leading "#" goes to the hex reader, a function form to the argument parser, a bare
 * word to the keyword lookup. A piece that cannot be read ends the route with an empty optional,
 * so no half-read colour gets out. toCssString writes the hex form, which fromCssColor reads back
 * to the same eight-bit channels.
 */
#include "tessel_flow/utils/css_color.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

std::optional<int> hexDigit(QChar c) {
    // Lower-casing first lets one letter range serve both cases: "F" becomes "f" and gives 15.
    const ushort u = c.toLower().unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return std::nullopt;
}

std::optional<QColor> fromHex(const QString &digits) {
    QList<int> values;
    for (QChar c : digits) {
        const auto d = hexDigit(c);
        if (!d)
            return std::nullopt;
        values.append(*d);
    }
    switch (values.size()) {
    case 3:
    case 4: {
        // Times 17 repeats a digit: f is 15 and gives 255 (ff), 8 gives 136 (88). Without a fourth
        // digit the colour is opaque.
        QColor color(values[0] * 17, values[1] * 17, values[2] * 17,
                     values.size() == 4 ? values[3] * 17 : 255);
        return color;
    }
    case 6:
    case 8: {
        // Joins the digits at i and i + 1: "80" gives 8 * 16 + 0 = 128.
        const auto pair = [&](int i) { return values[i] * 16 + values[i + 1]; };
        return QColor(pair(0), pair(2), pair(4), values.size() == 8 ? pair(6) : 255);
    }
    default:
        return std::nullopt;
    }
}

// A number, or a percentage of `percentOf`.
std::optional<double> number(const QString &text, double percentOf) {
    QString t = text.trimmed();
    const bool percent = t.endsWith(QLatin1Char('%'));
    if (percent)
        t.chop(1);
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return percent ? value / 100.0 * percentOf : value;
}

// Gives degrees from 0 up to but not including 360. A number without a unit counts as degrees, and
// "0.5turn" gives 180.
std::optional<double> hue(const QString &text) {
    QString t = text.trimmed().toLower();
    double scale = 1;
    if (t.endsWith(QLatin1String("deg"))) {
        t.chop(3);
    } else if (t.endsWith(QLatin1String("turn"))) {
        t.chop(4);
        scale = 360;
    } else if (t.endsWith(QLatin1String("rad"))) {
        t.chop(3);
        scale = 180 / M_PI;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // fmod keeps the sign of its first operand, hence the two steps: -450 gives -90, then 270; 390
    // gives 30, then 390, then 30 again.
    return std::fmod(std::fmod(value * scale, 360) + 360, 360);
}

int channel(double v) {
    // Clamping comes first so that the rounded value fits an int. Halves round up here: 127.5
    // gives 128.
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

std::optional<QColor> fromFunction(const QString &name, const QString &arguments) {
    QString args = arguments.trimmed();
    QString alphaText;
    QStringList parts;
    if (args.contains(QLatin1Char(','))) {
        parts = args.split(QLatin1Char(','));
    } else {
        const qsizetype slash = args.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            alphaText = args.mid(slash + 1).trimmed();
            args = args.left(slash);
        }
        parts = args.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    // A fourth value is the alpha in both the comma and the space form. When a slash has already
    // given one, four values remain and the text is refused below.
    if (parts.size() == 4 && alphaText.isEmpty())
        alphaText = parts.takeLast();
    if (parts.size() != 3)
        return std::nullopt;
    double alpha = 1;
    if (!alphaText.isEmpty()) {
        const auto a = number(alphaText, 1);
        if (!a)
            return std::nullopt;
        alpha = std::clamp(*a, 0.0, 1.0);
    }
    const int alphaChannel = channel(alpha * 255);
    // The name arrives in lower case and the caller's pattern admits four names, so whatever
    // passes this branch is hsl or hsla.
    if (name == QLatin1String("rgb") || name == QLatin1String("rgba")) {
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            // Each channel is read by itself, so a percentage may stand beside a plain number:
            // "50%" is 127.5 and becomes 128.
            const auto v = number(parts[i], 255);
            if (!v)
                return std::nullopt;
            rgb[i] = channel(*v);
        }
        return QColor(rgb[0], rgb[1], rgb[2], alphaChannel);
    }
    const auto h = hue(parts[0]);
    const auto s = number(parts[1], 1);
    const auto l = number(parts[2], 1);
    // number() drops the percent sign, so "0.5" and "50%" look alike afterwards. The original
    // texts are checked again because saturation and lightness must be percentages.
    if (!h || !s || !l || !parts[1].trimmed().endsWith(QLatin1Char('%')) ||
        !parts[2].trimmed().endsWith(QLatin1Char('%')))
        return std::nullopt;
    const double sat = std::clamp(*s, 0.0, 1.0);
    const double light = std::clamp(*l, 0.0, 1.0);
    // The CSS conversion of hue, saturation and lightness to red, green, blue.
    const auto f = [&](double n) {
        const double k = std::fmod(n + *h / 30.0, 12.0);
        const double a = sat * std::min(light, 1 - light);
        return light - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    // The offsets 0, 8 and 4 select red, green and blue. For hue 120 at full saturation and half
    // lightness, k is 4, 0 and 8, which gives 0, 1 and 0: pure green.
    return QColor(channel(f(0) * 255), channel(f(8) * 255), channel(f(4) * 255), alphaChannel);
}

} // namespace

std::optional<QColor> fromCssColor(const QString &input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1Char('#')))
        return fromHex(text.mid(1));
    static const QRegularExpression function(QStringLiteral("^(rgba?|hsla?)\\s*\\((.*)\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto match = function.match(text); match.hasMatch())
        return fromFunction(match.captured(1).toLower(), match.captured(2));
    static const QRegularExpression keyword(QStringLiteral("^[A-Za-z]+$"));
    if (!keyword.match(text).hasMatch())
        return std::nullopt;
    const QString lower = text.toLower();
    // Handled apart because CSS added this name after the SVG set was fixed.
    if (lower == QLatin1String("rebeccapurple"))
        return QColor(0x66, 0x33, 0x99);
    if (lower == QLatin1String("transparent"))
        return QColor(0, 0, 0, 0);
    // Qt knows the SVG colour keywords, which are CSS's.
    if (!QColor::isValidColorName(lower))
        return std::nullopt;
    return QColor::fromString(lower);
}

QString toCssString(const QColor &color) {
    const int values[4] = {color.red(), color.green(), color.blue(), color.alpha()};
    // Alpha counts only when it is written, so for an opaque colour it has no say in the short
    // form either.
    const int count = color.alpha() == 255 ? 3 : 4;
    bool shortForm = true;
    for (int i = 0; i < count; ++i)
        shortForm = shortForm && (values[i] >> 4) == (values[i] & 0xf);
    QString out = QStringLiteral("#");
    for (int i = 0; i < count; ++i) {
        // Both halves are equal in the short form, so the low one is enough. 255 (ff) can shrink
        // but 128 (80) cannot, and one such pair keeps all of them long.
        if (shortForm)
            out += QString::number(values[i] & 0xf, 16);
        else
            out += QStringLiteral("%1").arg(values[i], 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace orv
