#include "tests/app/cucina_utenti/mensa_test.h"

#include <QTest>

namespace orv::test {
namespace {

class PercorsoMensa : public MensaTest {};

// The real start-up at 1280 wide: Anna signs in, opens "Mensa" from the bar, picks
// tomorrow, orders a dish before the limit (line, cart, counter and her
// entry in one commit), then sees it with the totals among her orders.
TEST_F(PercorsoMensa, AnEmployeeOrdersTomorrowsDishAndFindsItAmongHerOrders) {
    piatto(QStringLiteral("p1"), QStringLiteral("Lasagne"), QStringLiteral("Primo"), 5.0, 35);
    avviaProgramma(1280);
    accediDalLogin(QString::fromLatin1(kAnna));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHomeV2Widget")));
    // The bar of the time home page turns into the canteen button once the
    // kitchen map says Acme has one.
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("bottone_sinistra")); }));
    clicca(QStringLiteral("bottone_sinistra"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaHomeV2Widget")));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("day_2026-03-10")); }));
    clicca(QStringLiteral("day_2026-03-10"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("piatto_p1")); }));
    salvaPng(QStringLiteral("percorso_mensa_home"));
    clicca(QStringLiteral("piatto_p1"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaOrdinaProdottoV2Widget")));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("bottone_ordina")); }));
    commitFatti();
    clicca(QStringLiteral("bottone_ordina"));
    ASSERT_TRUE(presto([&] { return documenti(QStringLiteral("infoUtenti")).size() == 1; }));
    EXPECT_EQ(documenti(QStringLiteral("app2Ordini")).size(), 1);
    EXPECT_EQ(documenti(QStringLiteral("app2Carrello")).size(), 1);
    EXPECT_EQ(documenti(QStringLiteral("app2OrdiniRaggruppati")).size(), 1);
    // One commit holds the line, the cart, the counter and the entry.
    QList<QStringList> ordini = commitFatti();
    ordini.removeIf([](const QStringList &r) { return !r.contains(QStringLiteral("app2Ordini")); });
    ASSERT_EQ(ordini.size(), 1);
    EXPECT_EQ(ordini.first(),
              (QStringList{QStringLiteral("app2Ordini"), QStringLiteral("app2Carrello"),
                           QStringLiteral("app2OrdiniRaggruppati"), QStringLiteral("infoUtenti")}));

    safePop(paginaCorrente());
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaHomeV2Widget")));
    clicca(QStringLiteral("link_ordini"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaListaOrdiniV2Widget")));
    clicca(QStringLiteral("day_2026-03-10"));
    ASSERT_TRUE(presto([&] { return testo(QStringLiteral("totale_totale")) == "\u20AC0.50"; }));
    EXPECT_EQ(testo(QStringLiteral("ordine_nome")), QStringLiteral("Lasagne"));
    EXPECT_EQ(testo(QStringLiteral("totale_subtotale")), QStringLiteral("\u20AC5.00"));
    salvaPng(QStringLiteral("percorso_mensa_ordini"));
}

} // namespace
} // namespace orv::test
