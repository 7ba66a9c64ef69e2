/*
 * Drives the business travel sheet: a period in whole days, a flag for travel abroad, text fields
 * and up to two superiors. One test fills in everything and compares the complete call. The rows
 * built by trasferta() then run through the shared CasiFoglio suite with little more than the two
 * dates set, to show which values are left out, which are refused and what a cancelled start
 * becomes.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_trasferta_v2_widget.h"
#include "tests/app/componenti_time/fogli_test.h"

#include <QCheckBox>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kTrasferta = QStringLiteral("processaRichiestaTrasferta");
const QString kInizio = QStringLiteral("periodo_scegli_inizio");
const QString kFine = QStringLiteral("periodo_scegli_fine");
const QString kObbligatorio = QStringLiteral("Questo Campo è Obbligatorio");

class TrasfertaTest : public FogliRichiestaTest {};

TEST_F(TrasfertaTest, OneDayAbroadWithEveryFieldAndBothSuperiors) {
    rispondi(kTrasferta, [](const QJsonObject &) { return successo(QJsonObject{}); });
    entra(dipendente());
    apri(new TimeBSheetRichiediTrasfertaV2Widget);
    // Each error label is named after its field plus "_errore". The three show as soon as the
    // sheet opens, before anything is typed.
    for (const char *campo : {"trasferta_cliente", "trasferta_commessa", "trasferta_destinazione"})
        EXPECT_EQ(testo(QString::fromLatin1(campo) + QStringLiteral("_errore")), kObbligatorio)
            << campo;
    // The reason is optional, so it has no error even while empty.
    EXPECT_FALSE(visibile(QStringLiteral("trasferta_motivo_errore")));
    EXPECT_FALSE(attivo(QStringLiteral("foglio_invia")));
    salvaPng(QStringLiteral("foglio_trasferta_aperto"));

    premi(kInizio);
    // A journey may lie in the past, hence a start in March 2025 although the test clock stands in
    // January 2026.
    EXPECT_EQ(calendario()->minimumDate(), QDate(1900, 1, 1));
    scegliGiorno(QDate(2025, 3, 3));
    premi(kFine);
    // The end calendar begins at the chosen start, so an earlier end cannot be picked.
    EXPECT_EQ(calendario()->minimumDate(), QDate(2025, 3, 3));
    scegliGiorno(QDate(2025, 3, 3));
    // Start and end are both counted, so the same day twice is 1 day; the plural is fixed text.
    EXPECT_EQ(testo(QStringLiteral("periodo_durata")), QStringLiteral("1 giorni"));
    premi(QStringLiteral("trasferta_estero"));
    EXPECT_TRUE(trova<QCheckBox>(QStringLiteral("trasferta_estero"))->isChecked());
    compila(QStringLiteral("trasferta_cliente"), QStringLiteral("Contoso"));
    compila(QStringLiteral("trasferta_commessa"), QStringLiteral("C-42"));
    compila(QStringLiteral("trasferta_destinazione"), QStringLiteral("Vienna"));
    compila(QStringLiteral("trasferta_motivo"), QStringLiteral("Collaudo"));
    compila(QStringLiteral("foglio_note"), QString(130, QLatin1Char('n')));
    // The note is cut at 100 characters here, against 42 in the clock-in sheet.
    EXPECT_EQ(testo(QStringLiteral("foglio_note")).size(), 100);
    compila(QStringLiteral("foglio_note"), QStringLiteral("treno"));
    EXPECT_FALSE(visibile(QStringLiteral("trasferta_cliente_errore")));
    salvaPng(QStringLiteral("foglio_trasferta"));

    premi(QStringLiteral("foglio_invia"));
    const Chiamata c = unicaChiamata(kTrasferta);
    // Both superiors are sent, each under its own key, whereas the permit and clock-in calls carry
    // a referent alone. The start and end are the same midnight for a journey of one day.
    EXPECT_EQ(c.args, (QJsonObject{{"idUtente", "57"},
                                   {"email", "anna@example.com"},
                                   {"azienda", "Acme"},
                                   {"inizioTrasferta", "2025-03-03 00:00:00.000"},
                                   {"fineTrasferta", "2025-03-03 00:00:00.000"},
                                   {"trasfertaEstero", true},
                                   {"nome", " Anna "},
                                   {"cognome", "Rossi"},
                                   {"note", "treno"},
                                   {"referenteEmail", "capo@example.com"},
                                   {"quadroEmail", "quadro@example.com"},
                                   {"motivo", "Collaudo"},
                                   {"destinazione", "Vienna"},
                                   {"cliente", "Contoso"},
                                   {"numeroCommessa", "C-42"}}));
    EXPECT_EQ(c.timeout, 540s);
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta Completata"));
    EXPECT_FALSE(foglioAperto());
}

// Makes one row for the shared suite; assenti names the arguments that must not appear in the
// call.
CasoFoglio trasferta(const char *nome, QVariantMap modifiche,
                     std::function<void(FogliRichiestaTest &)> passi, QJsonObject inviati,
                     QStringList assenti, QString messaggio) {
    return {nome,
            [] { return new TimeBSheetRichiediTrasfertaV2Widget; },
            kTrasferta,
            std::move(modifiche),
            std::move(passi),
            std::move(inviati),
            std::move(assenti),
            std::move(messaggio)};
}

// The period spans the end of summer time on 25 October, so its two midnights are 49 hours apart.
// The length must still be 3 calendar days, which a count based on 24-hour blocks could get wrong.
void dueGiorni(FogliRichiestaTest &t) {
    t.giorno(kInizio, QDate(2026, 10, 24));
    t.giorno(kFine, QDate(2026, 10, 26));
    EXPECT_EQ(t.testo(QStringLiteral("periodo_durata")), QStringLiteral("3 giorni"));
}

// The two dates are enough to send: empty text fields are left out of the call and do not block
// it. One superior also suffices, and a null superioreEmail just drops its key. With neither
// address the request is refused with a text of its own, while an employee number of zero gives
// the general one, which does not mention the superiors.
INSTANTIATE_TEST_SUITE_P(
    Trasferta, CasiFoglio,
    ::testing::Values(
        trasferta("CampiVuotiNonInviati", {}, dueGiorni,
                  {{"trasfertaEstero", false},
                   {"inizioTrasferta", "2026-10-24 00:00:00.000"},
                   {"fineTrasferta", "2026-10-26 00:00:00.000"}},
                  {"cliente", "numeroCommessa", "destinazione", "motivo", "note"},
                  "Richiesta Completata"),
        trasferta("SoloQuadro", {{"superioreEmail", QVariant()}}, dueGiorni,
                  {{"quadroEmail", "quadro@example.com"}}, {"referenteEmail"},
                  "Richiesta Completata"),
        trasferta("NessunSuperiore", {{"superioreEmail", QVariant()}, {"quadroEmail", QVariant()}},
                  dueGiorni, {}, {},
                  "Richiesta Fallita: Almeno uno tra referenteEmail e quadroEmail è obbligatorio"),
        trasferta("SenzaNumero", {{"numeroID", 0}}, dueGiorni, {}, {},
                  "Richiesta Fallita: Parametri obbligatori mancanti: idUtente, email, azienda, "
                  "inizioTrasferta, fineTrasferta"),
        trasferta(
            "InizioRiannullatoDiventaAdesso", {},
            [](FogliRichiestaTest &t) {
                // A first start is needed, because cancelling turns an existing start into now.
                t.giorno(kInizio, QDate(2026, 1, 10));
                // Set before the cancelled pick so that now is known to the millisecond. The label
                // shows just the day, yet the call carries 16:20:01.005 instead of midnight.
                t.adesso(QDate(2026, 1, 15), QTime(16, 20, 1, 5));
                t.giornoAnnullato(kInizio);
                EXPECT_EQ(t.testo(QStringLiteral("periodo_inizio")), QStringLiteral("15/1/2026"));
                // The end is picked afterwards, on a day later than the new start, and keeps its
                // midnight.
                t.giorno(kFine, QDate(2026, 1, 20));
            },
            {{"inizioTrasferta", "2026-01-15 16:20:01.005"},
             {"fineTrasferta", "2026-01-20 00:00:00.000"}},
            {}, "Richiesta Completata")),
    nomeCaso);

} // namespace
} // namespace orv::test
