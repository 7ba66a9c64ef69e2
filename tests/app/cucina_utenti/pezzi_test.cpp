/*
 * Checks the lookups that turn a dish category or a diet text into what the canteen pages display.
 * The categories run through one table against stileCategoria, while badgeDieta and
 * valoreRigaDieta are probed with single values.
 */
#include "cucina_utenti/pezzi_mensa.h"
#include "cucina_utenti/specchio_dieta.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The match is exact: "primo" in lower case keeps its own text as label but gets no colour and the
// icon "Moon1:E900", as "Antipasto" does. An empty category borrows the label "Piatto Unico", not
// its colour or icon.
TEST(PezziMensa, CategoryStripsByExactCategory) {
    struct Riga {
        const char *categoria;
        const char *etichetta;
        const char *colore;
        const char *icona;
        qreal dimensione;
    } righe[] = {
        {"Bevande", "Bevande", "bevandeV2", "Moon1:E901", 28},
        {"Contorno", "Contorno", "contornoV2", "Moon1:E904", 28},
        {"Primo", "Primo", "primoV2", "Moon1:E90E", 28},
        {"Secondo", "Secondo", "secondoV2", "Moon3:E906", 30},
        {"Dolce", "Dolce", "dolceV2", "Moon1:E907", 28},
        {"Piatto Unico", "Piatto Unico", "piattoUnicoV2", "Moon1:E90D", 28},
        {"Antipasto", "Antipasto", "", "Moon1:E900", 28},
        {"primo", "primo", "", "Moon1:E900", 28},
        {"", "Piatto Unico", "", "Moon1:E900", 28},
    };
    for (const Riga &r : righe) {
        const StileCategoria s = stileCategoria(QString::fromUtf8(r.categoria));
        EXPECT_EQ(s.etichetta, QString::fromUtf8(r.etichetta)) << r.categoria;
        EXPECT_EQ(s.colore, QString::fromUtf8(r.colore)) << r.categoria;
        EXPECT_EQ(s.icona, QString::fromUtf8(r.icona)) << r.categoria;
        EXPECT_EQ(s.dimensione, r.dimensione) << r.categoria;
    }
    EXPECT_EQ(badgeDieta(QStringLiteral("Vegetariano")).second, QStringLiteral("Moon3:E903"));
    EXPECT_EQ(badgeDieta(QStringLiteral("Vegano")).second, QStringLiteral("Moon3:E904"));
    EXPECT_EQ(badgeDieta(QString()).first, QStringLiteral("piattoUnicoV2"));
}

TEST(PezziMensa, DietRowShowsNonIndicatoOnlyForBlankValues) {
    // Blank means empty or whitespace only. Any other text comes back untrimmed, so "  vegano"
    // keeps its two leading spaces.
    EXPECT_EQ(valoreRigaDieta(QString()), QStringLiteral("Non indicato"));
    EXPECT_EQ(valoreRigaDieta(QStringLiteral("  \t ")), QStringLiteral("Non indicato"));
    EXPECT_EQ(valoreRigaDieta(QStringLiteral("  vegano")), QStringLiteral("  vegano"));
}

} // namespace
} // namespace orv
