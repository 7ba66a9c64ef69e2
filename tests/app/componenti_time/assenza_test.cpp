/*
 * Drives the absence sheet through its widgets as an employee would, then checks the arguments
 * sent to the server function and the message shown. The first three tests follow the sheet
 * itself: a daily request, missing shared settings and the reset. The other cases are CasoFoglio
 * values run by the shared CasiFoglio suite: assenza() fills in what they have in common, while
 * oraria() and giornaliera() supply the steps on the sheet. Throughout, picked dates and times are
 * sent as picked with a literal Z, without conversion from Rome's zone.
 */
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_assenza_giustificata_widget.h"
#include "tests/app/componenti_time/fogli_test.h"

#include <QStringList>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kAssenza = QStringLiteral("processaRichiestaAssenza");
const QString kInizio = QStringLiteral("periodo_scegli_inizio");
const QString kFine = QStringLiteral("periodo_scegli_fine");
const QString kInviata = QStringLiteral("Comunicazione di assenza inviata");
// The text lists all six parameters whichever one is missing: a start without a date and a
// numeroID of 0 both lead to it.
const QString kMancanti = QStringLiteral("Comunicazione fallita: Parametri obbligatori mancanti: "
                                         "idUtente, email, azienda, tipoAssenza, dataInizio, "
                                         "dataFine");
// The kinds every company shares, in stored order.
const QVariantMap kTutte{{"azienda", "TUTTE"},
                         {"tipologiaAssenze", QStringList{"Malattia", "Legge 104/92",
                                                          "Congedo parentale", "legge 104/92"}}};

// Picks the kind at `indice` in the drop-down.
void tipo(FogliRichiestaTest &t, int indice) {
    // The list has to be open before its options can be pressed. Options are numbered from 0 in
    // the order of kTutte, so 1 is "Legge 104/92" and 3 is "legge 104/92".
    t.premi(QStringLiteral("assenza_tipo"));
    t.premi(QStringLiteral("dropdown_option_%1").arg(indice));
    settle();
}

class AssenzaTest : public FogliRichiestaTest {};

TEST_F(AssenzaTest, DailyIllnessSentWithLiteralZDates) {
    rispondi(kAssenza, [](const QJsonObject &) { return successo(QJsonObject{}); });
    // The kinds of absence come from this document; without it the sheet offers no drop-down, as
    // the next test shows.
    scrivi(QStringLiteral("liste/tutte"), kTutte);
    entra(dipendente());
    apri(new TimeBSheetRichiediAssenzaGiustificataWidget);
    EXPECT_EQ(testo(QStringLiteral("assenza_tipo")), QString());
    EXPECT_FALSE(visibile(QStringLiteral("periodo_inizio")));
    EXPECT_FALSE(visibile(QStringLiteral("assenza_reset")));

    tipo(*this, 0);
    // Once chosen, the kind is locked, because it decides between a daily and an hourly period;
    // the reset button is the way back.
    EXPECT_FALSE(attivo(QStringLiteral("assenza_tipo")));
    EXPECT_TRUE(visibile(QStringLiteral("assenza_reset")));
    // A label without "Orario" marks the daily form.
    EXPECT_EQ(testo(QStringLiteral("periodo_scegli_fine")), QStringLiteral("Scegli Data Fine"));
    premi(kInizio);
    // The lower limit lies far in the past, so an absence that has already happened can be
    // entered.
    EXPECT_EQ(calendario()->minimumDate(), QDate(1900, 1, 1));
    scegliGiorno(QDate(2025, 3, 3));
    giorno(kFine, QDate(2025, 3, 5));
    EXPECT_EQ(testo(QStringLiteral("periodo_inizio")), QStringLiteral("3/3"));
    EXPECT_EQ(testo(QStringLiteral("periodo_fine")), QStringLiteral("5/3"));
    // Both ends count: 3, 4 and 5 March make three days.
    EXPECT_EQ(testo(QStringLiteral("periodo_durata")), QStringLiteral("3 giorni"));
    compila(QStringLiteral("foglio_note"), QStringLiteral("certificato inviato"));
    salvaPng(QStringLiteral("foglio_assenza"));

    premi(QStringLiteral("foglio_invia"));
    const Chiamata c = unicaChiamata(kAssenza);
    // The whole object is compared, so an additional argument would fail too. Midnight of 3 March
    // goes out as 00:00Z; converted from Rome's clock it would have been 23:00Z on 2 March.
    EXPECT_EQ(c.args, (QJsonObject{{"idUtente", "57"},
                                   {"email", "anna@example.com"},
                                   {"azienda", "Acme"},
                                   {"tipoAssenza", "Malattia"},
                                   {"oraria", false},
                                   {"dataInizio", "2025-03-03T00:00:00.000Z"},
                                   {"dataFine", "2025-03-05T00:00:00.000Z"},
                                   {"nomeUtente", "Anna Rossi"},
                                   {"note", "certificato inviato"}}));
    EXPECT_EQ(c.timeout, 60s);
    EXPECT_EQ(messaggio(), kInviata);
    EXPECT_FALSE(foglioAperto());
}

TEST_F(AssenzaTest, WithoutTheSharedSettingsOnlyTheCloseButton) {
    entra(dipendente());
    apri(new TimeBSheetRichiediAssenzaGiustificataWidget);
    // Missing settings must not leave the sheet waiting for ever: the waiting area is gone as
    // well.
    EXPECT_FALSE(visibile(QStringLiteral("assenza_attesa")));
    EXPECT_FALSE(visibile(QStringLiteral("assenza_tipo")));
    EXPECT_FALSE(visibile(QStringLiteral("foglio_invia")));
    premi(QStringLiteral("foglio_chiudi"));
    EXPECT_FALSE(foglioAperto());
}

TEST_F(AssenzaTest, ResetGivesANewEmptySheet) {
    scrivi(QStringLiteral("liste/tutte"), kTutte);
    entra(dipendente());
    apri(new TimeBSheetRichiediAssenzaGiustificataWidget);
    tipo(*this, 1);
    // The two spaces after "Data" belong to the expected text.
    EXPECT_EQ(testo(QStringLiteral("periodo_scegli_inizio")),
              QStringLiteral("Scegli Data  e Orario Inizio"));
    EXPECT_FALSE(visibile(QStringLiteral("periodo_durata")));
    salvaPng(QStringLiteral("foglio_assenza_oraria"));
    premi(QStringLiteral("assenza_reset"));
    settle();
    EXPECT_FALSE(foglioAperto());
    // The sheet that was opened is closed and yet one with this name is visible: reset replaces
    // the sheet instead of clearing its fields.
    EXPECT_TRUE(visibile(QStringLiteral("foglio_assenza")));
    EXPECT_TRUE(attivo(QStringLiteral("assenza_tipo")));
    EXPECT_FALSE(visibile(QStringLiteral("assenza_reset")));
    EXPECT_FALSE(visibile(QStringLiteral("periodo_inizio")));
}

// `modifiche` are the changes to the case's data, such as a numeroID of 0, and `inviati` names
// just the arguments that matter to the case. The message defaults to success, so a case that is
// refused has to pass its own.
CasoFoglio assenza(const char *nome, QVariantMap modifiche,
                   std::function<void(FogliRichiestaTest &)> passi, QJsonObject inviati,
                   QString messaggio = kInviata) {
    // The members are filled by position, so this order must follow the declaration of CasoFoglio.
    CasoFoglio caso{nome,
                    [] { return new TimeBSheetRichiediAssenzaGiustificataWidget; },
                    kAssenza,
                    std::move(modifiche),
                    std::move(passi),
                    std::move(inviati),
                    {},
                    std::move(messaggio)};
    // Without these settings the steps would find no kind to choose.
    caso.liste = kTutte;
    return caso;
}

// The kind at `indice` from `da` to `a` on 3 March 2025 by the hour.
std::function<void(FogliRichiestaTest &)> oraria(int indice, QTime da, QTime a,
                                                 QDate giorno = QDate(2025, 3, 3)) {
    // The steps run after this function has returned, so they capture copies; references to the
    // parameters would dangle.
    return [=](FogliRichiestaTest &t) {
        // The kind comes first, because the period's fields appear only after it is chosen.
        tipo(t, indice);
        t.momento(kInizio, giorno, da);
        t.momento(kFine, giorno, a);
        EXPECT_FALSE(t.visibile(QStringLiteral("periodo_durata")));
    };
}

std::function<void(FogliRichiestaTest &)> giornaliera(int indice, QDate da, QDate a,
                                                      QString durata) {
    return [=](FogliRichiestaTest &t) {
        tipo(t, indice);
        t.giorno(kInizio, da);
        t.giorno(kFine, a);
        // Checked before sending, while the sheet is still open.
        EXPECT_EQ(t.testo(QStringLiteral("periodo_durata")), durata);
    };
}

// Takes the case by value and hands it back, so a reply can be wrapped around assenza() inside the
// list below.
CasoFoglio conRisposta(CasoFoglio caso, functions::CallResult risposta) {
    caso.risposta = std::move(risposta);
    return caso;
}

// Spelling decides the form: "Legge 104/92" is asked by the hour, "legge 104/92" by the day. An
// hourly end equal to its start is accepted, an earlier one refused. Clock changes leave no trace:
// 28 to 29 March 2026 counts as 2 days, and 01:00 to 04:00 on 25 October is sent unchanged,
// although four hours really pass.
INSTANTIATE_TEST_SUITE_P(
    Assenza, CasiFoglio,
    ::testing::Values(
        assenza("Legge104AOre", {}, oraria(1, QTime(9, 30), QTime(11, 0)),
                {{"tipoAssenza", "Legge 104/92"},
                 {"oraria", true},
                 {"dataInizio", "2025-03-03T09:30:00.000Z"},
                 {"dataFine", "2025-03-03T11:00:00.000Z"}}),
        assenza("CongedoFineUgualeInizio", {}, oraria(2, QTime(9, 30), QTime(9, 30)),
                {{"tipoAssenza", "Congedo parentale"}, {"dataFine", "2025-03-03T09:30:00.000Z"}}),
        [] {
            // A lambda called on the spot, because one more field has to be set than assenza()
            // takes.
            CasoFoglio caso = assenza("FineOrariaPrimaDellInizioRifiutata", {},
                                      oraria(1, QTime(11, 0), QTime(9, 30)), {}, kFineDopoInizio);
            caso.resta = true;
            return caso;
        }(),
        assenza("MaiuscoleDiverseAGiorni", {},
                giornaliera(3, QDate(2025, 3, 3), QDate(2025, 3, 3), "1 giorni"),
                {{"tipoAssenza", "legge 104/92"},
                 {"oraria", false},
                 {"dataFine", "2025-03-03T00:00:00.000Z"}}),
        assenza("CambioOraLegale", {},
                giornaliera(0, QDate(2026, 3, 28), QDate(2026, 3, 29), "2 giorni"),
                {{"dataInizio", "2026-03-28T00:00:00.000Z"},
                 {"dataFine", "2026-03-29T00:00:00.000Z"}}),
        assenza(
            "RitornoOraSolareAOre", {}, oraria(1, QTime(1, 0), QTime(4, 0), QDate(2026, 10, 25)),
            {{"dataInizio", "2026-10-25T01:00:00.000Z"}, {"dataFine", "2026-10-25T04:00:00.000Z"}}),
        assenza("GiornoRiannullatoDiventaAdessoEFineIlGiornoDInizio", {},
                [](FogliRichiestaTest &t) {
                    // A start of 10 January is already chosen when its picker is opened again and
                    // cancelled. The start then becomes the current moment, 15 January
                    // 18:05:07.009, instead of staying on the 10th. Cancelling the end in the same
                    // way drops the 16th and gives the same value as the start.
                    tipo(t, 0);
                    t.giorno(kInizio, QDate(2026, 1, 10));
                    // The clock has to move before the cancelled pick, as that is when the current
                    // moment is taken.
                    t.adesso(QDate(2026, 1, 15), QTime(18, 5, 7, 9));
                    t.giornoAnnullato(kInizio);
                    t.giorno(kFine, QDate(2026, 1, 16));
                    t.giornoAnnullato(kFine);
                },
                {{"dataInizio", "2026-01-15T18:05:07.009Z"},
                 {"dataFine", "2026-01-15T18:05:07.009Z"}}),
        assenza(
            "PrimoInizioAnnullato", {},
            [](FogliRichiestaTest &t) {
                // Cancelling the very first pick leaves the start without a date, unlike the case
                // above, so the request fails for missing parameters even though an end was
                // chosen.
                tipo(t, 0);
                t.giornoAnnullato(kInizio);
                t.giorno(kFine, QDate(2026, 1, 16));
            },
            {}, kMancanti),
        assenza("SenzaNumero", {{"numeroID", 0}},
                giornaliera(0, QDate(2026, 1, 16), QDate(2026, 1, 16), "1 giorni"), {}, kMancanti),
        conRisposta(assenza("RifiutoConMotivo", {},
                            giornaliera(0, QDate(2026, 1, 16), QDate(2026, 1, 16), "1 giorni"),
                            {{"tipoAssenza", "Malattia"}},
                            "Comunicazione fallita: Periodo già comunicato"),
                    functions::CallResult::success(QJsonObject{
                        {"success", false}, {"motivo", "Periodo già comunicato"}})),
        conRisposta(assenza("ErroreDelServer", {},
                            giornaliera(0, QDate(2026, 1, 16), QDate(2026, 1, 16), "1 giorni"),
                            {{"tipoAssenza", "Malattia"}},
                            "Comunicazione fallita: Servizio non raggiungibile"),
                    functions::CallResult::failure(QStringLiteral("unavailable"),
                                                   QStringLiteral("Servizio non raggiungibile")))),
    nomeCaso);

} // namespace
} // namespace orv::test
