/*
 * Supplies the theme's text styles and colours and decides whether a widget sees the light or the
 * dark palette. That choice comes from a dynamic property on the nearest marked widget, found by
 * walking up the parents; it selects a palette class, whose virtual colour getters then feed the
 * typography and the lookups by name. Colours are expanded from palette.inc, so the name list and
 * the name lookup follow the same entries.
 */
#include "tessel_flow/theme/tessel_flow_theme.h"

#include "tessel_flow/theme/theme_look.h"

#include <QWidget>

namespace orv {

namespace {

// Key of the dynamic property through which setAmbientBrightness and ambientBrightness
// communicate; both must use this one constant.
const char kBrightnessProperty[] = "orvThemeBrightness";

// Made inside the styles themselves, not read from the palette.
const QColor kFixedGray = QColor::fromRgba(0xFF424242);

// Fills in four attributes only. Italic, letter spacing, decoration and line height stay absent,
// so they fall to the defaults or to a later override.
TextStyle style(const char *family, qreal size, int weight, const QColor &color) {
    TextStyle s;
    s.fontFamily = QString::fromLatin1(family);
    s.fontSize = size;
    s.fontWeight = weight;
    s.color = color;
    return s;
}

} // namespace

// Like the other getters that read theme_, this follows the palette through a virtual call. The
// typography only refers to its theme and must not outlive it, but the returned style holds its
// own copy of the colour.
TextStyle ThemeTypography::displaySmall() const {
    return style("Oswald", 36, 600, theme_.primaryText());
}
TextStyle ThemeTypography::headlineLarge() const {
    return style("Inter Tight", 32, 600, theme_.primaryText());
}
TextStyle ThemeTypography::headlineMedium() const {
    return style("Inter Tight", 28, 600, theme_.primaryText());
}
TextStyle ThemeTypography::headlineSmall() const {
    return style("Inter Tight", 24, 600, theme_.primaryText());
}
// The fixed grey makes this style look the same in light and dark, unlike the headlines.
TextStyle ThemeTypography::titleLarge() const {
    return style("Roboto", 20, 700, kFixedGray);
}
TextStyle ThemeTypography::titleMedium() const {
    return style("Roboto", 17, 600, kFixedGray);
}
TextStyle ThemeTypography::titleSmall() const {
    return style("Inter Tight", 16, 600, theme_.info());
}
TextStyle ThemeTypography::labelLarge() const {
    return style("Roboto", 14, 400, theme_.secondaryText());
}
TextStyle ThemeTypography::labelMedium() const {
    return style("Inter", 14, 400, theme_.secondaryText());
}
TextStyle ThemeTypography::labelSmall() const {
    return style("Inter", 12, 400, theme_.secondaryText());
}
TextStyle ThemeTypography::bodyLarge() const {
    return style("Inter", 16, 400, theme_.primaryText());
}
TextStyle ThemeTypography::bodyMedium() const {
    return style("Roboto", 14, 400, kFixedGray);
}
TextStyle ThemeTypography::bodySmall() const {
    return style("Roboto", 12, 400, kFixedGray);
}

// Marks this widget alone; descendants find the mark when they ask. Palettes already created keep
// their colours, and a null widget is ignored.
void setAmbientBrightness(QWidget *widget, ThemeBrightness brightness) {
    if (widget)
        widget->setProperty(kBrightnessProperty, brightness == ThemeBrightness::dark
                                                     ? QStringLiteral("dark")
                                                     : QStringLiteral("light"));
}

// The nearest mark wins: a button in a panel marked dark is dark even if the root is marked light.
// Without a context or a mark the answer is light.
ThemeBrightness ambientBrightness(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        const QVariant v = w->property(kBrightnessProperty);
        if (v.isValid())
            return v.toString() == QLatin1String("dark") ? ThemeBrightness::dark
                                                         : ThemeBrightness::light;
    }
    return ThemeBrightness::light;
}

// The caller owns the result, a snapshot of the choice at this moment.
std::unique_ptr<TesselFlowTheme> TesselFlowTheme::of(const QWidget *context) {
    if (ambientBrightness(context) == ThemeBrightness::dark)
        return std::make_unique<DarkModeTheme>();
    return std::make_unique<LightModeTheme>();
}

// A QCoro task starts running at once, so the look is installed before the call returns; co_return
// is what makes this function a coroutine.
QCoro::Task<void> TesselFlowTheme::initialize() {
    installThemeLook();
    co_return;
}

const QStringList &TesselFlowTheme::colourNames() {
    static const QStringList names = {
#define ORV_COLOUR(name, light, dark) QStringLiteral(#name),
#include "tessel_flow/theme/palette.inc"
#undef ORV_COLOUR
    };
    return names;
}

// Each palette entry expands to one comparison, and n() is a virtual call, so the same name gives
// the colour of the actual theme.
QColor TesselFlowTheme::colourNamed(const QString &name) const {
#define ORV_COLOUR(n, light, dark)                                                                 \
    if (name == QLatin1String(#n))                                                                 \
        return n();
#include "tessel_flow/theme/palette.inc"
#undef ORV_COLOUR
    return {};
}

const QStringList &TesselFlowTheme::styleNames() {
    static const QStringList names = {
        QStringLiteral("displaySmall"),   QStringLiteral("headlineLarge"),
        QStringLiteral("headlineMedium"), QStringLiteral("headlineSmall"),
        QStringLiteral("titleLarge"),     QStringLiteral("titleMedium"),
        QStringLiteral("titleSmall"),     QStringLiteral("labelLarge"),
        QStringLiteral("labelMedium"),    QStringLiteral("labelSmall"),
        QStringLiteral("bodyLarge"),      QStringLiteral("bodyMedium"),
        QStringLiteral("bodySmall")};
    return names;
}

std::optional<TextStyle> TesselFlowTheme::styleNamed(const QString &name) const {
    const ThemeTypography t = typography();
    using Getter = TextStyle (ThemeTypography::*)() const;
    // Parallel to styleNames: the position found there selects the getter here, so "titleLarge" at
    // index 4 calls the fifth entry. A style must be added to both lists at the same position.
    static const Getter getters[] = {
        &ThemeTypography::displaySmall,   &ThemeTypography::headlineLarge,
        &ThemeTypography::headlineMedium, &ThemeTypography::headlineSmall,
        &ThemeTypography::titleLarge,     &ThemeTypography::titleMedium,
        &ThemeTypography::titleSmall,     &ThemeTypography::labelLarge,
        &ThemeTypography::labelMedium,    &ThemeTypography::labelSmall,
        &ThemeTypography::bodyLarge,      &ThemeTypography::bodyMedium,
        &ThemeTypography::bodySmall};
    const qsizetype i = styleNames().indexOf(name);
    if (i < 0)
        return std::nullopt;
    return (t.*getters[i])();
}

} // namespace orv
