#pragma once

#include "tessel_flow/theme/text_style.h"

#include <QColor>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

class QWidget;

namespace orv {

class TesselFlowTheme;

// Design tokens: an empty object nothing reads.
struct FFDesignTokens {};

// The 13 text styles, built afresh on every read from the theme they were
// made from.
class ThemeTypography {
public:
    explicit ThemeTypography(const TesselFlowTheme &theme)
        : theme_(theme) {}

    TextStyle displaySmall() const;
    TextStyle headlineLarge() const;
    TextStyle headlineMedium() const;
    TextStyle headlineSmall() const;
    TextStyle titleLarge() const;
    TextStyle titleMedium() const;
    TextStyle titleSmall() const;
    TextStyle labelLarge() const;
    TextStyle labelMedium() const;
    TextStyle labelSmall() const;
    TextStyle bodyLarge() const;
    TextStyle bodyMedium() const;
    TextStyle bodySmall() const;

private:
    const TesselFlowTheme &theme_;
};

enum class ThemeBrightness { light, dark };

// Marks a subtree of widgets with an ambient brightness; the application's
// root fixes light, so only tests ever set dark.
void setAmbientBrightness(QWidget *widget, ThemeBrightness brightness);
ThemeBrightness ambientBrightness(const QWidget *context);

// The theme lookup of a page: 48 named colours and 13 text styles.
class TesselFlowTheme {
public:
    virtual ~TesselFlowTheme() = default;

    // A fresh palette for the context: dark only when its ambient brightness
    // is dark, otherwise light.
    static std::unique_ptr<TesselFlowTheme> of(const QWidget *context = nullptr);

    // Start-up: registers the typefaces and icon fonts. The theme mode is not
    // persisted, so nothing else is read.
    static QCoro::Task<void> initialize();

#define ORV_COLOUR(name, light, dark) virtual QColor name() const = 0;
#include "tessel_flow/theme/palette.inc"
#undef ORV_COLOUR

    ThemeTypography typography() const {
        return ThemeTypography(*this);
    }

    TextStyle displaySmall() const {
        return typography().displaySmall();
    }
    TextStyle headlineLarge() const {
        return typography().headlineLarge();
    }
    TextStyle headlineMedium() const {
        return typography().headlineMedium();
    }
    TextStyle headlineSmall() const {
        return typography().headlineSmall();
    }
    TextStyle titleLarge() const {
        return typography().titleLarge();
    }
    TextStyle titleMedium() const {
        return typography().titleMedium();
    }
    TextStyle titleSmall() const {
        return typography().titleSmall();
    }
    TextStyle labelLarge() const {
        return typography().labelLarge();
    }
    TextStyle labelMedium() const {
        return typography().labelMedium();
    }
    TextStyle labelSmall() const {
        return typography().labelSmall();
    }
    TextStyle bodyLarge() const {
        return typography().bodyLarge();
    }
    TextStyle bodyMedium() const {
        return typography().bodyMedium();
    }
    TextStyle bodySmall() const {
        return typography().bodySmall();
    }

    QString bodyMediumFamily() const {
        return QStringLiteral("Roboto");
    }
    FFDesignTokens designToken() const {
        return {};
    }

    // The colour names in declaration order, and a lookup by name (for
    // review renders and tests); an unknown name gives an invalid colour.
    static const QStringList &colourNames();
    QColor colourNamed(const QString &name) const;
    // The style names in declaration order, and a lookup by name.
    static const QStringList &styleNames();
    std::optional<TextStyle> styleNamed(const QString &name) const;
};

class LightModeTheme final : public TesselFlowTheme {
public:
#define ORV_COLOUR(name, light, dark)                                                              \
    QColor name() const override {                                                                 \
        return QColor::fromRgba(light);                                                            \
    }
#include "tessel_flow/theme/palette.inc"
#undef ORV_COLOUR
};

class DarkModeTheme final : public TesselFlowTheme {
public:
#define ORV_COLOUR(name, light, dark)                                                              \
    QColor name() const override {                                                                 \
        return QColor::fromRgba(dark);                                                             \
    }
#include "tessel_flow/theme/palette.inc"
#undef ORV_COLOUR
};

} // namespace orv
