/*
 * Checks a fuzzy text score and the list search built on it. punteggioFuzzy gives 0 for a match
 * that differs only in case and more for a worse one, and a score under kSogliaRicercaFuzzy counts
 * as found. cercaFuzzy takes the best score among an item's terms, drops items over the threshold
 * and sorts the rest.
 */
#include "components/ricerca_fuzzy/ricerca_fuzzy.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(PunteggioFuzzy, ExactPrefixContainedUnderThreshold) {
    struct Caso {
        const char *nome;
        QString termine, testo;
        bool sotto;
    };
    // A wrong letter weighs by the length of the term: one of seven in "Niccolò" still passes, one
    // of two in "Né" does not.
    const Caso casi[] = {
        {"exact other case", "Rossi", "rOSSI", true},
        {"prefix", "Rossini", "ross", true},
        {"contained", "Bianchi", "anch", true},
        {"one letter wrong", "Rossi", "Rossa", true},
        {"unrelated", "Bianchi", "Verdi", false},
        {"accented near match", "Niccolò", "niccolo", true},
        {"accent not folded for a short word", "Né", "ne", false},
        {"empty text, long term", "Rossi", "", true},
        {"empty text, one letter", "R", "", false},
        {"empty text, empty term", "", "", true},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(punteggioFuzzy(c.termine, c.testo) < kSogliaRicercaFuzzy, c.sotto) << c.nome;
    EXPECT_EQ(punteggioFuzzy(QStringLiteral("Rossi"), QStringLiteral("ROSSI")), 0.0);
    EXPECT_EQ(punteggioFuzzy(QStringLiteral("Città"), QStringLiteral("CITTÀ")), 0.0);
    EXPECT_GT(punteggioFuzzy(QStringLiteral("Niccolò"), QStringLiteral("niccolo")), 0.0);
    // A match at the start beats the same letters found one place later.
    EXPECT_LT(punteggioFuzzy(QStringLiteral("Rossini"), QStringLiteral("ross")),
              punteggioFuzzy(QStringLiteral("Grossi"), QStringLiteral("ross")));
}

TEST(CercaFuzzy, LowestTermBestFirstStableTies) {
    struct P {
        QString azienda, nome, cognome;
    };
    const QList<P> persone{
        {"Alfa", "Marco", "Grossi"}, {"Alfa", "Luca", "Rossi"}, {"Beta", "Anna", "Verdi"},
        {"Alfa", "Rossi", "Mario"},  {"Alfa", "G", "B"},
    };
    const std::function<QStringList(const P &)> termini = [](const P &p) {
        return QStringList{p.azienda, p.nome, p.cognome};
    };
    const auto nomi = [](const QList<P> &l) {
        QStringList out;
        for (const P &p : l)
            out << p.nome;
        return out;
    };
    // Luca and the man named Rossi both match exactly and keep their input order; Marco's "Grossi"
    // only contains the text, so he follows.
    EXPECT_EQ(nomi(cercaFuzzy(persone, termini, QStringLiteral("rossi"))),
              (QStringList{"Luca", "Rossi", "Marco"}));
    EXPECT_EQ(nomi(cercaFuzzy(persone, termini, QStringLiteral("beta"))), QStringList{"Anna"});
    // An empty text keeps those with a term longer than one letter.
    const QList<P> corti{{"A", "B", "C"}, {"A", "Bo", "C"}, {"", "B", "C"}};
    // The first item has just one-letter terms and is dropped. The third has an empty term, a
    // perfect match for an empty text, so its "B" comes before "Bo".
    EXPECT_EQ(nomi(cercaFuzzy(corti, termini, QString())), (QStringList{"B", "Bo"}));
}

} // namespace
} // namespace orv
