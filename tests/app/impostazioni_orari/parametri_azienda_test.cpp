/*
 * Checks the state behind the company parameters apart from its widgets: how it loads from the
 * stored records, how its edits are limited, and which arguments it becomes for the server. The
 * company's own record and the shared "tutte" record are passed to daRecord separately, because
 * the absence types come from the second. The types are later compared with that same record to
 * tell whether they need saving. The last test holds the help texts to a fixed list of keys.
 */
#include "amministrazione/time_h_rsetting_v2/parametri_azienda.h"
#include "amministrazione/time_h_rsetting_v2/testi_parametri.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The record is built in memory under liste/, with no database behind it.
ListeRecord documento(const QString &id, const QVariantMap &dati) {
    return ListeRecord(db::DocumentReference(QStringLiteral("liste/") + id), dati);
}

TEST(ArgomentiGestisciListe, ChiaviNellOrdineDelServer) {
    StatoParametriAzienda stato;
    // One flag and one closure are set, yet the arguments carry the other flags too: the whole
    // state is sent, not just what differs from the defaults.
    stato.emailTutte = true;
    stato.chiusure = {PeriodoChiusura(QStringLiteral("2025-08-10"), QStringLiteral("2025-08-14"))};
    const ResultMap args = argomentiAggiornaAzienda(QStringLiteral("Acme"), stato.modifiche());
    // The expected order is not alphabetical, so this relies on ResultMap keeping its keys as
    // inserted; a QVariantMap would sort them and fail here.
    EXPECT_EQ(args.keys(),
              (QStringList{"operazione", "azienda", "nfcAlertAttivo", "nfcSogliaGiorni",
                           "sospendiEmailHRTimbrature", "sospendiEmailTutte",
                           "sospendiEmailOreIncomplete", "sospendiEmailRichiestePendenti",
                           "sospendiEmailRecapManager", "sospendiEmailRecapNfc",
                           "sospendiEmailScadenzeDocumenti", "sospendiPromemoriaMensa",
                           "chiusureAziendali"}));
    EXPECT_EQ(args.value(QStringLiteral("operazione")), QStringLiteral("aggiornaAzienda"));
    EXPECT_EQ(args.value(QStringLiteral("sospendiEmailTutte")), true);
    EXPECT_EQ(args.value(QStringLiteral("nfcSogliaGiorni")), qint64(5));
    EXPECT_EQ(args.value(QStringLiteral("chiusureAziendali")).toList().size(), 1);

    // The absence types are saved by an operation of their own, which names no company.
    const ResultMap tipologie = argomentiAggiornaTipologie({QStringLiteral("Ferie")});
    EXPECT_EQ(tipologie.keys(), (QStringList{"operazione", "tipologie"}));
    EXPECT_EQ(tipologie.value(QStringLiteral("operazione")),
              QStringLiteral("aggiornaTipologieAssenze"));
    EXPECT_EQ(testoSuccessoAzienda(QStringLiteral("Acme")),
              QStringLiteral("Configurazione di \"Acme\" salvata"));
}

TEST(StatoParametriAzienda, CaricaDalDocumentoConIPredefiniti) {
    // With no company record the alert starts on. The next case has a record without the key, and
    // there the alert is off. The threshold is 5 in both.
    const StatoParametriAzienda senzaRecord = StatoParametriAzienda::daRecord(std::nullopt, {});
    EXPECT_TRUE(senzaRecord.nfcAttivo);
    EXPECT_EQ(senzaRecord.soglia, 5);

    const StatoParametriAzienda vuoto =
        StatoParametriAzienda::daRecord(documento(QStringLiteral("acme"), {}), std::nullopt);
    EXPECT_FALSE(vuoto.nfcAttivo);
    EXPECT_EQ(vuoto.soglia, 5);
    EXPECT_TRUE(vuoto.tipologie.isEmpty());

    const StatoParametriAzienda pieno = StatoParametriAzienda::daRecord(
        documento(
            QStringLiteral("acme"),
            {{QStringLiteral("nfcAlertAttivo"), true},
             {QStringLiteral("nfcSogliaGiorni"), 45},
             {QStringLiteral("sospendiEmailRecapNfc"), true},
             {QStringLiteral("chiusureAziendali"),
              QVariantList{QVariantMap{{QStringLiteral("dal"), QStringLiteral("2025-08-14")},
                                       {QStringLiteral("al"), QStringLiteral("2025-08-10")}}}}}),
        documento(QStringLiteral("tutte"),
                  {{QStringLiteral("tipologiaAssenze"), QVariantList{"Ferie", "Malattia"}}}));
    EXPECT_TRUE(pieno.nfcAttivo);
    EXPECT_EQ(pieno.soglia, 45); // shown as stored, outside the buttons' range
    EXPECT_TRUE(pieno.recapNfc);
    // The period was stored with dal on the 14th and al on the 10th; once loaded it starts on the
    // 10th, so reversed ends are put in order.
    EXPECT_EQ(pieno.chiusure.first().dal(), QStringLiteral("2025-08-10"));
    EXPECT_EQ(pieno.tipologie, (QStringList{"Ferie", "Malattia"}));
}

TEST(StatoParametriAzienda, SogliaTraUnoETrenta) {
    StatoParametriAzienda stato;
    // Lowering 2 twice stops at 1, and raising 29 twice stops at 30. The two puo methods turn
    // false at the same limits, so a button can be disabled exactly when its step would do
    // nothing.
    stato.soglia = 2;
    stato.abbassaSoglia();
    stato.abbassaSoglia();
    EXPECT_EQ(stato.soglia, 1);
    EXPECT_FALSE(stato.puoAbbassareSoglia());
    stato.soglia = 29;
    stato.alzaSoglia();
    stato.alzaSoglia();
    EXPECT_EQ(stato.soglia, 30);
    EXPECT_FALSE(stato.puoAlzareSoglia());
    stato.soglia = 45; // a stored value only moves towards the range
    stato.alzaSoglia();
    EXPECT_EQ(stato.soglia, 45);
    stato.abbassaSoglia();
    EXPECT_EQ(stato.soglia, 44);
}

TEST(StatoParametriAzienda, TipologieAggiuntaRimozioneECambio) {
    const ListeRecord tutte =
        documento(QStringLiteral("tutte"),
                  {{QStringLiteral("tipologiaAssenze"), QVariantList{"Ferie", "Malattia"}}});
    StatoParametriAzienda stato = StatoParametriAzienda::daRecord(std::nullopt, tutte);
    EXPECT_FALSE(stato.tipologieCambiate(tutte));
    EXPECT_FALSE(stato.aggiungiTipologia(QStringLiteral("  ")));
    // The text is trimmed before the search for duplicates, so " Ferie " matches the stored
    // "Ferie".
    EXPECT_FALSE(stato.aggiungiTipologia(QStringLiteral(" Ferie ")));
    EXPECT_TRUE(stato.aggiungiTipologia(QStringLiteral("ferie"))); // case counts
    EXPECT_TRUE(stato.tipologieCambiate(tutte));

    stato.tipologie = {QStringLiteral("Ferie"), QStringLiteral("Malattia")};
    // Removing and adding again moves the type to the end: Ferie, Malattia becomes Malattia,
    // Ferie. The set is the same but the list is not.
    EXPECT_TRUE(stato.rimuoviTipologia(QStringLiteral("Ferie")));
    EXPECT_TRUE(stato.aggiungiTipologia(QStringLiteral("Ferie")));
    EXPECT_EQ(stato.tipologie, (QStringList{"Malattia", "Ferie"}));
    EXPECT_TRUE(stato.tipologieCambiate(tutte)); // the order counts

    stato.tipologie = {QStringLiteral("Ferie")};
    // The last type left cannot be removed: the call returns false and the list stays as it was.
    EXPECT_FALSE(stato.rimuoviTipologia(QStringLiteral("Ferie")));
    EXPECT_EQ(stato.tipologie, QStringList{QStringLiteral("Ferie")});
    // An empty list against no record is no change, so a form that never got the record has
    // nothing to save.
    EXPECT_FALSE(StatoParametriAzienda{}.tipologieCambiate(std::nullopt));
}

TEST(TestiParametri, UnTestoPerOgniParametro) {
    QStringList chiavi;
    for (const auto &voce : testiParametri()) {
        // The keys are gathered in the order of the table, so the comparison below fails on a key
        // that is added, dropped or moved.
        chiavi << voce.first;
        EXPECT_FALSE(voce.second.trimmed().isEmpty()) << voce.first.toStdString();
    }
    EXPECT_EQ(chiavi, (QStringList{"emailHR",
                                   "clusterM",
                                   "snapM",
                                   "permStraord",
                                   "tagliaPerm",
                                   "cWorked",
                                   "clusterFerie",
                                   "ferieStraord",
                                   "tagliaFerie",
                                   "orarioInizio",
                                   "orarioFine",
                                   "giornoStandardOre",
                                   "pausaMax",
                                   "pausaMaxM",
                                   "permAuto",
                                   "sabatoStraordinario",
                                   "domenicaStraordinario",
                                   "approvatore",
                                   "trasfForfaFest",
                                   "pausaPranzo",
                                   "snapPausaP",
                                   "inizioPausaP",
                                   "finePausaP",
                                   "chiusureAziendali"}));
    EXPECT_EQ(testoParametro(QStringLiteral("approvatore")),
              QStringLiteral("Chi riceve e approva le richieste di trasferta."));
    // An unknown key gives an empty text, not a failure.
    EXPECT_EQ(testoParametro(QStringLiteral("sconosciuto")), QString());
}

} // namespace
} // namespace orv
