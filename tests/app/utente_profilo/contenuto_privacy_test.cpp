/*
 * Checks the fixed list of privacy sections and the variant made for one company. The first test
 * pins the title, point count and paragraph count of each section against a table, so a change to
 * the structure of the texts must be made in that table too. The parameterised test takes the
 * fixed list as its yardstick and lets the company's list differ only in the first section's
 * paragraphs.
 */
#include "utente_profilo/contenuto_privacy.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(SezioniPrivacy, UndiciSezioniConIlNumeroDiPuntiEParagrafi) {
    const QList<SezionePrivacy> &s = sezioniPrivacy();
    ASSERT_EQ(s.size(), 11);
    // Title, points, paragraphs of each section.
    const QList<std::tuple<QString, int, int>> attesi = {
        {QStringLiteral("Chi tratta i tuoi dati"), 3, 1},
        {QStringLiteral("Quali dati raccogliamo"), 14, 0},
        {QStringLiteral("Perché li usiamo"), 4, 1},
        {QStringLiteral("Su quale base giuridica"), 0, 1},
        {QStringLiteral("Come accedi all'app"), 2, 0},
        {QStringLiteral("Dove stanno i tuoi dati"), 0, 3},
        {QStringLiteral("Sibe, l'assistente AI"), 0, 7},
        {QStringLiteral("Per quanto tempo li conserviamo"), 0, 4},
        {QStringLiteral("Cosa non facciamo"), 4, 0},
        {QStringLiteral("I tuoi diritti"), 3, 1},
        {QStringLiteral("Contatti"), 0, 2}};
    // The size assertion above keeps the index within the table, which has 11 rows as well.
    for (qsizetype i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(s[i].titolo, std::get<0>(attesi[i]));
        EXPECT_EQ(s[i].punti.size(), std::get<1>(attesi[i]));
        EXPECT_EQ(s[i].paragrafi.size(), std::get<2>(attesi[i]));
        EXPECT_FALSE(s[i].testo.isEmpty());
    }
    EXPECT_EQ(s[0].punti.first(), QStringLiteral("Calvenor srl"));
    EXPECT_TRUE(s[0].paragrafi.first().endsWith(QLatin1Char(':')));
}

struct CasoAzienda {
    const char *nome;
    QString azienda;
    QString titolare; // empty: no controller line
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const CasoAzienda &c, std::ostream *os) {
    *os << c.nome;
}

class SezioniPerAzienda : public ::testing::TestWithParam<CasoAzienda> {};

TEST_P(SezioniPerAzienda, SoloLaPrimaNominaIlTitolare) {
    const CasoAzienda &c = GetParam();
    const QList<SezionePrivacy> fisse = sezioniPrivacy();
    const QList<SezionePrivacy> s = sezioniPrivacyPer(c.azienda);
    ASSERT_EQ(s.size(), 11);
    EXPECT_EQ(s.mid(1), fisse.mid(1));
    EXPECT_EQ(s[0].titolo, fisse[0].titolo);
    EXPECT_EQ(s[0].testo, fisse[0].testo);
    EXPECT_EQ(s[0].punti, fisse[0].punti);
    // The expected controller line goes in front of the fixed paragraphs: "Acme" gives two
    // paragraphs, a blank company just the fixed one.
    QStringList paragrafi = fisse[0].paragrafi;
    if (!c.titolare.isEmpty())
        paragrafi.prepend(c.titolare);
    EXPECT_EQ(s[0].paragrafi, paragrafi);
    // The fixed sections stay as they were.
    EXPECT_EQ(sezioniPrivacy()[0].paragrafi.size(), 1);
}

// A company of blanks counts as none, and "  Acme Spa " is named without its outer blanks.
INSTANTIATE_TEST_SUITE_P(
    Casi, SezioniPerAzienda,
    ::testing::Values(CasoAzienda{"vuota", QString(), QString()},
                      CasoAzienda{"solo_spazi", QStringLiteral("   "), QString()},
                      CasoAzienda{"nome", QStringLiteral("Acme"),
                                  QStringLiteral("Titolare del trattamento: Acme.")},
                      CasoAzienda{"spazi_attorno", QStringLiteral("  Acme Spa "),
                                  QStringLiteral("Titolare del trattamento: Acme Spa.")}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
