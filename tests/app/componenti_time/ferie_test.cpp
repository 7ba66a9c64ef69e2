/*
 * Checks which days the holiday sheet offers, what it sends and which message follows. Tests on
 * the fixture register a server answer, sign in, open the sheet and walk through the pickers,
 * while the table rows hand the same ingredients to the shared CasiFoglio test body. The start is
 * picked before the end, because choosing an end locks the start button. Day counts include both
 * the first and the last day.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_ferie_v2_widget.h"
#include "tests/app/componenti_time/fogli_test.h"

#include <QCalendarWidget>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kFerie = QStringLiteral("processaRichiestaFerie");
// The text lists every required parameter whichever one is missing, so all the refused rows below
// share it.
const QString kMancanti = QStringLiteral("Richiesta Fallita: Parametri obbligatori mancanti: "
                                         "idUtente, email, azienda, inizioFerie, fineFerie, "
                                         "referenteEmail");

class FerieTest : public FogliRichiestaTest {
protected:
    // Registers an immediate empty success, then signs in with the changed record before the sheet
    // opens over the page.
    void apriFerie(const QVariantMap &modifiche = {}) {
        rispondi(kFerie, [](const QJsonObject &) { return successo(QJsonObject{}); });
        entra(dipendente(modifiche));
        apri(new TimeBSheetRichiediFerieV2Widget);
    }
};

TEST_F(FerieTest, TwoDaysSentWithTheNoteToTheHeadOfDepartment) {
    apriFerie();
    EXPECT_EQ(testo(QStringLiteral("referente_nome")), QStringLiteral("Carla Capo"));
    EXPECT_EQ(testo(QStringLiteral("referente_email")), QStringLiteral("capo@example.com"));
    // The start label reads 00:00 until a day is chosen, and until then the end button stays
    // disabled.
    EXPECT_EQ(testo(QStringLiteral("periodo_inizio")), QStringLiteral("00:00"));
    EXPECT_TRUE(attivo(QStringLiteral("periodo_scegli_inizio")));
    EXPECT_FALSE(attivo(QStringLiteral("periodo_scegli_fine")));
    EXPECT_FALSE(attivo(QStringLiteral("foglio_invia")));

    clicca(QStringLiteral("periodo_scegli_inizio"));
    // The start can be today but not earlier.
    EXPECT_EQ(calendario()->minimumDate(), QDate(2026, 1, 15));
    EXPECT_EQ(calendario()->maximumDate(), QDate(2050, 1, 1));
    scegliGiorno(QDate(2026, 1, 30));
    EXPECT_EQ(testo(QStringLiteral("periodo_inizio")), QStringLiteral("30/1/2026"));
    EXPECT_TRUE(attivo(QStringLiteral("periodo_scegli_fine")));
    EXPECT_FALSE(attivo(QStringLiteral("foglio_invia")));

    clicca(QStringLiteral("periodo_scegli_fine"));
    // The chosen start becomes the earliest end on offer, so an end before the start cannot be
    // picked.
    EXPECT_EQ(calendario()->minimumDate(), QDate(2026, 1, 30));
    scegliGiorno(QDate(2026, 2, 1));
    EXPECT_EQ(testo(QStringLiteral("periodo_fine")), QStringLiteral("1/2/2026"));
    // 30 January, 31 January and 1 February: both ends are counted.
    EXPECT_EQ(testo(QStringLiteral("periodo_durata")), QStringLiteral("3 giorni"));
    EXPECT_FALSE(attivo(QStringLiteral("periodo_scegli_inizio")));
    EXPECT_TRUE(attivo(QStringLiteral("foglio_invia")));
    // 120 characters go in and 100 remain, which pins the length limit of the note.
    digita(QStringLiteral("foglio_note"), QString(120, QLatin1Char('x')));
    EXPECT_EQ(testo(QStringLiteral("foglio_note")).size(), 100);
    // This text replaces the long one, and its outer spaces must reach the server untouched, as
    // the arguments below show.
    digita(QStringLiteral("foglio_note"), QStringLiteral("  mare "));
    salvaPng(QStringLiteral("foglio_ferie"));

    clicca(QStringLiteral("foglio_invia"));
    const Chiamata c = unicaChiamata(kFerie);
    // Comparing the whole object makes an extra argument fail as well as a wrong one. The number
    // 57 travels as a string, and the record's name " Anna " arrives without its spaces in
    // nomeUtente, unlike the note.
    EXPECT_EQ(c.args, (QJsonObject{{"idUtente", "57"},
                                   {"email", "anna@example.com"},
                                   {"azienda", "Acme"},
                                   {"inizioFerie", "2026-01-30 00:00:00.000"},
                                   {"fineFerie", "2026-02-01 00:00:00.000"},
                                   {"referenteEmail", "capo@example.com"},
                                   {"nomeUtente", "Anna Rossi"},
                                   {"note", "  mare "}}));
    EXPECT_EQ(c.timeout, 540s);
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta Completata"));
    EXPECT_FALSE(foglioAperto());
}

const QString kInizio = QStringLiteral("periodo_scegli_inizio");
const QString kFine = QStringLiteral("periodo_scegli_fine");
const QDate k20(2026, 1, 20), k22(2026, 1, 22);

// Builds a row for this sheet. The empty braces are the list of arguments that must be absent; the
// members after the message keep their defaults, so each row expects the sheet to be closed at the
// end, refused requests included.
CasoFoglio ferie(const char *nome, QVariantMap modifiche,
                 std::function<void(FogliRichiestaTest &)> passi, QJsonObject inviati,
                 QString messaggio) {
    return {nome,
            [] { return new TimeBSheetRichiediFerieV2Widget; },
            kFerie,
            std::move(modifiche),
            std::move(passi),
            std::move(inviati),
            {},
            std::move(messaggio)};
}

// Picks 20 to 22 January, three days with both ends counted. It goes through the fixture's public
// steps because a row's function is not a member of the test.
void dueGiorni(FogliRichiestaTest &t) {
    t.giorno(kInizio, k20);
    t.giorno(kFine, k22);
    EXPECT_EQ(t.testo(QStringLiteral("periodo_durata")), QStringLiteral("3 giorni"));
}

// Rows with an empty argument object expect no call at all. A numeroID of 0 is refused just like a
// missing one, and a missing superioreEmail is not replaced by quadroEmail; that address is used
// only when saltaGrado is set. The first argument becomes part of the test's name, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Ferie, CasiFoglio,
    ::testing::Values(
        ferie("SenzaNumero", {{"numeroID", 0}}, dueGiorni, {}, kMancanti),
        ferie("NumeroMancante", {{"numeroID", QVariant()}}, dueGiorni, {}, kMancanti),
        ferie("CapoSenzaEmailNonPassaAlQuadro", {{"superioreEmail", QVariant()}}, dueGiorni, {},
              kMancanti),
        ferie(
            "PrimoInizioAnnullato", {},
            [](FogliRichiestaTest &t) {
                // Cancelling the very first start leaves it unset but still lets the end picker
                // open, so the send button can become active with no start; the refusal then comes
                // on sending.
                t.giornoAnnullato(kInizio);
                EXPECT_EQ(t.testo(QStringLiteral("periodo_inizio")), QStringLiteral("00:00"));
                // Without a start every day since 1900 is offered.
                t.premi(kFine);
                EXPECT_EQ(t.calendario()->minimumDate(), QDate(1900, 1, 1));
                t.premi(QStringLiteral("date_picker_cancel"));
                t.giorno(kFine, k22);
            },
            {}, kMancanti),
        ferie(
            "InizioRiannullatoDiventaAdesso", {},
            [](FogliRichiestaTest &t) {
                t.giorno(kInizio, k20);
                // The clock moves after the first choice, so the sent start shows that a second,
                // cancelled pick takes the current moment, down to the milliseconds, instead of
                // keeping 20 January.
                t.adesso(QDate(2026, 1, 15), QTime(11, 22, 33, 444));
                t.giornoAnnullato(kInizio);
                // An end at midnight of that same day compares no time with it.
                t.giorno(kFine, QDate(2026, 1, 15));
                // The end is more than eleven hours before the start, yet the count is 1 because
                // it goes by calendar days.
                EXPECT_EQ(t.testo(QStringLiteral("periodo_durata")), QStringLiteral("1 giorni"));
            },
            {{"inizioFerie", "2026-01-15 11:22:33.444"}, {"fineFerie", "2026-01-15 00:00:00.000"}},
            "Richiesta Completata"),
        ferie(
            "FineRiannullataDiventaInizio", {},
            [](FogliRichiestaTest &t) {
                dueGiorni(t);
                // Cancelling a new pick of the end sets it back to the start, so 20 to 22 January
                // shrinks from three days to one.
                t.giornoAnnullato(kFine);
                EXPECT_EQ(t.testo(QStringLiteral("periodo_durata")), QStringLiteral("1 giorni"));
            },
            {{"inizioFerie", "2026-01-20 00:00:00.000"}, {"fineFerie", "2026-01-20 00:00:00.000"}},
            "Richiesta Completata"),
        ferie("SaltaGradoVaAlQuadro", {{"saltaGrado", true}}, dueGiorni,
              {{"referenteEmail", "quadro@example.com"}}, "Richiesta Completata"),
        ferie(
            "CambioOraLegale", {},
            [](FogliRichiestaTest &t) {
                // Rome loses an hour on 29 March, so the two midnights are 47 hours apart. Whole
                // 24-hour periods would give 1, plus 1 for the first day, hence 2 instead of the
                // expected 3.
                t.giorno(kInizio, QDate(2026, 3, 28));
                t.giorno(kFine, QDate(2026, 3, 30));
                EXPECT_EQ(t.testo(QStringLiteral("periodo_durata")), QStringLiteral("3 giorni"));
            },
            {{"inizioFerie", "2026-03-28 00:00:00.000"}, {"fineFerie", "2026-03-30 00:00:00.000"}},
            "Richiesta Completata"),
        ferie(
            "RitornoOraSolare", {},
            [](FogliRichiestaTest &t) {
                // The clocks go back during 25 October, after the midnight that ends the range, so
                // the span is still 24 hours and the longer day must not add to the count.
                t.giorno(kInizio, QDate(2026, 10, 24));
                t.giorno(kFine, QDate(2026, 10, 25));
                EXPECT_EQ(t.testo(QStringLiteral("periodo_durata")), QStringLiteral("2 giorni"));
            },
            {{"inizioFerie", "2026-10-24 00:00:00.000"}, {"fineFerie", "2026-10-25 00:00:00.000"}},
            "Richiesta Completata")),
    nomeCaso);

} // namespace
} // namespace orv::test

namespace orv::test {
namespace {

// Covers an error that comes at once and an answer that comes too late. Both must show a failure
// message and close the sheet, with a single call made.
TEST_F(FerieTest, ServerErrorAndTimeoutAreShownAndTheSheetCloses) {
    struct Caso {
        const char *nome;
        Risposta risposta;
        std::chrono::milliseconds attesa;
        QString messaggio;
    };
    // The second answer is a success due after 541 seconds, one more than the 540-second timeout
    // of the call, so the sheet must report the timeout and not the success.
    const Caso casi[] = {
        {"errore", fallimento(QStringLiteral("internal"), QStringLiteral("Server non disponibile")),
         0ms, QStringLiteral("Richiesta Fallita: Server non disponibile")},
        {"tempo scaduto", successo(QJsonObject{}, 541s), 541s,
         QStringLiteral("Richiesta Fallita: Tempo scaduto")},
    };
    entra(dipendente());
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        m_functions->clearCalls();
        // A local copy gives the responder its own value to capture, independent of the table row.
        const Risposta risposta = caso.risposta;
        rispondi(kFerie, [risposta](const QJsonObject &) { return risposta; });
        apri(new TimeBSheetRichiediFerieV2Widget);
        clicca(QStringLiteral("periodo_scegli_inizio"));
        scegliGiorno(QDate(2026, 1, 20));
        clicca(QStringLiteral("periodo_scegli_fine"));
        scegliGiorno(QDate(2026, 1, 20));
        clicca(QStringLiteral("foglio_invia"));
        // Only the delayed case can still be open here; the immediate error may already have
        // closed its sheet.
        if (caso.attesa > 0ms) {
            EXPECT_TRUE(foglioAperto());
        }
        m_clock.advance(caso.attesa);
        settle();
        EXPECT_EQ(chiamate(kFerie).size(), 1);
        EXPECT_EQ(messaggio(), caso.messaggio);
        EXPECT_FALSE(foglioAperto());
    }
}

} // namespace
} // namespace orv::test

namespace orv::test {
namespace {

// Changes the user's record while the sheet is open: the shown name follows the change, the
// address stays as it was on opening. The sign-in steps are spelled out because the account's id
// is needed to write the record.
TEST_F(FerieTest, ReferentNameFollowsTheRecordButTheEmailIsTakenOnce) {
    const QString uid = account(QStringLiteral("anna@example.com"), dipendente());
    avvia();
    accedi(QStringLiteral("anna@example.com"));
    apri(new TimeBSheetRichiediFerieV2Widget);
    QVariantMap cambiato =
        dipendente({{"superiore", "Nuovo Capo"}, {"superioreEmail", "nuovo@example.com"}});
    // dipendente() supplies no email field, so the signed-in address is added by hand.
    cambiato.insert(QStringLiteral("email"), QStringLiteral("anna@example.com"));
    scrivi(QStringLiteral("users/") + uid, cambiato);
    // The change arrives asynchronously, so this polls for up to five seconds. Waiting for the
    // name first matters: checked too early, the old address would still be there simply because
    // nothing had arrived yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return testo(QStringLiteral("referente_nome")) == QLatin1String("Nuovo Capo"); },
        5000));
    EXPECT_EQ(testo(QStringLiteral("referente_email")), QStringLiteral("capo@example.com"));
}

TEST_F(FerieTest, SheetClosedBeforeTheReplyShowsNothing) {
    rispondi(kFerie, [](const QJsonObject &) { return successo(QJsonObject{}, 10s); });
    entra(dipendente());
    apri(new TimeBSheetRichiediFerieV2Widget);
    giorno(QStringLiteral("periodo_scegli_inizio"), QDate(2026, 1, 20));
    giorno(QStringLiteral("periodo_scegli_fine"), QDate(2026, 1, 20));
    premi(QStringLiteral("foglio_invia"));
    // Closes while the answer is still ten seconds away; advancing the clock afterwards must
    // neither show a message nor cause a second call.
    premi(QStringLiteral("foglio_chiudi"));
    EXPECT_FALSE(foglioAperto());
    m_clock.advance(10s);
    settle();
    EXPECT_EQ(chiamate(kFerie).size(), 1);
    EXPECT_EQ(messaggio(), QString());
}

} // namespace
} // namespace orv::test
