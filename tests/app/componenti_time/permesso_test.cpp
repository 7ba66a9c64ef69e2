/*
 * Drives the permit sheet from picking a start and an end to the call it sends, with most cases
 * aimed at the length shown, which is net of a lunch break. Two fixture tests cover the full call
 * and repeated presses of the send button. The remaining cases are rows built by permesso() and
 * run by the shared CasiFoglio suite; each gives changes to the user, a lists document, steps on
 * the sheet and the expected outcome. Dates are tied to a test clock that starts on 15 January
 * 2026.
 */
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "componenti_a/componenti/componenti_time/time_b_sheet_richiedi_permesso_v2_widget.h"
#include "platform/core/clock.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tests/app/componenti_time/fogli_test.h"

#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kPermesso = QStringLiteral("processaRichiestaPermesso");
const QString kInizio = QStringLiteral("periodo_scegli_inizio");
const QString kFine = QStringLiteral("periodo_scegli_fine");
const QString kDurata = QStringLiteral("periodo_durata");
// The text names the whole set of required parameters, not the one that is absent: a request
// without a start and one without an employee number both expect it.
const QString kMancanti = QStringLiteral("Richiesta Fallita: Parametri obbligatori mancanti: "
                                         "idUtente, email, azienda, inizioPermesso, finePermesso, "
                                         "referenteEmail");
const QDate k16(2026, 1, 16);

// A break is stored as full date-times, but its time of day is what counts: one dated 1 January is
// taken off a permit on 16 January.
QDateTime orario(int ore, int minuti) {
    return QDateTime(QDate(2026, 1, 1), QTime(ore, minuti), core::romeTimeZone());
}

// The company's lunch break from 12:30 to 13:30.
const QVariantMap kPausaAcme{{"azienda", "Acme"},
                             {"pausaPranzo", true},
                             {"inizioPausaP", orario(12, 30)},
                             {"finePausaP", orario(13, 30)}};

class PermessoTest : public FogliRichiestaTest {};

TEST_F(PermessoTest, MorningPermitNetOfTheCompanyLunchBreak) {
    rispondi(kPermesso, [](const QJsonObject &) { return successo(QJsonObject{}); });
    scrivi(QStringLiteral("liste/acme"), kPausaAcme);
    entra(dipendente());
    apri(new TimeBSheetRichiediPermessoV2Widget);
    settle();
    // The end stays locked until a start exists, because its picker asks for a time alone and
    // takes the day from the start.
    EXPECT_FALSE(attivo(kFine));

    premi(kInizio);
    // A permit cannot begin before today, unlike a clock-in or a journey, whose calendars go back
    // to 1900.
    EXPECT_EQ(calendario()->minimumDate(), QDate(2026, 1, 15));
    scegliGiorno(k16);
    scegliOra(QTime(9, 0));
    EXPECT_EQ(testo(QStringLiteral("periodo_inizio")), QStringLiteral("16/1 9:00"));
    ora(kFine, QTime(13, 0));
    EXPECT_EQ(testo(QStringLiteral("periodo_fine")), QStringLiteral("13:00"));
    // From 9:00 to 13:00 is 4 hours; the break from 12:30 covers the last 30 minutes, which leaves
    // 3 hours and 30 minutes.
    EXPECT_EQ(testo(kDurata), QStringLiteral("3 ore e 30 minuti"));
    // Once an end is set the start is locked.
    EXPECT_FALSE(attivo(kInizio));
    compila(QStringLiteral("foglio_note"), QStringLiteral("visita medica"));
    salvaPng(QStringLiteral("foglio_permesso"));

    premi(QStringLiteral("foglio_invia"));
    const Chiamata c = unicaChiamata(kPermesso);
    // Comparing the whole object makes an extra argument fail as well as an absent one. The times
    // sent are the gross ones; the net length is not part of the call. The name is joined and
    // trimmed here.
    EXPECT_EQ(c.args, (QJsonObject{{"idUtente", "57"},
                                   {"email", "anna@example.com"},
                                   {"azienda", "Acme"},
                                   {"inizioPermesso", "2026-01-16 09:00:00.000"},
                                   {"finePermesso", "2026-01-16 13:00:00.000"},
                                   {"referenteEmail", "capo@example.com"},
                                   {"nomeUtente", "Anna Rossi"},
                                   {"motivo", "visita medica"}}));
    EXPECT_EQ(c.timeout, 540s);
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta Completata"));
    EXPECT_FALSE(foglioAperto());
}

// The send button is busy from the press to the answer, also when the sheet
// builds it again meanwhile (its values change): more presses send nothing.
TEST_F(PermessoTest, DoublePressSendsOnce) {
    // The 5 second delay runs on the test clock, so the call stays pending until m_clock is
    // advanced below.
    rispondi(kPermesso, [](const QJsonObject &) { return successo(QJsonObject{}, 5s); });
    entra(dipendente());
    apri(new TimeBSheetRichiediPermessoV2Widget);
    settle();
    momento(kInizio, k16, QTime(9, 0));
    ora(kFine, QTime(13, 0));
    auto *invia = trova<FFButtonWidget>(QStringLiteral("foglio_invia"));
    ASSERT_TRUE(invia);
    // Both clicks go to the same button with no settle() between them, so the second arrives
    // before the sheet has had a chance to redraw.
    QTest::mouseClick(invia, Qt::LeftButton);
    QTest::mouseClick(invia, Qt::LeftButton);
    settle();
    invia = trova<FFButtonWidget>(QStringLiteral("foglio_invia"));
    ASSERT_TRUE(invia);
    EXPECT_TRUE(invia->isBusy());
    auto *contenitore = qobject_cast<BottoneFoglio *>(invia->parentWidget());
    ASSERT_TRUE(contenitore);
    // Switching the container off and on makes it build its button again. The old pointer must not
    // be used after that, so the button is looked up by name once more.
    contenitore->setAttivo(false);
    contenitore->setAttivo(true);
    settle();
    auto *ricostruito = trova<FFButtonWidget>(QStringLiteral("foglio_invia"));
    ASSERT_TRUE(ricostruito);
    EXPECT_TRUE(ricostruito->isBusy());
    premi(QStringLiteral("foglio_invia"));
    settle();
    EXPECT_EQ(chiamate(kPermesso).size(), 1);
    m_clock.advance(5s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !foglioAperto(); }, 5000));
    // Counted again after the answer, to catch a press that was held back and sent late.
    EXPECT_EQ(chiamate(kPermesso).size(), 1);
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta Completata"));
}

// Makes one row for the shared suite. The expected arguments list just what the case is about, and
// the lists document is set afterwards because the initialiser stops before that field.
CasoFoglio permesso(const char *nome, QVariantMap modifiche, QVariantMap liste,
                    std::function<void(FogliRichiestaTest &)> passi, QJsonObject inviati,
                    QString messaggio = QStringLiteral("Richiesta Completata")) {
    CasoFoglio caso{nome,
                    [] { return new TimeBSheetRichiediPermessoV2Widget; },
                    kPermesso,
                    std::move(modifiche),
                    std::move(passi),
                    std::move(inviati),
                    {},
                    std::move(messaggio)};
    caso.liste = std::move(liste);
    return caso;
}

// A permit on 16 January from `da` to `a`, whose length must read `durata`.
std::function<void(FogliRichiestaTest &)> daA(QTime da, QTime a, QString durata,
                                              QDate giorno = k16) {
    // Captures by value: the steps run when the case is executed, long after the arguments of
    // daA() are gone.
    return [=](FogliRichiestaTest &t) {
        settle();
        t.momento(kInizio, giorno, da);
        t.ora(kFine, a);
        EXPECT_EQ(t.testo(kDurata), durata);
    };
}

// Builds three states of a personal break: no value switches it off, a pair of invalid times
// switches it on without hours, and a valid pair gives its hours.
QVariantMap personale(std::optional<std::pair<QDateTime, QDateTime>> orari) {
    QVariantMap m{{"orarioPersonalizzato", true}, {"pausaPranzo", orari.has_value()}};
    if (orari && orari->first.isValid()) {
        m.insert("inizioPausaP", orari->first);
        m.insert("finePausaP", orari->second);
    }
    return m;
}

// Breaks: 12:45 to 13:15 lies inside the company's, so 0 minutes remain and the request is still
// sent. A personal break switched off leaves all 9 hours from 8:00 to 17:00; one without hours
// borrows the company's and leaves 8. Clock changes: 1:00 to 4:00 is 2 hours on 29 March, when
// 2:00 to 3:00 does not exist, and 4 on 25 October, when that hour comes twice.
INSTANTIATE_TEST_SUITE_P(
    Permesso, CasiFoglio,
    ::testing::Values(
        permesso("DentroLaPausaDuraZero", {}, kPausaAcme,
                 daA(QTime(12, 45), QTime(13, 15), "0 ore e 0 minuti"),
                 {{"finePermesso", "2026-01-16 13:15:00.000"}}),
        permesso("SenzaListeNienteDaTogliere", {}, {},
                 daA(QTime(8, 0), QTime(18, 0), "10 ore e 0 minuti"),
                 {{"inizioPermesso", "2026-01-16 08:00:00.000"}}),
        permesso("PausaPersonaleSpenta", personale(std::nullopt), kPausaAcme,
                 daA(QTime(8, 0), QTime(17, 0), "9 ore e 0 minuti"),
                 {{"inizioPermesso", "2026-01-16 08:00:00.000"}}),
        permesso("PausaPersonaleSenzaOrariPrendeQuelliAziendali",
                 personale(std::pair{QDateTime(), QDateTime()}), kPausaAcme,
                 daA(QTime(8, 0), QTime(17, 0), "8 ore e 0 minuti"),
                 {{"inizioPermesso", "2026-01-16 08:00:00.000"}}),
        permesso("PausaPersonaleConOrari", personale(std::pair{orario(13, 0), orario(14, 0)}),
                 kPausaAcme, daA(QTime(12, 0), QTime(14, 0), "1 ore e 0 minuti"),
                 {{"inizioPermesso", "2026-01-16 12:00:00.000"}}),
        permesso("CambioOraLegale", {}, {},
                 daA(QTime(1, 0), QTime(4, 0), "2 ore e 0 minuti", QDate(2026, 3, 29)),
                 {{"inizioPermesso", "2026-03-29 01:00:00.000"},
                  {"finePermesso", "2026-03-29 04:00:00.000"}}),
        permesso("RitornoOraSolare", {}, {},
                 daA(QTime(1, 0), QTime(4, 0), "4 ore e 0 minuti", QDate(2026, 10, 25)),
                 {{"inizioPermesso", "2026-10-25 01:00:00.000"},
                  {"finePermesso", "2026-10-25 04:00:00.000"}}),
        [] {
            // The lambda runs on the spot so that resta, which permesso() does not take, can be
            // set on the row. The negative length is shown as it is, and sending is refused.
            CasoFoglio caso =
                permesso("FinePrimaDellInizioRifiutata", {}, {},
                         daA(QTime(10, 0), QTime(9, 0), "-1 ore e 0 minuti"), {}, kFineDopoInizio);
            caso.resta = true;
            return caso;
        }(),
        permesso("FineRiannullataUgualeAllInizio", {}, {},
                 [](FogliRichiestaTest &t) {
                     daA(QTime(10, 0), QTime(11, 0), "1 ore e 0 minuti")(t);
                     // Cancelling the time of an end already set puts it back on the start, 10:00.
                     // A length of zero is still accepted and sent.
                     t.soloOraAnnullata(kFine);
                     EXPECT_EQ(t.testo(kDurata), QStringLiteral("0 ore e 0 minuti"));
                 },
                 {{"inizioPermesso", "2026-01-16 10:00:00.000"},
                  {"finePermesso", "2026-01-16 10:00:00.000"}}),
        permesso(
            "OraInizioAnnullataSenzaInizio", {}, {},
            [](FogliRichiestaTest &t) {
                // With no earlier start, choosing a day but cancelling the time leaves no start at
                // all, so the request is refused.
                t.oraAnnullata(kInizio, k16);
                EXPECT_EQ(t.testo(QStringLiteral("periodo_inizio")), QStringLiteral("00:00"));
                // Without a start the end falls on today.
                t.ora(kFine, QTime(11, 0));
            },
            {}, kMancanti),
        permesso("SenzaNumero", {{"numeroID", 0}}, {},
                 daA(QTime(10, 0), QTime(11, 0), "1 ore e 0 minuti"), {}, kMancanti)),
    nomeCaso);

} // namespace
} // namespace orv::test
