#include "tests/app/cucina_utenti/mensa_test.h"

#include <QPointer>
#include <QTest>

#include <functional>

namespace orv::test {
namespace {

class PaginaLasciata : public MensaTest {};

// The order and the cancellation pages left while their batch is held: the
// batch still lands whole, and the pages, gone, are not touched.
TEST_F(PaginaLasciata, LaScritturaInCorsoFinisceSenzaLaPagina) {
    struct Caso {
        const char *nome;
        std::function<void()> apri;
        QString bottone;
        std::function<void()> verifica;
    };
    const Caso casi[] = {
        {"ordine",
         [&] {
             piatto(QStringLiteral("p1"), QStringLiteral("Pasta"), QStringLiteral("Primo"), 5.0,
                    35);
             apri(QStringLiteral("mensaOrdinaProdottoV2"),
                  QStringLiteral("orv::MensaOrdinaProdottoV2Widget"),
                  QStringLiteral("prodottoSelezionatoDaMenu"), QStringLiteral("p1"));
         },
         QStringLiteral("bottone_ordina"),
         [&] {
             EXPECT_EQ(documenti(QStringLiteral("app2Ordini")).size(), 1);
             EXPECT_EQ(documenti(QStringLiteral("app2Carrello")).size(), 1);
         }},
        {"annullo",
         [&] {
             riga(QStringLiteral("r1"), QStringLiteral("Pasta"), 6.0, 35);
             contatore(QStringLiteral("g_r1"), QStringLiteral("Pasta"), 2);
             carrello(QStringLiteral("c1"), {{QStringLiteral("subTotale"), 6.0},
                                             {QStringLiteral("totaleUnita"), 35},
                                             {QStringLiteral("conteggioProdotti"), 1},
                                             {QStringLiteral("statoCarrello"), 0}});
             apri(QStringLiteral("mensaAnnullaOrdineV2"),
                  QStringLiteral("orv::MensaAnnullaOrdineV2Widget"),
                  QStringLiteral("prodottoSelezionatoDaListaOrdini"), QStringLiteral("r1"));
         },
         QStringLiteral("bottone_annulla"),
         [&] { EXPECT_TRUE(leggi(QStringLiteral("app2Ordini/r1")).isEmpty()); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.apri();
        QPointer<QWidget> pagina = paginaCorrente();
        ASSERT_TRUE(presto([&] { return trova(c.bottone) && trova(c.bottone)->isEnabled(); }));
        trattieniScritture();
        clicca(c.bottone);
        ASSERT_TRUE(presto([&] { return scrittureInAttesa() > 0; }));
        m_app->router()->pop();
        ASSERT_TRUE(presto([&] {
            settle();
            return pagina.isNull();
        }));
        rilasciaScritture();
        ASSERT_TRUE(presto([&] { return scrittureInAttesa() == 0; }));
        QTest::qWait(50);
        settle();
        c.verifica();
        EXPECT_TRUE(messaggio().isEmpty());
    }
}

} // namespace
} // namespace orv::test
