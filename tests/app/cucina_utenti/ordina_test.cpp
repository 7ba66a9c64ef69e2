#include "tests/app/cucina_utenti/mensa_test.h"

#include "components/diario_azioni/diario_azioni.h"
#include "cucina_utenti/mensa_ordina_prodotto_v2_widget.h"
#include "tessel_flow/widgets/ff_button_widget.h"

namespace orv::test {
namespace {

class OrdinaPagina : public MensaTest {
protected:
    QWidget *apriPiatto(const QString &id) {
        return apri(QStringLiteral("mensaOrdinaProdottoV2"),
                    QStringLiteral("orv::MensaOrdinaProdottoV2Widget"),
                    QStringLiteral("prodottoSelezionatoDaMenu"), id);
    }
    FFButtonWidget *bottone() const {
        return trova<FFButtonWidget>(QStringLiteral("bottone_ordina"));
    }
    bool attendiBottone(const QString &testo) {
        return presto([&] { return bottone() && bottone()->text() == testo; });
    }
    // The one document of a collection.
    QVariantMap unico(const QString &raccolta) {
        const auto docs = documenti(raccolta);
        EXPECT_EQ(docs.size(), 1) << raccolta.toStdString();
        return docs.isEmpty() ? QVariantMap() : docs.first().second;
    }
};

TEST_F(OrdinaPagina, FirstDishCreatesTheDayThenTheSecondUpdatesIt) {
    piatto(QStringLiteral("p1"), QStringLiteral("Pasta"), QStringLiteral("Primo"), 5.0, 35,
           domani(),
           {{QStringLiteral("allergieLista"), QStringList{QStringLiteral("Glutine")}},
            {QStringLiteral("apportoCalorico"), QStringList{QStringLiteral("Proteico")}}});
    piatto(QStringLiteral("p2"), QStringLiteral("Torta"), QStringLiteral("Dolce"), 3.0, 20);
    apriPiatto(QStringLiteral("p1"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Ordina")));
    EXPECT_EQ(testo(QStringLiteral("piatto_nome")), QStringLiteral("Pasta"));
    EXPECT_EQ(testo(QStringLiteral("piatto_categoria")), QStringLiteral("Primo"));
    EXPECT_EQ(testo(QStringLiteral("piatto_prezzo")), QStringLiteral("\u20AC5.00"));
    EXPECT_TRUE(trova(QStringLiteral("piatto_allergeni")));
    EXPECT_TRUE(trova(QStringLiteral("piatto_speciale")));
    salvaPng(QStringLiteral("mensa_ordina_piatto"));

    clicca(QStringLiteral("bottone_ordina"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Prodotto Ordinato")));
    EXPECT_FALSE(bottone()->isEnabled());
    const QVariantMap riga = unico(QStringLiteral("app2Ordini"));
    EXPECT_EQ(riga.value(QStringLiteral("nome")), QStringLiteral("Pasta"));
    EXPECT_EQ(riga.value(QStringLiteral("numIdUser")).toLongLong(), 7);
    EXPECT_EQ(riga.value(QStringLiteral("cucina")), QStringLiteral("K1"));
    EXPECT_EQ(riga.value(QStringLiteral("nomeUtente")), QStringLiteral("Anna Neri"));
    EXPECT_EQ(riga.value(QStringLiteral("dataMenu")).toDateTime(), roma(domani(), QTime(13, 0)));
    QVariantMap carrello = unico(QStringLiteral("app2Carrello"));
    EXPECT_EQ(carrello.value(QStringLiteral("statoCarrello")).toLongLong(), 0);
    EXPECT_EQ(carrello.value(QStringLiteral("conteggioProdotti")).toLongLong(), 1);
    EXPECT_EQ(carrello.value(QStringLiteral("totaleUnita")).toLongLong(), 35);
    EXPECT_DOUBLE_EQ(carrello.value(QStringLiteral("subTotale")).toDouble(), 5.0);
    EXPECT_FALSE(carrello.contains(QStringLiteral("subTotale2")));
    EXPECT_EQ(carrello.value(QStringLiteral("userRifRef")).value<db::DocumentReference>().path(),
              QStringLiteral("users/") + m_uidAnna);
    EXPECT_EQ(unico(QStringLiteral("app2OrdiniRaggruppati"))
                  .value(QStringLiteral("quantita"))
                  .toLongLong(),
              1);
    // The line names the cart and the counter written with it.
    const QString idCarrello = documenti(QStringLiteral("app2Carrello")).value(0).first;
    EXPECT_EQ(riga.value(QStringLiteral("idCarrello")).toString(), idCarrello);
    EXPECT_EQ(riga.value(QStringLiteral("idContatore")).toString(),
              documenti(QStringLiteral("app2OrdiniRaggruppati")).value(0).first);
    const QVariantMap info = unico(QStringLiteral("infoUtenti"));
    EXPECT_EQ(info.value(QStringLiteral("idUtente")).toLongLong(), 7);
    EXPECT_EQ(info.value(QStringLiteral("azienda")), QStringLiteral("Acme"));
    EXPECT_EQ(info.value(QStringLiteral("email")), QString::fromLatin1(kAnna));
    const QVariantMap voce = voceDiario(QStringLiteral("ordine_mensa"));
    EXPECT_EQ(voce.value(QStringLiteral("esito")), QStringLiteral("riuscita"));
    EXPECT_EQ(voce.value(QStringLiteral("dettagli")).toMap(),
              (QVariantMap{{QStringLiteral("prodotto"), QStringLiteral("Pasta")}}));
    salvaPng(QStringLiteral("mensa_ordina_ordinato"));

    apriPiatto(QStringLiteral("p2"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Ordina")));
    clicca(QStringLiteral("bottone_ordina"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Prodotto Ordinato")));
    EXPECT_EQ(documenti(QStringLiteral("app2Ordini")).size(), 2);
    EXPECT_EQ(documenti(QStringLiteral("app2OrdiniRaggruppati")).size(), 2);
    for (const auto &[id, seconda] : documenti(QStringLiteral("app2Ordini")))
        EXPECT_EQ(seconda.value(QStringLiteral("idCarrello")).toString(), idCarrello)
            << id.toStdString();
    carrello = unico(QStringLiteral("app2Carrello"));
    EXPECT_EQ(carrello.value(QStringLiteral("conteggioProdotti")).toLongLong(), 2);
    EXPECT_EQ(carrello.value(QStringLiteral("totaleUnita")).toLongLong(), 55);
    EXPECT_DOUBLE_EQ(carrello.value(QStringLiteral("subTotale")).toDouble(), 8.0);
    EXPECT_TRUE(carrello.contains(QStringLiteral("orarioUltimoAgg")));
    EXPECT_EQ(unico(QStringLiteral("infoUtenti")).value(QStringLiteral("idUtente")).toLongLong(),
              7);
}

TEST_F(OrdinaPagina, AFailedCommitWritesNothingAndSaysWhy) {
    piatto(QStringLiteral("p1"), QStringLiteral("Pasta"), QStringLiteral("Primo"), 5.0, 35);
    apriPiatto(QStringLiteral("p1"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Ordina")));
    falliscanoScritture(QStringLiteral("unavailable"));
    clicca(QStringLiteral("bottone_ordina"));
    ASSERT_TRUE(presto([&] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: scrittura rifiutata"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Ordina")));
    EXPECT_TRUE(bottone()->isEnabled());
    EXPECT_FALSE(bottone()->isBusy());
    for (const char *raccolta :
         {"app2Ordini", "app2Carrello", "app2OrdiniRaggruppati", "infoUtenti"})
        EXPECT_TRUE(documenti(QString::fromLatin1(raccolta)).isEmpty()) << raccolta;
    EXPECT_EQ(voceDiario(QStringLiteral("ordine_mensa")).value(QStringLiteral("esito")),
              QStringLiteral("fallita"));
}

TEST_F(OrdinaPagina, AnotherKitchensDishIsNotOffered) {
    piatto(QStringLiteral("altro"), QStringLiteral("Zuppa"), QStringLiteral("Primo"), 4.0, 35,
           domani(), {}, QStringLiteral("K2"));
    apriPiatto(QStringLiteral("altro"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("piatto_altra_mensa")); }));
    EXPECT_EQ(testo(QStringLiteral("piatto_altra_mensa")),
              QStringLiteral("Piatto non disponibile per la tua mensa"));
    EXPECT_FALSE(bottone());
}

// Empty values show their placeholders; the ordering limit still offers the
// button at the very moment, not a second later.
TEST_F(OrdinaPagina, PlaceholdersAndTheOrderingLimit) {
    piatto(QStringLiteral("p1"), QString(), QString(), 0, 35, domani(),
           {{QStringLiteral("ingredienti"), QString()}, {QStringLiteral("price"), QVariant()}});
    entra();
    m_clock.setNow(roma(oggi(), QTime(14, 0)));
    apriPiatto(QStringLiteral("p1"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Ordina")));
    EXPECT_EQ(testo(QStringLiteral("piatto_categoria")), QStringLiteral("categoria"));
    EXPECT_EQ(testo(QStringLiteral("piatto_nome")), QStringLiteral("nome"));
    EXPECT_EQ(testo(QStringLiteral("piatto_ingredienti")), QStringLiteral("Ingredienti"));
    EXPECT_EQ(testo(QStringLiteral("piatto_prezzo")), QStringLiteral("\u20AC0.00"));
    EXPECT_EQ(testo(QStringLiteral("piatto_senza_allergeni")),
              QStringLiteral("Non Sono Presenti Allergeni"));
    EXPECT_FALSE(trova(QStringLiteral("piatto_speciale")));
    clicca(QStringLiteral("bottone_ordina"));
    ASSERT_TRUE(attendiBottone(QStringLiteral("Prodotto Ordinato")));
    const auto righe = documenti(QStringLiteral("app2Ordini"));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe.first().second.value(QStringLiteral("nome")), QStringLiteral("n"));
    EXPECT_EQ(righe.first().second.value(QStringLiteral("prezzo")).toDouble(), 0.0);

    m_clock.setNow(roma(oggi(), QTime(14, 0, 1)));
    apriPiatto(QStringLiteral("p1"));
    ASSERT_TRUE(presto([&] { return trova(QStringLiteral("piatto_fuori_tempo")); }));
    EXPECT_EQ(testo(QStringLiteral("piatto_fuori_tempo")),
              QStringLiteral("Puoi ordinare fino al giorno prima feriale"));
    EXPECT_FALSE(bottone());
}

} // namespace
} // namespace orv::test
