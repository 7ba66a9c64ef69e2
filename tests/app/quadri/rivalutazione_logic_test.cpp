/*
 * Checks the pure rules behind re-evaluating a decided request, without a page or a database: when
 * a decision is unlocked again, when a re-evaluation may be asked for, and which source document
 * it concerns. The functions take plain values, so each expectation stands alone and order does
 * not matter.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/rivalutazione_logic.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(RivalutazioneLogic, UnlockAndOffer) {
    struct Caso {
        const char *nome;
        bool chiesta;
        QString stato;
        bool sbloccata;
        bool offre; // for kind "ferie"
    };
    // A decision unlocks only with both a request and a decided state, and the offer needs an
    // approved state with no request yet. "Positivo" with a capital matches nothing, so states are
    // compared by exact case.
    const QList<Caso> casi = {
        {"in attesa", true, "zero", false, false},
        {"approvata senza richiesta", false, "positivo", false, true},
        {"approvata con richiesta", true, "positivo", true, false},
        {"negata con richiesta", true, "negativo", true, false},
        {"stato vuoto", true, "", false, false},
        {"stato ignoto", false, "Positivo", false, false},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(azioneSbloccataDaRivalutazione(c.chiesta, c.stato), c.sbloccata) << c.nome;
        EXPECT_EQ(mostraChiediRivalutazione(c.chiesta, c.stato, "ferie"), c.offre) << c.nome;
    }
    // Same values as the row that offers it, but the kind is not one that can be re-evaluated.
    EXPECT_FALSE(mostraChiediRivalutazione(false, "positivo", "assenzaGiustificata"));
}

TEST(RivalutazioneLogic, SourceDocument) {
    EXPECT_EQ(documentIdSorgenteRivalutazione("idx", "src", "ferie"), QString("src"));
    // With no source id a "permesso" falls back to the index id, while "ferie" gives nothing and
    // has to be looked up through the filters below.
    EXPECT_EQ(documentIdSorgenteRivalutazione("idx", "", "permesso"), QString("idx"));
    EXPECT_EQ(documentIdSorgenteRivalutazione("idx", "", "ferie"), std::nullopt);
    EXPECT_EQ(documentIdSorgenteRivalutazione("", "", "permesso"), std::nullopt);

    // Texts are trimmed before use, so a blank request id counts as missing. An employee number of
    // 0 also means no search.
    EXPECT_EQ(filtriFallbackFerieRivalutazione(" Acme ", " F1 ", 7, "ferie"),
              (FiltriFallbackFerie{"F1", 7, "Acme"}));
    EXPECT_EQ(filtriFallbackFerieRivalutazione("Acme", "F1", 0, "ferie"), std::nullopt);
    EXPECT_EQ(filtriFallbackFerieRivalutazione("Acme", " ", 7, "ferie"), std::nullopt);
    EXPECT_EQ(filtriFallbackFerieRivalutazione("Acme", "F1", 7, "permesso"), std::nullopt);

    EXPECT_EQ(unicoDocIdRisolto({"a"}), QString("a"));
    // Two matches are as useless as none: picking one could re-evaluate the wrong request.
    EXPECT_EQ(unicoDocIdRisolto({"a", "b"}), std::nullopt);
    EXPECT_EQ(unicoDocIdRisolto({}), std::nullopt);
}

} // namespace
} // namespace orv
