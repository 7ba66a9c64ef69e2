/*
 * Checks the pure functions that turn an expiry date into days left, a state and a colour, and
 * those that filter and count by state. The day count feeds the state, and the filter and the
 * counters then work on the state's text. Today is passed in as an argument, so the results do not
 * depend on the clock. The cases sit on the limits at 10 and 30 days and around midnight and the
 * change to summer time.
 */
#include "date_archivio.h"
#include "rspp/scadenze_documenti.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::roma;
using test::romaUtc;

TEST(ScadenzeDocumenti, GiorniEStato) {
    const QDate oggi(2026, 3, 10);
    struct Caso {
        const char *nome;
        DataFacoltativa scadenza;
        int giorni;
        const char *stato;
    };
    // Whole calendar days count, not hours: an expiry at 00:01 today is still 0 days away. In the
    // second case 00:30 in Rome is 23:30 UTC of 9 March, so counting by the UTC date would give
    // -1.
    const Caso casi[] = {
        {"oggi, ora passata", roma(2026, 3, 10, 0, 1), 0, "critico"},
        {"oggi, appena dopo mezzanotte", romaUtc(2026, 3, 10, 0, 30), 0, "critico"},
        {"10 giorni", roma(2026, 3, 20), 10, "critico"},
        {"11 giorni", roma(2026, 3, 21), 11, "in_scadenza"},
        {"30 giorni", roma(2026, 4, 9), 30, "in_scadenza"},
        {"31 giorni", roma(2026, 4, 10), 31, "ok"},
        {"due anni fa", roma(2024, 3, 10), -730, "critico"},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(giorniAllaScadenza(*c.scadenza, oggi), c.giorni) << c.nome;
        EXPECT_EQ(statoDaScadenza(c.scadenza, oggi), QString::fromLatin1(c.stato)) << c.nome;
    }
    // A missing date has no day count, so it is tested outside the loop, which dereferences each
    // date.
    EXPECT_EQ(statoDaScadenza(std::nullopt, oggi), QStringLiteral("ok"));
}

TEST(ScadenzeDocumenti, TrentaETrentunoGiorniAttraversoIlCambioDOra) {
    // Summer time starts on 29 March 2026; stored instants are UTC.
    const QDate oggi(2026, 3, 20);
    // From 20 March to 19 April is 30 days but one hour less than 30 times 24, so dividing elapsed
    // hours would give 29 at midnight.
    EXPECT_EQ(giorniAllaScadenza(romaUtc(2026, 4, 19, 0, 30), oggi), 30);
    EXPECT_EQ(statoDaScadenza(romaUtc(2026, 4, 19, 0, 30), oggi), QStringLiteral("in_scadenza"));
    EXPECT_EQ(giorniAllaScadenza(romaUtc(2026, 4, 20, 23, 30), oggi), 31);
    EXPECT_EQ(statoDaScadenza(romaUtc(2026, 4, 20, 0, 30), oggi), QStringLiteral("ok"));
}

TEST(ScadenzeDocumenti, FiltroStato) {
    using F = FiltroStato;
    struct Caso {
        const char *nome;
        const char *stato;
        int documenti;
        std::optional<F> filtro;
        bool incompleto;
        bool passa;
    };
    // The in-order filter needs state ok and at least one document, the to-complete filter follows
    // the incomplete flag even for a critical state, and the no-documents filter looks at the
    // count.
    const Caso casi[] = {
        {"nessun filtro", "", 0, std::nullopt, false, true},
        {"critico", "critico", 2, F::critico, false, true},
        {"critico rifiuta ok", "ok", 2, F::critico, false, false},
        {"in scadenza", "in_scadenza", 1, F::inScadenza, false, true},
        {"in regola", "ok", 1, F::inRegola, false, true},
        {"in regola senza documenti", "ok", 0, F::inRegola, false, false},
        {"da completare critico", "critico", 3, F::daCompletare, true, true},
        {"da completare completo", "ok", 3, F::daCompletare, false, false},
        {"senza documenti", "critico", 0, F::senzaDocumenti, false, true},
        {"senza documenti con uno", "critico", 1, F::senzaDocumenti, false, false},
        {"stato vuoto in regola", "", 2, F::inRegola, false, false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(
            passaFiltroStato(QString::fromLatin1(c.stato), c.documenti, c.filtro, c.incompleto),
            c.passa)
            << c.nome;
}

TEST(ScadenzeDocumenti, ContiReferentiEColori) {
    // Matching is exact: two critico and one in_scadenza count, while the capitalised Critico, ok
    // and the empty text do not.
    EXPECT_EQ(contaScadenze({"critico", "ok", "in_scadenza", "critico", "Critico", ""}),
              (ConteggioScadenze{2, 1}));
    EXPECT_EQ(hrRiferimento({}), QStringLiteral("—"));
    EXPECT_EQ(hrRiferimento({" ", ""}), QStringLiteral("—"));
    EXPECT_EQ(hrRiferimento({"Anna "}), QStringLiteral("Anna "));
    // Blank and repeated names are dropped before counting, so Anna and Bruno remain and the
    // suffix is +1. The first name is shown untrimmed, as the case above fixes.
    EXPECT_EQ(hrRiferimento({"Anna", "  ", "Anna", "Bruno"}), QStringLiteral("Anna +1"));
    EXPECT_EQ(hrRiferimento({"Anna", "Bruno", "Carla"}), QStringLiteral("Anna +2"));
    EXPECT_EQ(coloreStato(QStringLiteral("ok")).name(), QStringLiteral("#a8d8a8"));
    EXPECT_EQ(coloreStato(QStringLiteral("in_scadenza")).name(), QStringLiteral("#fdefc2"));
    EXPECT_EQ(coloreStato(QStringLiteral("critico")).name(), QStringLiteral("#f5a8a8"));
    EXPECT_EQ(coloreStato(QString()).name(), QStringLiteral("#ffffff"));
    EXPECT_EQ(coloreSuperato().name(), QStringLiteral("#e0e0e0"));
}

} // namespace
} // namespace orv
