/*
 * Checks the rules for asking that a decided request be looked at again: when the offer appears,
 * when the action is unlocked, which document is the source, and which filters find a leave that
 * has no source id. The functions are called directly with plain values, with no database or
 * widgets. Each test runs a table whose row name is printed on failure, so a new rule is usually
 * one more row.
 */
#include "time_utenti/richieste/rivalutazione_logic.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// One table drives two functions. With the flag off, a decided state ("positivo" or "negativo")
// brings the offer, except for "assenzaGiustificata". With the flag on, the offer is gone and
// "positivo" unlocks the action. The states "zero" and empty give neither.
TEST(RivalutazioneLogic, OfferAndUnlockFollowStateFlagAndKind) {
    struct Caso {
        const char *nome;
        bool flag;
        const char *stato;
        const char *tipo;
        bool offerta;
        bool sbloccata;
    } casi[] = {
        {"pending leave", false, "zero", "ferie", false, false},
        {"approved leave", false, "positivo", "ferie", true, false},
        {"rejected permit", false, "negativo", "permesso", true, false},
        {"approved clock-in", false, "positivo", "timbratura", true, false},
        {"rejected trip", false, "negativo", "trasferta", true, false},
        {"rejected justified absence", false, "negativo", "assenzaGiustificata", false, false},
        {"already asked", true, "positivo", "ferie", false, true},
        {"asked but pending", true, "zero", "ferie", false, false},
        {"unknown state", true, "", "ferie", false, false},
    };
    // The kind goes to the offer only; the unlock depends on flag and state. For "already asked",
    // true with "positivo" gives no offer but an unlocked action.
    for (const Caso &c : casi) {
        const QString stato = QString::fromLatin1(c.stato);
        EXPECT_EQ(mostraChiediRivalutazione(c.flag, stato, QString::fromLatin1(c.tipo)), c.offerta)
            << c.nome;
        EXPECT_EQ(azioneSbloccataDaRivalutazione(c.flag, stato), c.sbloccata) << c.nome;
    }
}

// A source id wins over the index id. Without one, a "permesso" takes "idx", while a "ferie" with
// the same input gives no value.
TEST(RivalutazioneLogic, SourceDocument) {
    struct Caso {
        const char *nome;
        const char *indice;
        const char *sorgente;
        const char *tipo;
        std::optional<QString> atteso;
    } casi[] = {
        {"source id wins", "idx", "src", "ferie", QStringLiteral("src")},
        {"permit falls back to the index id", "idx", "", "permesso", QStringLiteral("idx")},
        {"leave never uses the index id", "idx", "", "ferie", std::nullopt},
        {"nothing at all", "", "", "timbratura", std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(documentIdSorgenteRivalutazione(QString::fromLatin1(c.indice),
                                                  QString::fromLatin1(c.sorgente),
                                                  QString::fromLatin1(c.tipo)),
                  c.atteso)
            << c.nome;
}

// The filters exist only for a "ferie" with a company, a code and a number. Text is trimmed first,
// so " F-1 " becomes "F-1" and a code of two spaces counts as missing; number 0 counts as missing
// too.
TEST(RivalutazioneLogic, LeaveFallbackFilters) {
    struct Caso {
        const char *nome;
        const char *azienda;
        const char *codice;
        int numero;
        const char *tipo;
        std::optional<FiltriFallbackFerie> atteso;
    } casi[] = {
        {"trimmed", " Acme ", " F-1 ", 7, "ferie",
         FiltriFallbackFerie{QStringLiteral("F-1"), 7, QStringLiteral("Acme")}},
        {"blank code", "Acme", "  ", 7, "ferie", std::nullopt},
        {"blank company", " ", "F-1", 7, "ferie", std::nullopt},
        {"no number", "Acme", "F-1", 0, "ferie", std::nullopt},
        {"not a leave", "Acme", "F-1", 7, "permesso", std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(filtriFallbackFerieRivalutazione(QString::fromLatin1(c.azienda),
                                                   QString::fromLatin1(c.codice), c.numero,
                                                   QString::fromLatin1(c.tipo)),
                  c.atteso)
            << c.nome;
    // An id is accepted only when the search found exactly one. Two matches are ambiguous and give
    // the same empty result as none.
    EXPECT_EQ(unicoDocIdRisolto({}), std::nullopt);
    EXPECT_EQ(unicoDocIdRisolto({QStringLiteral("a")}), QStringLiteral("a"));
    EXPECT_EQ(unicoDocIdRisolto({QStringLiteral("a"), QStringLiteral("b")}), std::nullopt);
}

} // namespace
} // namespace orv
