/*
 * Checks the page of a user's canteen orders: lines and a cart are seeded for a day, the page is
 * opened on it, and the amounts are read from the labels as text. Switching takeaway must change
 * both the totals shown and the cart document, and "annulla" must hand the chosen line to the
 * cancelling page. The second test covers the current day, where those controls are absent.
 */
#include "tests/app/cucina_utenti/mensa_test.h"

#include "cucina_utenti/mensa_annulla_ordine_v2_widget.h"

namespace orv::test {
namespace {

class ListaOrdiniPagina : public MensaTest {
protected:
    void apriOrdini() {
        apri(QStringLiteral("mensaListaOrdiniV2"), QStringLiteral("orv::MensaListaOrdiniV2Widget"));
    }
    // Returns the amounts in a fixed order: subtotal, takeaway, contribution, amount without
    // contribution, total. The lists expected below follow it.
    QStringList importi() const {
        QStringList out;
        for (const char *nome : {"totale_subtotale", "totale_takeaway", "totale_contributo",
                                 "totale_senza_contributo", "totale_totale"})
            out << testo(QString::fromLatin1(nome));
        return out;
    }
};

TEST_F(ListaOrdiniPagina, TomorrowsLinesTotalsTogglesAndCancelling) {
    riga(QStringLiteral("r1"), QStringLiteral("Pasta"), 4.5, 35);
    // Same day but another user's order, so it must not be listed.
    riga(QStringLiteral("altrui"), QStringLiteral("Zuppa"), 4.0, 35, domani(),
         QStringLiteral("altro"));
    carrello(QStringLiteral("c1"), {{QStringLiteral("subTotale"), 4.5}});
    apriOrdini();
    clicca(QStringLiteral("day_2026-03-10"));
    ASSERT_TRUE(presto([&] { return !testo(QStringLiteral("totale_totale")).isEmpty(); }));
    ASSERT_TRUE(trova(QStringLiteral("ordine_r1")));
    EXPECT_FALSE(trova(QStringLiteral("ordine_altrui")));
    // The line's price is written with a decimal comma, whereas the totals below use a point; both
    // forms are pinned as they are.
    EXPECT_EQ(testo(QStringLiteral("ordine_prezzo")), QStringLiteral("\u20AC4,50"));
    // Of the 4.50 subtotal the user pays a tenth, 0.45. Takeaway adds its 1.00 in full, which
    // makes 1.45 in the next list.
    EXPECT_EQ(importi(),
              (QStringList{"\u20AC4.50", "\u20AC0.00", "\u20AC0.45", "\u20AC0.00", "\u20AC0.45"}));
    EXPECT_EQ(testo(QStringLiteral("totale_nota")),
              QStringLiteral("L'ordine \u00E8 annullabile entro le ore 14:00  del giorno "
                             "lavorativo precedente."));
    ASSERT_TRUE(trova(QStringLiteral("ordine_annulla")));
    salvaPng(QStringLiteral("mensa_lista_ordini"));

    clicca(QStringLiteral("takeaway_piu"));
    ASSERT_TRUE(presto([&] { return testo(QStringLiteral("totale_totale")) == "\u20AC1.45"; }));
    EXPECT_EQ(importi(),
              (QStringList{"\u20AC4.50", "\u20AC1.00", "\u20AC1.45", "\u20AC0.00", "\u20AC1.45"}));
    // Read again only after the new total is displayed. Switching takeaway on stores 1 with
    // statoCarrello 3, and switching it off brings both back to 0.
    QVariantMap c = leggi(QStringLiteral("app2Carrello/c1"));
    EXPECT_EQ(c.value(QStringLiteral("takeaway")).toDouble(), 1.0);
    EXPECT_EQ(c.value(QStringLiteral("statoCarrello")).toLongLong(), 3);
    clicca(QStringLiteral("takeaway_meno"));
    ASSERT_TRUE(presto([&] { return testo(QStringLiteral("totale_totale")) == "\u20AC0.45"; }));
    c = leggi(QStringLiteral("app2Carrello/c1"));
    EXPECT_EQ(c.value(QStringLiteral("takeaway")).toDouble(), 0.0);
    EXPECT_EQ(c.value(QStringLiteral("statoCarrello")).toLongLong(), 0);

    clicca(QStringLiteral("ordine_annulla"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaAnnullaOrdineV2Widget")));
    auto *annulla = qobject_cast<MensaAnnullaOrdineV2Widget *>(paginaCorrente());
    // The page must have received the line itself, not just have opened; the id proves that it is
    // the one clicked.
    ASSERT_TRUE(annulla && annulla->prodottoSelezionatoDaListaOrdini());
    EXPECT_EQ(annulla->prodottoSelezionatoDaListaOrdini()->reference().id(), QStringLiteral("r1"));
}

// Today's lines offer no "annulla", and past the takeaway limit the toggles are gone.
TEST_F(ListaOrdiniPagina, TodayNeitherCancelsNorSwitchesTakeaway) {
    riga(QStringLiteral("r1"), QStringLiteral("Pasta"), 5.0, 35, oggi());
    carrello(QStringLiteral("c1"),
             {{QStringLiteral("subTotale"), 5.0}, {QStringLiteral("takeaway"), 1.0}}, oggi());
    apriOrdini();
    // Waits for the totals first: on a page still loading, the missing buttons checked below would
    // prove nothing.
    ASSERT_TRUE(presto([&] { return !testo(QStringLiteral("totale_totale")).isEmpty(); }));
    ASSERT_TRUE(trova(QStringLiteral("ordine_r1")));
    EXPECT_FALSE(trova(QStringLiteral("ordine_annulla")));
    EXPECT_FALSE(trova(QStringLiteral("takeaway_piu")));
    EXPECT_FALSE(trova(QStringLiteral("takeaway_meno")));
    // A tenth of 5.00 is 0.50, plus 1.00 for the takeaway already stored in the cart.
    EXPECT_EQ(testo(QStringLiteral("totale_totale")), QStringLiteral("\u20AC1.50"));
}

} // namespace
} // namespace orv::test
