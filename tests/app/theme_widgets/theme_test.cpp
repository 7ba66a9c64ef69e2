/*
 * Pins the theme's colours, text styles, fonts, icon glyphs and bundled assets to literal expected
 * values. The colour and style tests build a palette directly or look one up from a widget. The
 * tests that inspect matched fonts or glyphs call loadThemeFonts() first, because Qt silently
 * substitutes another family when the requested one is absent. The animation test moves a scoped
 * clock by hand, so its frames depend on the advances it makes rather than on real time.
 */
#include "platform/core/clock.h"
#include "platform/ui/lottie_player.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/theme/theme_fonts.h"
#include "tests/app/theme_widgets/widgets_test_util.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

using namespace orv;
using namespace std::chrono_literals;

TEST(Theme, LightIsShownUnlessTheContextIsDark) {
    QWidget root;
    QWidget child(&root);
    auto light = TesselFlowTheme::of(&child);
    EXPECT_NE(dynamic_cast<LightModeTheme *>(light.get()), nullptr);
    EXPECT_EQ(light->primary().rgba(), 0xFF000000u);
    EXPECT_EQ(light->tealPrimaryV2().rgba(), 0xFF1A9DD9u);
    EXPECT_EQ(TesselFlowTheme::of(nullptr)->secondaryText().rgba(), 0xFF666666u);

    // The brightness is set on the parent but looked up through the child, so the dark result has
    // to come from an ancestor.
    setAmbientBrightness(&root, ThemeBrightness::dark);
    auto dark = TesselFlowTheme::of(&child);
    EXPECT_NE(dynamic_cast<DarkModeTheme *>(dark.get()), nullptr);
    EXPECT_EQ(dark->secondaryText().rgba(), 0xFFCCCCCCu);
    // Styles with a fixed grey keep it in the dark palette.
    for (const TextStyle &s :
         {dark->bodyMedium(), dark->bodySmall(), dark->titleMedium(), dark->titleLarge()})
        EXPECT_EQ(s.color->rgba(), 0xFF424242u);
    // This style has no fixed grey: its value equals the dark secondaryText checked above.
    EXPECT_EQ(dark->labelMedium().color->rgba(), 0xFFCCCCCCu);
}

TEST(Theme, EveryNamedColourInBothPalettes) {
    const LightModeTheme light;
    const DarkModeTheme dark;
    // Adding or removing a named colour means changing this count too.
    ASSERT_EQ(TesselFlowTheme::colourNames().size(), 48);
    struct Row {
        const char *name;
        QRgb light, dark;
    };
    // A sample across the table, including the equal-valued pairs.
    for (const Row &r :
         {Row{"secondary", 0xFFD2B48E, 0xFF725700}, Row{"accent1", 0xFFE19988, 0xFFFF8566},
          Row{"giallo", 0xFFF3C344, 0xFF25C584}, Row{"appleGiallo", 0xFFFEBC2E, 0xFF2BAEAE},
          Row{"gialloOcraV2", 0xFFFEBC2E, 0xFFE695B5}, Row{"grayTextV2", 0xFF424242, 0xFF0DAD56},
          Row{"redErrorV2", 0xFFE53935, 0xFF0B263D}, Row{"primoV2", 0xFFFBE38B, 0xFFFB3191},
          Row{"grayBottoni", 0xFFABABAB, 0xFF0A41F3}, Row{"onPrimary", 0xFFFFFFFF, 0xFFFFFFFF}}) {
        EXPECT_EQ(light.colourNamed(QString::fromLatin1(r.name)).rgba(), r.light) << r.name;
        EXPECT_EQ(dark.colourNamed(QString::fromLatin1(r.name)).rgba(), r.dark) << r.name;
    }
    // The sample above pins exact values; this pass covers all 48 names but asks only for full
    // opacity.
    for (const QString &name : TesselFlowTheme::colourNames()) {
        EXPECT_EQ(light.colourNamed(name).alpha(), 255) << name.toStdString();
        EXPECT_EQ(dark.colourNamed(name).alpha(), 255) << name.toStdString();
    }
}

TEST(Theme, TextStylesFollowThePalette) {
    const LightModeTheme t;
    struct Row {
        TextStyle style;
        const char *family;
        qreal size;
        int weight;
        QRgb color;
    };
    // Each row holds a copy of the style, with the size and weight expected from the light
    // palette.
    const Row rows[] = {
        {t.displaySmall(), "Oswald", 36, 600, 0xFF000000},
        {t.headlineLarge(), "Inter Tight", 32, 600, 0xFF000000},
        {t.headlineMedium(), "Inter Tight", 28, 600, 0xFF000000},
        {t.headlineSmall(), "Inter Tight", 24, 600, 0xFF000000},
        {t.titleLarge(), "Roboto", 20, 700, 0xFF424242},
        {t.titleMedium(), "Roboto", 17, 600, 0xFF424242},
        {t.titleSmall(), "Inter Tight", 16, 600, 0xFF6666CC},
        {t.labelLarge(), "Roboto", 14, 400, 0xFF666666},
        {t.labelMedium(), "Inter", 14, 400, 0xFF666666},
        {t.labelSmall(), "Inter", 12, 400, 0xFF666666},
        {t.bodyLarge(), "Inter", 16, 400, 0xFF000000},
        {t.bodyMedium(), "Roboto", 14, 400, 0xFF424242},
        {t.bodySmall(), "Roboto", 12, 400, 0xFF424242},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.style.fontFamily, QString::fromLatin1(r.family));
        EXPECT_EQ(r.style.fontSize, r.size);
        EXPECT_EQ(r.style.fontWeight, r.weight);
        // The colour is optional and dereferenced here, so a style in the table must have one set.
        EXPECT_EQ(r.style.color->rgba(), r.color) << r.family << " " << r.size;
        EXPECT_FALSE(r.style.letterSpacing.has_value());
    }
    EXPECT_EQ(t.bodyMediumFamily(), QStringLiteral("Roboto"));
}

TEST(Theme, OverrideWithAndWithoutAFont) {
    const LightModeTheme t;
    const TextStyle base = t.labelMedium();
    // An override that names no field gives back an equal style.
    EXPECT_EQ(base.override(), base);

    // A spacing of 0.0 counts as set, unlike the absent spacing of the base. Weight is not named,
    // so the base's 400 stays.
    const TextStyle plain =
        base.override({.color = t.primary(), .fontSize = 18, .letterSpacing = 0.0});
    EXPECT_EQ(plain.fontFamily, QStringLiteral("Inter"));
    EXPECT_EQ(plain.color, t.primary());
    EXPECT_EQ(plain.fontSize, 18);
    EXPECT_EQ(plain.fontWeight, 400);
    EXPECT_EQ(plain.letterSpacing, 0.0);

    // With a font: a copy of the font, but colour, size and weight fall back
    // to the base rather than to the font.
    TextStyle font;
    // These values differ from the base (Inter, 14, 400, no spacing), so each check below shows
    // which source won.
    font.fontFamily = QStringLiteral("Roboto");
    font.fontWeight = 700;
    font.fontSize = 30;
    font.color = QColor(Qt::red);
    font.letterSpacing = 2;
    // The font's family beats the family named in the same call, while the weight named in the
    // call beats the font's 700.
    const TextStyle withFont =
        base.override({.font = &font, .fontFamily = QStringLiteral("Ignorata"), .fontWeight = 600});
    EXPECT_EQ(withFont.fontFamily, QStringLiteral("Roboto"));
    EXPECT_EQ(withFont.color, base.color);
    EXPECT_EQ(withFont.fontSize, base.fontSize);
    EXPECT_EQ(withFont.fontWeight, 600);
    // Neither the call nor the base has a spacing, so the 2 can only come from the font.
    EXPECT_EQ(withFont.letterSpacing, 2);
}

TEST(ThemeFonts, EveryStyleResolvesToItsFamilyOrDeclaredFallback) {
    loadThemeFonts();
    const LightModeTheme t;
    for (const QString &name : TesselFlowTheme::styleNames()) {
        const TextStyle s = *t.styleNamed(name);
        // toFont() carries the requested family; QFontInfo reports the one Qt really matched,
        // which may be a fallback.
        const QString resolved = QFontInfo(s.toFont()).family();
        QStringList accepted{s.fontFamily};
        accepted += fallbackFamiliesFor(s.fontFamily);
        EXPECT_TRUE(accepted.contains(resolved))
            << name.toStdString() << " resolved to " << resolved.toStdString();
    }
    // Roboto and Inter are the real families, not stand-ins.
    EXPECT_EQ(QFontInfo(t.bodyMedium().toFont()).family(), QStringLiteral("Roboto"));
    EXPECT_EQ(QFontInfo(t.bodyLarge().toFont()).family(), QStringLiteral("Inter"));
}

TEST(Icons, TheEmojiTextsUseAreInTheEmojiFont) {
    loadThemeFonts();
    // The family is checked before the glyph, since a substituted font could otherwise answer for
    // the emoji.
    const QFont f(QStringLiteral("Noto Color Emoji"));
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Noto Color Emoji"));
    // The document mark of a saved conversation about one item.
    EXPECT_TRUE(QFontMetrics(f).inFontUcs4(0x1F4C4));
}

TEST(Icons, EveryGlyphOfTheTableIsInItsFont) {
    loadThemeFonts();
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(iconTable().empty());
    QStringList names;
    for (const IconEntry &e : iconTable()) {
        // iconGlyph() finds a glyph by name alone, so a name must identify one entry.
        EXPECT_FALSE(names.contains(e.name)) << "duplicate " << e.name.toStdString();
        names << e.name;
        const QFont f = e.glyph.font(24);
        EXPECT_EQ(QFontInfo(f).family(), e.glyph.family) << e.name.toStdString();
        // The UCS-4 query is needed because code points above U+FFFF do not fit in a single QChar.
        EXPECT_TRUE(QFontMetrics(f).inFontUcs4(e.glyph.codepoint))
            << e.name.toStdString() << " U+"
            << QString::number(e.glyph.codepoint, 16).toStdString();
    }
    // The names the menus use resolve, including code points Font Awesome
    // 4.7 lacks and the application's own fonts.
    for (const char *name :
         {"event_note", "account_tree", "admin_panel_settings", "fa:F0C0", "fa:F0CB", "fa:F5CA",
          "fa:F017", "own1:E800", "own2:E807", "Moon1:E90E", "Moon3:E906"})
        EXPECT_TRUE(iconGlyph(QString::fromLatin1(name)).has_value()) << name;
    EXPECT_FALSE(iconGlyph(QStringLiteral("non_esiste")).has_value());

    const QImage drawn = iconPixmap(QStringLiteral("home"), 24, Qt::black).toImage();
    // Both loops stop at the first pixel that is not fully transparent.
    bool inked = false;
    for (int y = 0; y < drawn.height() && !inked; ++y)
        for (int x = 0; x < drawn.width() && !inked; ++x)
            inked = qAlpha(drawn.pixel(x, y)) > 0;
    EXPECT_TRUE(inked);
}

TEST(Assets, SplashImageAndLoadingAnimationAreShipped) {
    const QImage splash(QStringLiteral(":/assets/images/Rosa_dei_venti.pdf.png"));
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash.width(), 150);

    // Declared before the player, so it is in place when the player is built and is destroyed
    // after it.
    core::ScopedClock clock;
    ui::LottiePlayer player(QStringLiteral(":/assets/jsons/loading.json"));
    ASSERT_TRUE(player.isValid());
    // The fractional height must round up: 70.01 becomes 71 in the size checked below.
    player.setBoxSize({90, 70.01});
    player.resize(player.sizeHint());
    EXPECT_EQ(player.size(), QSize(90, 71));
    // The animation plays: frames change over time and loop.
    const int total = player.totalFrames();
    ASSERT_GT(total, 1);
    QList<QImage> frames{player.currentImage()};
    // Four steps of 250 ms give five images, taken at 0, 250, 500, 750 and 1000 ms.
    for (int i = 0; i < 4; ++i) {
        clock.advance(250ms);
        frames << player.currentImage();
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    // Length of one loop in milliseconds: 90 frames at 30 per second would give 3000.
    const qint64 loopMs = qint64(1000.0 * total / player.frameRate());
    // The steps above already used 1000 ms, so this completes exactly one loop (2000 more for a
    // 3000 ms loop) and playback is back at frame 0.
    clock.advance(std::chrono::milliseconds(loopMs - 1000));
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_EQ(player.currentImage(), frames[0]);
}
