/*
 * Checks that cancelling an order line changes the line, the day's counter and the cart together
 * or not at all. A test writes these documents, opens the line's cancel page through apriRiga,
 * waits on the button's label for the page to be ready, clicks, and waits for a new label or an
 * error message before reading the documents back. Where a cancellation is tried, its outcome is
 * also looked up in the action journal, which must record a refusal as well as a success.
 */
#include "tests/app/cucina_utenti/mensa_test.h"

#include "components/diario_azioni/diario_azioni.h"
#include "tessel_flow/widgets/ff_button_widget.h"

namespace orv::test {
namespace {

class AnnullaPagina : public MensaTest {
protected:
    // Whether a closed journal entry of `azione` ended with `esito`, kept or
    // already uploaded (waits up to 5 s). With several entries of one kind
    // there is no "last": the uploaded ones come back in id order.
    bool annotata(const QString &azione, const QString &esito) {
        return presto([&] {
            for (const VoceDiario &v : DiarioAzioni::vociSalvate())
                if (v.azione() == azione && v.finalizzata() && v.esito() == esito)
                    return true;
            for (const auto &[id, d] : documenti(QStringLiteral("diagnosticaAzioni")))
                if (d.value(QStringLiteral("azione")) == azione &&
                    d.value(QStringLiteral("esito")) == esito)
                    return true;
            return false;
        });
    }
    void apriRiga(const QString &id) {
        apri(QStringLiteral("mensaAnnullaOrdineV2"),
             QStringLiteral("orv::MensaAnnullaOrdineV2Widget"),
             QStringLiteral("prodottoSelezionatoDaListaOrdini"), id);
    }
    // Looks the button up afresh on each call, so it follows the page now showing when one page is
    // pushed over another. Null when the page has no button.
    FFButtonWidget *bottone() const {
        return trova<FFButtonWidget>(QStringLiteral("bottone_annulla"));
    }
    // The label doubles as the page's state: Annulla Ordine while the line can be cancelled,
    // Ordine Annulato once it is done.
    bool attendiBottone(const QString &testo) {
        return presto([&] { return bottone() && bottone()->text() == testo; });
    }
};

// subTotale 16.00 and subTotale2 1.50: cancelling 6.00 recomputes both
// buckets, cancelling 1.50 takes it off subTotale2 alone.
TEST_F(AnnullaPagina, TheTwoCartCases) {
    struct Caso {
        const char *riga;
        double prezzo;
        double subTotale;
    } casi[] = {{"sei", 6.0, 11.5}, {"unoCinquanta", 1.5, 16.0}};
    for (const Caso &caso : casi) {
        const QString id = QString::fromLatin1(caso.riga);
        riga(id, id, caso.prezzo, 35);
        contatore(QStringLiteral("g_") + id, id, 2);
        // Written again in each pass, so the second case starts from the same figures and not from
        // what the first left in c1. The line's 35 units and one product come off: 105 - 35 = 70
        // and 5 - 1 = 4.
        carrello(QStringLiteral("c1"), {{QStringLiteral("subTotale"), 16.0},
                                        {QStringLiteral("subTotale2"), 1.5},
                                        {QStringLiteral("totaleUnita"), 105},
                                        {QStringLiteral("conteggioProdotti"), 5},
                                        {QStringLiteral("statoCarrello"), 2}});
        apriRiga(id);
        ASSERT_TRUE(attendiBottone(QStringLiteral("Annulla Ordine"))) << caso.riga;
        if (caso.prezzo == 6.0) {
            EXPECT_EQ(testo(QStringLiteral("ordine_data")), QStringLiteral("10/3/2026"));
            EXPECT_EQ(testo(QStringLiteral("ordine_prezzo")), QStringLiteral("\u20AC6.00"));
            salvaPng(QStringLiteral("mensa_annulla"));
        }
        clicca(QStringLiteral("bottone_annulla"));
        ASSERT_TRUE(attendiBottone(QStringLiteral("Ordine Annulato"))) << caso.riga;
        EXPECT_FALSE(bottone()->isEnabled());
        const QVariantMap c = leggi(QStringLiteral("app2Carrello/c1"));
        EXPECT_DOUBLE_EQ(c.value(QStringLiteral("subTotale")).toDouble(), caso.subTotale)
            << caso.riga;
        EXPECT_DOUBLE_EQ(c.value(QStringLiteral("subTotale2")).toDouble(), 0.0) << caso.riga;
        EXPECT_EQ(c.value(QStringLiteral("totaleUnita")).toLongLong(), 70) << caso.riga;
        EXPECT_EQ(c.value(QStringLiteral("conteggioProdotti")).toLongLong(), 4) << caso.riga;
        EXPECT_EQ(c.value(QStringLiteral("statoCarrello")).toLongLong(), 2) << caso.riga;
        EXPECT_EQ(leggi(QStringLiteral("app2OrdiniRaggruppati/g_") + id)
                      .value(QStringLiteral("quantita"))
                      .toLongLong(),
                  1);
        EXPECT_TRUE(leggi(QStringLiteral("app2Ordini/") + id).isEmpty()) << caso.riga;
        EXPECT_EQ(voceDiario(QStringLiteral("annullo_ordine")).value(QStringLiteral("esito")),
                  QStringLiteral("riuscita"));
    }
}

// A second cancellation of the same line (a stale page, or another device
// that got there first) changes nothing and says why.
TEST_F(AnnullaPagina, ASecondCancellationOfTheSameLineChangesNothing) {
    riga(QStringLiteral("r1"), QStringLiteral("Pasta"), 5.0, 35);
    contatore(QStringLiteral("g1"), QStringLiteral("Pasta"), 2);
    carrello(QStringLiteral("c1"), {{QStringLiteral("subTotale"), 10.0},
                                    {QStringLiteral("totaleUnita"), 70},
                                    {QStringLiteral("conteggioProdotti"), 2},
                                    {QStringLiteral("statoCarrello"), 2}});
    apriRiga(QStringLiteral("r1"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Annulla Ordine")));
    // The first page stays on the stack under the second, both showing the same line as open. That
    // is how one test gets a stale page without a second device.
    QWidget *vecchia = paginaCorrente();
    apriRiga(QStringLiteral("r1"));
    ASSERT_NE(paginaCorrente(), vecchia);
    ASSERT_TRUE(attendiBottone(QStringLiteral("Annulla Ordine")));
    clicca(QStringLiteral("bottone_annulla"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Ordine Annulato")));
    // Whole documents are kept, so the later comparison would notice a change in any field, not
    // just in the totals.
    const QVariantMap carrelloDopo = leggi(QStringLiteral("app2Carrello/c1"));
    const QVariantMap contatoreDopo = leggi(QStringLiteral("app2OrdiniRaggruppati/g1"));
    EXPECT_EQ(contatoreDopo.value(QStringLiteral("quantita")).toLongLong(), 1);

    m_app->router()->pop();
    ASSERT_TRUE(presto([&] { return paginaCorrente() == vecchia; }));
    // The old page still offers the button although the line is gone, so the refusal has to come
    // from the cancellation itself and not from the label.
    ASSERT_TRUE(attendiBottone(QStringLiteral("Annulla Ordine")));
    clicca(QStringLiteral("bottone_annulla"));
    ASSERT_TRUE(presto([&] { return !messaggio().isEmpty(); }));
    EXPECT_TRUE(messaggio().startsWith(QLatin1String("Errore: "))) << messaggio().toStdString();
    EXPECT_GT(messaggio().size(), QStringLiteral("Errore: ").size());
    EXPECT_EQ(leggi(QStringLiteral("app2Carrello/c1")), carrelloDopo);
    EXPECT_EQ(leggi(QStringLiteral("app2OrdiniRaggruppati/g1")), contatoreDopo);
    EXPECT_TRUE(annotata(QStringLiteral("annullo_ordine"), QStringLiteral("riuscita")));
    EXPECT_TRUE(annotata(QStringLiteral("annullo_ordine"), QStringLiteral("fallita")));
}

// With no counter for Pasta the cancellation has to fail as a whole. Deleting the line or lowering
// the cart alone would leave the documents contradicting each other.
TEST_F(AnnullaPagina, WithoutItsDayCounterNothingIsWritten) {
    riga(QStringLiteral("r1"), QStringLiteral("Pasta"), 5.0, 35);
    carrello(QStringLiteral("c1"), {{QStringLiteral("subTotale"), 5.0}});
    apriRiga(QStringLiteral("r1"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Annulla Ordine")));
    clicca(QStringLiteral("bottone_annulla"));
    ASSERT_TRUE(presto([&] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: ordine non trovato nel carrello del giorno"));
    // The button returns to its first label, which leaves the order open to another try.
    ASSERT_TRUE(attendiBottone(QStringLiteral("Annulla Ordine")));
    EXPECT_FALSE(leggi(QStringLiteral("app2Ordini/r1")).isEmpty());
    EXPECT_DOUBLE_EQ(
        leggi(QStringLiteral("app2Carrello/c1")).value(QStringLiteral("subTotale")).toDouble(),
        5.0);
    EXPECT_EQ(voceDiario(QStringLiteral("annullo_ordine")).value(QStringLiteral("esito")),
              QStringLiteral("fallita"));
}

// The line belongs to altro while its counter and cart are in place, so the owner is the one thing
// that keeps the page from offering the button.
TEST_F(AnnullaPagina, SomeoneElsesLineHasNoButton) {
    riga(QStringLiteral("r1"), QStringLiteral("Pasta"), 5.0, 35, domani(), QStringLiteral("altro"));
    contatore(QStringLiteral("g1"), QStringLiteral("Pasta"), 1);
    carrello(QStringLiteral("c1"), {{QStringLiteral("subTotale"), 5.0}});
    apriRiga(QStringLiteral("r1"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("ordine_non_disponibile")); }));
    EXPECT_EQ(testo(QStringLiteral("ordine_non_disponibile")),
              QStringLiteral("Ordine non disponibile"));
    EXPECT_FALSE(bottone());
    EXPECT_FALSE(leggi(QStringLiteral("app2Ordini/r1")).isEmpty());
}

} // namespace
} // namespace orv::test
