/*
 * Drives the HR leave sheet through its own buttons and checks what it shows, what it sends to
 * inserimentoDirettoHR and which message is left afterwards. The fixture gives that function a
 * successful default answer and signs in an HR member before each test. A test then stores a day,
 * opens the sheet on it, picks start and end in the calendar and confirms. The start step has to
 * come first, because the end button is disabled until the start picker has been opened once.
 * Calls are recorded, so the arguments can be read back after the sheet has closed.
 */
#include "componenti_a/componenti/componenti_time/time_b_sheet_ferie_h_r_widget.h"
#include "tests/app/fogli_hr/fogli_hr_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

namespace orv::test {
namespace {

class FerieHRTest : public FogliHRTest {
protected:
    void SetUp() override {
        FogliHRTest::SetUp();
        // The default answer for every test here; a test that needs a refusal registers its own
        // under the same name, which takes the place of this one.
        rispondi(QStringLiteral("inserimentoDirettoHR"), [](const QJsonObject &) {
            return successo(QJsonObject{{"esito", "ok"}, {"richiestaDocumentId", "f1"}});
        });
        entraComeHR();
    }
    // A button that cannot be found counts as disabled, so a true result proves that it exists as
    // well.
    bool abilitato(const QString &nome) const {
        auto *b = trova<QAbstractButton>(nome);
        return b && b->isEnabled();
    }
    // The day is written to the database and read back before the sheet gets it. Without `campi`
    // it is employee 7, Mario Rossi, on 4 March 2025 at Acme.
    void apriFerie(QVariantMap campi = {}) {
        apri(new TimeBSheetFerieHRWidget(giorno(std::move(campi))));
    }
    // The click opens the date picker and scegliData then chooses in it, so the button must be
    // enabled at that point.
    void scegli(const QString &bottone, const QDate &giorno) {
        clicca(bottone);
        scegliData(giorno);
    }
};

TEST_F(FerieHRTest, TheStepRuleAndTheLeaveSent) {
    apriFerie();
    EXPECT_EQ(testo(QStringLiteral("ferie_titolo")), QStringLiteral("Ferie HR — Mario Rossi"));
    // The day's own date, 4 March, is not offered as a default: start, end and duration all read
    // 00:00 until something is picked.
    EXPECT_EQ(testo(QStringLiteral("data_inizio")), QStringLiteral("00:00"));
    EXPECT_EQ(testo(QStringLiteral("data_fine")), QStringLiteral("00:00"));
    EXPECT_EQ(testo(QStringLiteral("durata")), QStringLiteral("00:00"));
    EXPECT_TRUE(abilitato("scegli_inizio"));
    EXPECT_FALSE(abilitato("scegli_fine"));
    EXPECT_FALSE(abilitato("conferma_ferie"));

    // A cancelled first start picker still opens the way to the end.
    clicca(QStringLiteral("scegli_inizio"));
    annullaScelta();
    EXPECT_EQ(testo(QStringLiteral("data_inizio")), QStringLiteral("00:00"));
    EXPECT_TRUE(abilitato("scegli_fine"));
    EXPECT_FALSE(abilitato("conferma_ferie"));

    scegli(QStringLiteral("scegli_inizio"), QDate(2025, 3, 4));
    EXPECT_EQ(testo(QStringLiteral("data_inizio")), QStringLiteral("4/3/2025"));
    // Clicked directly rather than through scegli, so that the calendar can be examined while it
    // is still open.
    clicca(QStringLiteral("scegli_fine"));
    // The end picker opens on the start and goes no earlier.
    auto *calendario = trova<QCalendarWidget>(QStringLiteral("date_picker_calendar"));
    ASSERT_TRUE(calendario);
    EXPECT_EQ(calendario->selectedDate(), QDate(2025, 3, 4));
    EXPECT_EQ(calendario->minimumDate(), QDate(2025, 3, 4));
    scegliData(QDate(2025, 3, 6));
    // Both ends count: 4, 5 and 6 March make 3 days.
    EXPECT_EQ(testo(QStringLiteral("durata")), QStringLiteral("3 giorni"));
    // Once an end is set the start is locked, while the end itself can still be picked again, as
    // the next test does.
    EXPECT_FALSE(abilitato("scegli_inizio"));
    EXPECT_TRUE(abilitato("conferma_ferie"));
    // Three blanks are sent exactly as typed: this sheet does not trim the note, and blanks alone
    // still count as a note.
    digita(QStringLiteral("campo_note"), QStringLiteral("   "));
    salvaPng(QStringLiteral("foglio_ferie_hr"));
    clicca(QStringLiteral("conferma_ferie"));
    ASSERT_TRUE(attendiChiusura());
    const auto c = chiamate(QStringLiteral("inserimentoDirettoHR"));
    ASSERT_EQ(c.size(), 1);
    // The whole object is compared, so an extra or missing key fails too. Dates travel as midnight
    // without a zone offset.
    EXPECT_EQ(c.first().args, (QJsonObject{{"tipo", "ferie"},
                                           {"idUtente", 7},
                                           {"azienda", "Acme"},
                                           {"dataInizio", "2025-03-04T00:00:00.000"},
                                           {"dataFine", "2025-03-06T00:00:00.000"},
                                           {"oraria", false},
                                           {"note", "   "}}));
    EXPECT_EQ(messaggio(), QStringLiteral("Ferie registrate per Mario Rossi"));
}

// Enter in the note confirms once the leave is complete, and before that
// sends nothing.
TEST_F(FerieHRTest, ACancelledEndPickerMakesTheEndTheStart) {
    apriFerie();
    auto *note = trova<QLineEdit>(QStringLiteral("campo_note"));
    ASSERT_TRUE(note);
    // The note has the focus on opening, so Enter reaches it without a click.
    EXPECT_EQ(QApplication::focusWidget(), note);
    QTest::keyClick(note, Qt::Key_Return);
    // Pending events are run first, so a call wrongly started by Enter would already be recorded
    // when the list is checked.
    settle();
    EXPECT_TRUE(chiamate("inserimentoDirettoHR").isEmpty());
    EXPECT_TRUE(trova(QStringLiteral("conferma_ferie")));
    scegli(QStringLiteral("scegli_inizio"), QDate(2025, 3, 4));
    scegli(QStringLiteral("scegli_fine"), QDate(2025, 3, 9));
    // The end was 9 March, which made 6 days. Cancelling the reopened picker does not keep it: the
    // end falls back to the start, 4 March, and the duration to 1.
    clicca(QStringLiteral("scegli_fine"));
    annullaScelta();
    EXPECT_EQ(testo(QStringLiteral("data_fine")), QStringLiteral("4/3/2025"));
    EXPECT_EQ(testo(QStringLiteral("durata")), QStringLiteral("1 giorni"));
    note = trova<QLineEdit>(QStringLiteral("campo_note"));
    note->setFocus();
    QTest::keyClick(note, Qt::Key_Return);
    ASSERT_TRUE(attendiChiusura());
    // A note left empty is not sent as an empty text; its key is left out.
    EXPECT_FALSE(chiamate("inserimentoDirettoHR").first().args.contains("note"));
}

TEST_F(FerieHRTest, FailuresAreShownAfterClosingAndNumberZeroSendsNothing) {
    // The call itself succeeds here and the refusal is in the body, so the sheet has to look at
    // `success` and `motivo`.
    rispondi(QStringLiteral("inserimentoDirettoHR"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", false}, {"motivo", "Ferie già presenti"}});
    });
    // `chiude` says whether confirming closes the sheet and `chiamate` how many calls must have
    // gone out. A missing company is refused without a call but closes the sheet just as a server
    // refusal does, while number 0 keeps it open.
    struct Caso {
        const char *nome;
        QVariantMap giorno;
        QString messaggio;
        bool chiude;
        int chiamate;
    } casi[] = {
        {"refused by the server",
         {},
         QStringLiteral("Inserimento fallito: Ferie già presenti"),
         true,
         1},
        {"a day without company",
         {{"azienda", ""}},
         QStringLiteral("Inserimento fallito: Parametri obbligatori mancanti: tipo, idUtente, "
                        "azienda, dataInizio, dataFine"),
         true,
         0},
        {"employee number 0",
         {{"IdUtente", 0}},
         QStringLiteral("Errore: dipendente senza numero"),
         false,
         0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The cases share one running program, so the calls of the case before must go or the
        // count would add up.
        m_functions->clearCalls();
        apriFerie(c.giorno);
        scegli(QStringLiteral("scegli_inizio"), QDate(2025, 3, 4));
        scegli(QStringLiteral("scegli_fine"), QDate(2025, 3, 4));
        clicca(QStringLiteral("conferma_ferie"));
        EXPECT_EQ(chiuso(), c.chiude);
        EXPECT_EQ(messaggio(), c.messaggio);
        EXPECT_EQ(chiamate(QStringLiteral("inserimentoDirettoHR")).size(), c.chiamate);
        // A sheet that stayed open is closed by hand, so that the next case starts from the bare
        // page.
        if (!c.chiude) {
            clicca(QStringLiteral("chiudi"));
            ASSERT_TRUE(attendiChiusura());
        }
    }
}

} // namespace
} // namespace orv::test
