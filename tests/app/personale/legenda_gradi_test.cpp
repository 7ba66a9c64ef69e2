/*
 * Pins the three steps that colour a grade: its fill in the light and dark themes, the border
 * derived from a fill, and the text colour picked by contrast against it. Fills and text are
 * compared as exact ARGB values, borders and ratios within a small tolerance.
 */
#include "components/legenda_gradi/legenda_gradi.h"

#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ColoreGrado, FourColoursOtherGradesAsOne) {
    const auto chiaro = TesselFlowTheme::of(nullptr);
    QWidget scuro;
    setAmbientBrightness(&scuro, ThemeBrightness::dark);
    const auto temaScuro = TesselFlowTheme::of(&scuro);
    struct Caso {
        qint64 grado;
        QRgb chiaro, scuro;
    };
    // Only grade 2 differs between the themes. Grades 0, 5 and -1 share the colour of grade 1, so
    // an out-of-range grade still gets a fill.
    const Caso casi[] = {
        {4, 0xFF6699CC, 0xFF6699CC},  {3, 0xFF67B846, 0xFF67B846}, {2, 0xFFE19988, 0xFFFF8566},
        {1, 0xFFCCCC66, 0xFFCCCC66},  {0, 0xFFCCCC66, 0xFFCCCC66}, {5, 0xFFCCCC66, 0xFFCCCC66},
        {-1, 0xFFCCCC66, 0xFFCCCC66},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(coloreGrado(*chiaro, c.grado).rgba(), c.chiaro) << c.grado;
        EXPECT_EQ(coloreGrado(*temaScuro, c.grado).rgba(), c.scuro) << c.grado;
    }
}

TEST(BordoGrado, BlendTowardsBlackWithoutRounding) {
    const QColor anello = bordoGrado(QColor::fromRgba(0xFF6699CC));
    // Each channel keeps 65% of its value: 102 * 0.65 = 66.3. Reading the float channels matters,
    // since 8-bit ones would give a whole number.
    EXPECT_NEAR(anello.redF() * 255, 66.3, 0.01);
    EXPECT_NEAR(anello.greenF() * 255, 99.45, 0.01);
    EXPECT_NEAR(anello.blueF() * 255, 132.6, 0.01);
    EXPECT_EQ(anello.alpha(), 255);
    EXPECT_EQ(bordoGrado(QColor::fromRgba(0xFF000000)).rgba(), 0xFF000000u);
}

TEST(TestoSuGrado, RatiosPickNearBlackOrWhite) {
    struct Caso {
        QRgb fondo;
        double nero, bianco;
    };
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so the two ratios of
    // one fill multiply to about 21: 6.99 * 3.00 = 20.97.
    const Caso casi[] = {
        {0xFF6699CC, 6.99, 3.00},
        {0xFF67B846, 8.52, 2.46},
        {0xFFE19988, 9.11, 2.30},
        {0xFFCCCC66, 12.40, 1.69},
    };
    const QColor nero = QColor::fromRgba(0xFF000000), bianco = QColor::fromRgba(0xFFFFFFFF);
    for (const Caso &c : casi) {
        const QColor fondo = QColor::fromRgba(c.fondo);
        EXPECT_NEAR(_contrasto(nero, fondo), c.nero, 0.01) << std::hex << c.fondo;
        EXPECT_NEAR(_contrasto(fondo, bianco), c.bianco, 0.01) << std::hex << c.fondo;
        // The choice is measured against pure black, but the dark text returned is 0xFF1A1A1A.
        EXPECT_EQ(testoSuGrado(fondo).rgba(), 0xFF1A1A1Au) << std::hex << c.fondo;
    }
    EXPECT_DOUBLE_EQ(_contrasto(nero, bianco), _contrasto(bianco, nero));
    EXPECT_EQ(testoSuGrado(QColor::fromRgba(0xFF000080)).rgba(), 0xFFFFFFFFu);
    // Mid-grey where both ratios are equal (L = sqrt(0.0525) - 0.05) keeps the dark text.
    const double l = std::sqrt(1.05 * 0.05) - 0.05;
    // Turns the luminance back into an sRGB channel. Here l is about 0.179, well above the linear
    // part, so the power branch gives c of about 0.46.
    const double c = l <= 0.03928 / 12.92 ? l * 12.92 : std::pow(l, 1 / 2.4) * 1.055 - 0.055;
    const QColor grigio = QColor::fromRgbF(float(c), float(c), float(c));
    EXPECT_NEAR(_contrasto(nero, grigio), _contrasto(bianco, grigio), 1e-3);
    EXPECT_EQ(testoSuGrado(grigio).rgba(), 0xFF1A1A1Au);
}

} // namespace
} // namespace orv
