/*
 * Checks the logic behind the regulatory page without any window or server. Loose maps are read
 * into checks, outcomes, table rows and proposals, and these then produce the Italian texts that
 * the page shows. The date tests pass the current moment in as an argument, so they do not depend
 * on the day they run.
 */
#include "amministrazione/normativa/logica_normativa.h"
#include "amministrazione/normativa/normativa_backend.h"
#include "tessel_flow/utils/date_format.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Noon keeps these moments well away from midnight, where a shift of time zone would change the
// calendar day.
QDateTime aRoma(int anno, int mese, int giorno, int ora = 12) {
    return romeDateTime(QDate(anno, mese, giorno), QTime(ora, 0));
}

TEST(Normativa, DateTextsAndTwoDigits) {
    EXPECT_EQ(_due(5), "05");
    EXPECT_EQ(_due(12), "12");
    // Padding only adds a zero; a longer number is not cut down to two digits.
    EXPECT_EQ(_due(123), "123");
    const QDateTime t = romeDateTime(QDate(2026, 3, 5), QTime(9, 7));
    EXPECT_EQ(dataIt(t), "05/03/2026");
    EXPECT_EQ(dataOraIt(t), "05/03/2026 09:07");
}

TEST(Normativa, ControlloAndEsitoTexts) {
    // An empty map still gives a usable object: the missing time becomes the epoch and the missing
    // outcome counts as not ok.
    const ControlloNormativo vuoto = ControlloNormativo::daMappa({});
    EXPECT_EQ(vuoto.quando.toMSecsSinceEpoch(), 0);
    EXPECT_FALSE(vuoto.ok());
    // The count 1.9 is cut to 1, not rounded to 2, and so takes the singular. The cost has two
    // decimals and a comma.
    const ControlloNormativo uno = ControlloNormativo::daMappa(
        {{"esito", "ok"}, {"proposte", 1}, {"ricercheWeb", 1.9}, {"costoUsd", 1.25}});
    EXPECT_EQ(uno.riassunto(), "1 proposta · 1 ricerca · 1,25 $");
    EXPECT_EQ(ControlloNormativo::daMappa({{"proposte", 2}}).riassunto(),
              "2 proposte · 0 ricerche · 0,00 $");

    struct Caso {
        const char *nome;
        QVariantMap dati;
        QString atteso;
    };
    // The esito field picks the sentence. A running check ignores its counts, a failed one keeps
    // its prefix even when the reason is empty, and the bracket with new items appears only in the
    // row that gives vociMancanti.
    const Caso casi[] = {
        {"running with counts",
         {{"esito", "inCorso"}, {"proposte", 3}},
         "Controllo avviato: Sibe lavora sul server, le proposte compaiono qui quando ha finito "
         "(qualche minuto). Puoi cambiare pagina."},
        {"failed with empty reason",
         {{"esito", "errore"}, {"motivo", ""}},
         "Controllo non riuscito: "},
        {"done",
         {{"esito", "ok"}, {"proposte", 1}, {"ricercheWeb", 3}, {"costoUsd", 0.5}},
         "Fatto: 1 proposta, 3 ricerche, 0,50 $"},
        {"done with new items",
         {{"esito", "ok"},
          {"proposte", 1},
          {"vociMancanti", 4},
          {"ricercheWeb", 3},
          {"costoUsd", 0.5}},
         "Fatto: 1 proposta (4 voci nuove), 3 ricerche, 0,50 $"},
        {"one search stays plural",
         {{"esito", "ok"}, {"proposte", 2}, {"ricercheWeb", 1}},
         "Fatto: 2 proposte, 1 ricerche, 0,00 $"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(EsitoControllo::daMappa(c.dati).messaggio(), c.atteso) << c.nome;
}

// The order of preference matters here. A deadline code replaces even a given error text,
// otherwise a non-empty error wins over the code, and an empty error falls back to the code, which
// is either translated or shown raw. With neither, the reason is empty.
TEST(Normativa, ReasonOfAFailedResult) {
    EXPECT_EQ(_motivo({{"success", false}, {"error", "boh"}, {"errorCode", "deadline-exceeded"}}),
              "Sibe non ha finito in tempo: riprova fra qualche minuto");
    EXPECT_EQ(_motivo({{"success", false}, {"error", ""}, {"errorCode", "internal"}}), "internal");
    EXPECT_EQ(_motivo({{"success", false}, {"errorCode", "unauthenticated"}}),
              "non autenticato: esci e rientra nell'app");
    EXPECT_EQ(_motivo({{"success", false}, {"error", "no"}, {"errorCode", "internal"}}), "no");
    EXPECT_EQ(_motivo({{"success", false}}), "");
}

TEST(Normativa, NextCheckByCalendarArithmetic) {
    const QDateTime agosto25 = aRoma(2025, 8, 31);
    // Months are added first and surplus days then run over: 31 August plus 6 months is 31
    // February, three days past the 28th, hence 3 March 2026. In 2028 February has 29 days, so the
    // same sum gives 2 March. QDate::addMonths would instead stop at the end of February.
    EXPECT_EQ(prossimoControllo(agosto25, 6), QDate(2026, 3, 3));
    EXPECT_EQ(prossimoControllo(aRoma(2027, 8, 31), 6), QDate(2028, 3, 2));
    EXPECT_EQ(prossimoControllo(aRoma(2025, 11, 15), 3), QDate(2026, 2, 15));

    // The check falls due at the very start of the advised day in Rome, so one minute separates
    // the two answers.
    const QDateTime primaMezzanotte = romeDateTime(QDate(2026, 3, 2), QTime(23, 59));
    const QDateTime mezzanotte = romeDateTime(QDate(2026, 3, 3), QTime(0, 0));
    EXPECT_FALSE(controlloScaduto(6, primaMezzanotte, agosto25));
    EXPECT_TRUE(controlloScaduto(6, mezzanotte, agosto25));
    EXPECT_EQ(etichettaProssimoControllo(6, primaMezzanotte, agosto25),
              "prossimo consigliato il 03/03/2026");
    EXPECT_EQ(etichettaProssimoControllo(6, mezzanotte, agosto25),
              "da rifare (consigliato il 03/03/2026)");

    // With no earlier check there is nothing to count from, so it is due at once whatever the
    // interval.
    EXPECT_TRUE(controlloScaduto(6, mezzanotte, std::nullopt));
    EXPECT_EQ(etichettaUltimoControllo(std::nullopt), "nessun controllo finora");
    EXPECT_EQ(etichettaProssimoControllo(6, mezzanotte, std::nullopt), "da fare");
    EXPECT_EQ(etichettaUltimoControllo(agosto25), "ultimo controllo il 31/08/2025");
}

// Builds a record straight from a map, with a document path made from its categoria, so the row
// tests need no stored data.
DocCategorieRecord categoria(const QVariantMap &dati) {
    return DocCategorieRecord(
        db::DocumentReference(QStringLiteral("docCategorie/") + dati.value("categoria").toString()),
        dati);
}

TEST(Normativa, RowsOfTheRulesTable) {
    // The input is deliberately out of order. Of these five categories, assenza yields no row
    // although it has an item, and vuota has no items to yield.
    const QList<DocCategorieRecord> categorie{
        categoria({{"categoria", "assenza"}, {"sottocategorie", QVariantList{"malattia"}}}),
        categoria({{"categoria", "vuota"}, {"ordine", 0}}),
        categoria({{"categoria", "formazione"},
                   {"label", "Formazione"},
                   {"ordine", 2},
                   {"sottocategorie", QVariantList{"Antincendio", "Primo soccorso", "x"}},
                   {"fascicolo", QVariantList{"x:Antincendio|Primo soccorso"}},
                   {"obbligatorie", QVariantList{"*"}},
                   {"periodicitaMesi", QVariantMap{{"Antincendio", 60}}},
                   {"minimiAzienda", QVariantMap{{"x", 0}}},
                   {"fonti", QVariantMap{{"Antincendio", "DM 2 settembre 2021"}}},
                   {"incarichiPerTutte", QVariantList{"x"}}}),
        categoria({{"categoria", "b"},
                   {"label", "B"},
                   {"ordine", 1},
                   {"perAzienda", true},
                   {"sottocategorie", QVariantList{"dvr"}},
                   {"senzaScadenza", QVariantList{"dvr"}}}),
        categoria({{"categoria", "a"},
                   {"label", "A"},
                   {"ordine", 1},
                   {"sottocategorie", QVariantList{"uno"}}}),
    };
    const QList<RigaNormativa> righe = righeNormativa(categorie);
    QStringList voci;
    for (const RigaNormativa &r : righe)
        voci << r.categoria + QLatin1Char('/') + r.voce;
    // Rows follow ordine first. Categories a and b share the value 1, and a comes out ahead
    // although b is given first.
    EXPECT_EQ(voci, (QStringList{"a/uno", "b/dvr", "formazione/Antincendio",
                                 "formazione/Primo soccorso", "formazione/x"}));
    // Three sources for the expiry label: an item listed in senzaScadenza never expires, one with
    // a period shows its months, and one with neither takes its expiry from the document.
    EXPECT_EQ(righe[1].etichettaScadenza(), "non scade");
    EXPECT_TRUE(righe[1].perAzienda);
    EXPECT_EQ(righe[0].etichettaScadenza(), "dal documento");
    const RigaNormativa &antincendio = righe[2];
    EXPECT_EQ(antincendio.etichettaScadenza(), "60 mesi");
    EXPECT_TRUE(antincendio.fascicolo);
    // The "*" in obbligatorie covers this item without naming it.
    EXPECT_TRUE(antincendio.obbligoPerTutti);
    EXPECT_FALSE(antincendio.fonteMancante());
    EXPECT_TRUE(righe[3].fascicolo);
    EXPECT_FALSE(righe[4].fascicolo) << "x: names only what follows the colon";
    // A stated minimum of 0 must survive as a value, since it has a meaning of its own: the
    // descriptions below word it as "nessuno (mai rosso)".
    EXPECT_EQ(righe[4].minimoAzienda, 0);
    EXPECT_TRUE(righe[4].perTutte);
    // Five rows, and only Antincendio has an entry in fonti.
    EXPECT_EQ(senzaFonte(righe), 4);

    EXPECT_EQ(vociRiga(" formazione:Antincendio | Primo soccorso "),
              (QStringList{"Antincendio", "Primo soccorso"}));
    // A colon at the very start has no name before it, so it is kept as part of the item.
    EXPECT_EQ(vociRiga(":a|b"), (QStringList{":a", "b"}));
    EXPECT_EQ(vociRiga("*"), QStringList{"*"});
}

TEST(Normativa, ProposalsReadSortedAndDescribed) {
    // A source given as plain text instead of a map is not read, so both its text and its address
    // stay empty. A missing confidence becomes the lowest one.
    const PropostaNormativa senza = PropostaNormativa::daMappa(
        "p1",
        {{"categoria", "c"}, {"voce", "v"}, {"campo", "periodicitaMesi"}, {"fonte", "DLgs 81/08"}});
    EXPECT_EQ(senza.confidenza, "bassa");
    EXPECT_EQ(senza.fonteTesto(), "");
    EXPECT_EQ(senza.url, "");
    const PropostaNormativa con =
        PropostaNormativa::daMappa("p2", {{"categoria", "c"},
                                          {"voce", "v"},
                                          {"campo", "nuovaVoce"},
                                          {"confidenza", "alta"},
                                          {"fonte", QVariantMap{{"norma", " DLgs 81/08 "},
                                                                {"articolo", "art. 37"},
                                                                {"url", " https://x.it "}}}});
    EXPECT_EQ(con.fonteTesto(), "DLgs 81/08, art. 37");
    EXPECT_EQ(con.url, "https://x.it");
    // The copy keeps the id p1, so the category has to be checked as well to tell the two apart.
    // Sorting goes by category before field: "a" leads, and among the two proposals for c/v the
    // new item precedes the change of period.
    PropostaNormativa prima = senza;
    prima.categoria = "a";
    const QList<PropostaNormativa> ordinate = ordinaProposte({senza, con, prima});
    EXPECT_EQ(ordinate[0].id, "p1");
    EXPECT_EQ(ordinate[0].categoria, "a");
    EXPECT_EQ(ordinate[1].id, "p2") << "nuovaVoce first within an item";

    struct Caso {
        const char *campo;
        QVariant valore;
        const char *atteso;
    };
    // What a missing value means depends on the field: for a period it is a removal, for
    // senzaScadenza it is a plain no. A field with no wording of its own shows the raw value.
    const Caso casi[] = {
        {"senzaScadenza", QVariant(), "no"},
        {"periodicitaMesi", QVariant(), "togliere"},
        {"periodicitaMesi", QVariant(12), "12 mesi"},
        {"minimiAzienda", QVariant(0), "nessuno (mai rosso)"},
        {"minimiAzienda", QVariant(2.0), "2 per azienda"},
        {"senzaScadenza", QVariant(true), "sì"},
        {"senzaScadenza", QVariant(false), "no"},
        {"nuovaVoce", QVariant("Preposti"), "aggiungere «Preposti»"},
        {"altro", QVariant("x"), "x"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(descriviValore(c.campo, c.valore), QString::fromUtf8(c.atteso)) << c.campo;
    EXPECT_EQ(etichettaCampo("minimiAzienda"), "minimo per azienda");
    EXPECT_EQ(etichettaCampo("ignoto"), "ignoto");
}

} // namespace
} // namespace orv
