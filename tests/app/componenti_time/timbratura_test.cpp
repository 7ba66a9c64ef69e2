/*
 * Drives the sheet that asks for a forgotten clock-in: one date-time, an optional note and the
 * referent it goes to. The first test follows a complete request, including the Enter key and the
 * limit of the note field, and the last covers an address too long to show. In between, rows built
 * by timbratura() run through the shared CasiFoglio suite and cover cancelled pickers, absent user
 * data and the change to summer time.
 */
#include "componenti_a/componenti/componenti_time/time_b_s_richiedi_timbratura_v2_widget.h"
#include "tests/app/componenti_time/fogli_test.h"

#include <QLineEdit>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kTimbratura = QStringLiteral("processaRichiestaTimbratura");
const QString kScegli = QStringLiteral("timbratura_scegli");
const QString kMancanti = QStringLiteral("Richiesta Fallita: Parametri obbligatori mancanti: "
                                         "idUtente, email, azienda, orarioTimbratura, "
                                         "referenteEmail");

class TimbraturaTest : public FogliRichiestaTest {};

TEST_F(TimbraturaTest, PickedClockInSentWithNoteAndNames) {
    rispondi(kTimbratura, [](const QJsonObject &) { return successo(QJsonObject{}); });
    entra(dipendente());
    apri(new TimeBSRichiediTimbraturaV2Widget);
    // Here 00:00 means that no time has been chosen, not midnight, which is why sending is still
    // locked.
    EXPECT_EQ(testo(QStringLiteral("timbratura_orario")), QStringLiteral("00:00"));
    EXPECT_FALSE(attivo(QStringLiteral("foglio_invia")));
    EXPECT_EQ(testo(QStringLiteral("referente_nome")), QStringLiteral("Carla Capo"));
    // Enter in a field presses the send button only once it may be pressed.
    const auto invio = [this] {
        // ASSERT_TRUE returns from this lambda alone, so if the field were absent the test would
        // carry on after the failure.
        auto *note = trova<QLineEdit>(QStringLiteral("foglio_note"));
        ASSERT_TRUE(note);
        QTest::keyClick(note, Qt::Key_Return);
    };
    invio();
    // Nothing should happen, so there is no condition to wait for; the pause gives a wrongly sent
    // call time to appear.
    QTest::qWait(50);
    EXPECT_TRUE(chiamate(kTimbratura).isEmpty());

    premi(kScegli);
    // Past days can be picked, and the calendar opens on the test clock's today.
    EXPECT_EQ(calendario()->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(calendario()->selectedDate(), QDate(2026, 1, 15));
    // This first picker was opened just to read its limits. It is closed before momento() opens
    // its own from the button.
    premi(QStringLiteral("date_picker_cancel"));
    momento(kScegli, QDate(2026, 1, 14), QTime(8, 5));
    EXPECT_EQ(testo(QStringLiteral("timbratura_orario")), QStringLiteral("14/1 8:05"));
    compila(QStringLiteral("foglio_note"), QString(50, QLatin1Char('n')));
    // The field cuts the text at 42 characters, so 8 of the 50 are dropped.
    EXPECT_EQ(testo(QStringLiteral("foglio_note")).size(), 42);
    compila(QStringLiteral("foglio_note"), QStringLiteral("badge dimenticato"));
    salvaPng(QStringLiteral("foglio_timbratura"));

    invio();
    // Enter is sent as a bare key event, so the test itself waits for the sheet to close before it
    // looks at the call.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !foglioAperto(); }, 3000));
    const Chiamata c = unicaChiamata(kTimbratura);
    // First name and surname travel separately and as stored: the spaces around Anna are kept,
    // while the permit sheet sends a trimmed full name.
    EXPECT_EQ(c.args, (QJsonObject{{"idUtente", "57"},
                                   {"email", "anna@example.com"},
                                   {"azienda", "Acme"},
                                   {"orarioTimbratura", "2026-01-14 08:05:00.000"},
                                   {"referenteEmail", "capo@example.com"},
                                   {"nome", " Anna "},
                                   {"cognome", "Rossi"},
                                   {"note", "badge dimenticato"}}));
    EXPECT_EQ(c.timeout, 540s);
    EXPECT_EQ(messaggio(), QStringLiteral("Richiesta Completata"));
    EXPECT_FALSE(foglioAperto());
}

// Makes one row for the shared suite. Beyond the expected arguments it takes assenti, the names
// that must not appear in the call.
CasoFoglio timbratura(const char *nome, QVariantMap modifiche,
                      std::function<void(FogliRichiestaTest &)> passi, QJsonObject inviati,
                      QStringList assenti, QString messaggio) {
    return {nome,
            [] { return new TimeBSRichiediTimbraturaV2Widget; },
            kTimbratura,
            std::move(modifiche),
            std::move(passi),
            std::move(inviati),
            std::move(assenti),
            std::move(messaggio)};
}

void unOrario(FogliRichiestaTest &t) {
    t.momento(kScegli, QDate(2026, 1, 14), QTime(17, 45));
}

// An employee number of zero and a null company are both refused with the same text. Null names
// and an empty note do not stop the request; they are left out of the call rather than sent empty.
// On 29 March 3:15 is just after the jump from 2:00 to 3:00 and must arrive unshifted.
INSTANTIATE_TEST_SUITE_P(
    Timbratura, CasiFoglio,
    ::testing::Values(
        timbratura(
            "PrimaSceltaAnnullata", {},
            [](FogliRichiestaTest &t) {
                // With nothing chosen before, cancelling keeps the time unset, and sending then
                // fails on the required parameters.
                t.giornoAnnullato(kScegli);
                EXPECT_EQ(t.testo(QStringLiteral("timbratura_orario")), QStringLiteral("00:00"));
            },
            {}, {}, kMancanti),
        timbratura(
            "OraAnnullataDiventaAdesso", {},
            [](FogliRichiestaTest &t) {
                unOrario(t);
                // The clock is moved before the cancelled pick, which reads it. The result is 15
                // January 12:34:56.789, neither the earlier 14 January nor the 10 January just
                // clicked; the label drops the seconds.
                t.adesso(QDate(2026, 1, 15), QTime(12, 34, 56, 789));
                t.oraAnnullata(kScegli, QDate(2026, 1, 10));
                EXPECT_EQ(t.testo(QStringLiteral("timbratura_orario")),
                          QStringLiteral("15/1 12:34"));
            },
            {{"orarioTimbratura", "2026-01-15 12:34:56.789"}}, {}, "Richiesta Completata"),
        timbratura("SenzaNumero", {{"numeroID", 0}}, unOrario, {}, {}, kMancanti),
        timbratura("SenzaAzienda", {{"azienda", QVariant()}}, unOrario, {}, {}, kMancanti),
        timbratura("Grado2VaAlQuadro", {{"grado", 2}}, unOrario,
                   {{"referenteEmail", "quadro@example.com"}}, {}, "Richiesta Completata"),
        timbratura("SenzaNomiNeNota", {{"name", QVariant()}, {"surname", QVariant()}}, unOrario,
                   {{"orarioTimbratura", "2026-01-14 17:45:00.000"}}, {"nome", "cognome", "note"},
                   "Richiesta Completata"),
        timbratura(
            "CambioOraLegale", {},
            [](FogliRichiestaTest &t) { t.momento(kScegli, QDate(2026, 3, 29), QTime(3, 15)); },
            {{"orarioTimbratura", "2026-03-29 03:15:00.000"}}, {}, "Richiesta Completata")),
    nomeCaso);

// A referent's address too long for its field shows its start, the end
// elided; the whole address is what is sent.
TEST_F(TimbraturaTest, ALongReferentAddressIsElidedAtTheEndAndSentWhole) {
    const QString lunga =
        QStringLiteral("a.verdi@uffici-amministrativi.esempio-molto-lungo.example.com");
    rispondi(kTimbratura, [](const QJsonObject &) { return successo(QJsonObject{}); });
    entra(dipendente({{QStringLiteral("superioreEmail"), lunga}}));
    apri(new TimeBSRichiediTimbraturaV2Widget);
    const QString mostrata = testo(QStringLiteral("referente_email"));
    EXPECT_TRUE(mostrata.startsWith(QStringLiteral("a.verdi@"))) << mostrata.toStdString();
    EXPECT_TRUE(mostrata.endsWith(QChar(0x2026))) << mostrata.toStdString();
    // The tooltip holds the full address, so the user can still read what the field cuts off.
    EXPECT_EQ(trova(QStringLiteral("referente_email"))->toolTip(), lunga);
    salvaPng(QStringLiteral("foglio_timbratura_referente_lungo"));
    momento(kScegli, QDate(2026, 1, 14), QTime(8, 5));
    premi(QStringLiteral("foglio_invia"));
    EXPECT_EQ(unicaChiamata(kTimbratura).args.value(QStringLiteral("referenteEmail")), lunga);
}

} // namespace
} // namespace orv::test
