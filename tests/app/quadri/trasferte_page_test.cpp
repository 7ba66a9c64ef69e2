/*
 * Tests the travel approval page, where a decision can carry a role for the employee, and the
 * card's texts. A role ticked on one card becomes the page's choice, shows on the other new cards
 * and unlocks approval. The tests follow it into the arguments of the server call, through the
 * reset after an approval, and across the page being dropped or the company changed. Where an
 * answer has a delay, the test must advance the fixture's clock to let it through, which leaves
 * time to look at the loading overlay first.
 */
#include "tests/app/quadri/quadri_test.h"

#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_trasferte_widget.h"
#include "platform/ui/overlay.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/time_quadri_trasferte_v2_widget.h"

#include <QCheckBox>
#include <QTest>
#include <QVBoxLayout>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

class TrasfertePagina : public QuadriFerieTest {
protected:
    QVariantMap campiTrasferta(const QVariantMap &campi) const {
        const QTimeZone roma("Europe/Rome");
        // All three addresses are the head's, so by default the card is wholly his and shows no
        // address rows. A test for HR has to override the address it relies on.
        QVariantMap f = {{"nome", "Mario"},
                         {"cognome", "Rossi"},
                         {"IDutente", 7},
                         {"inizioTrasferta", QDateTime(QDate(2026, 3, 5), QTime(8, 0), roma)},
                         {"fineTrasferta", QDateTime(QDate(2026, 3, 7), QTime(18, 0), roma)},
                         {"cliente", "Enel"},
                         {"numeroCommessa", "C-12"},
                         {"destinazione", "Milano"},
                         {"motivo", "Collaudo"},
                         {"note", "Treno"},
                         {"statoRichiesta", "zero"},
                         {"approvatoreEmail", kCapo},
                         {"referenteEmail", kCapo},
                         {"quadroEmail", kCapo},
                         {"azienda", "Acme"}};
        return conCampi(f, campi);
    }
    void trasferta(const QString &id, const QVariantMap &campi = {}) {
        scrivi("richiestaTrasferta/" + id, campiTrasferta(campi));
    }
    // Null while the card is not built. Cards can be rebuilt after a change, so the waits below
    // test the pointer before reading the state, and look the box up again each time.
    QCheckBox *box(const QString &nome) const { return trova<QCheckBox>(nome); }
    QString ruoloInviato(int i) const {
        // An absent role and an empty one are different requests to the server, so a missing key
        // is reported as "(nessuno)". The index must be below the number of calls already waited
        // for.
        const QJsonObject args = chiamate("processaApprovazioneTrasferta")[i].args;
        return args.contains("ruolo") ? args.value("ruolo").toString() : QString("(nessuno)");
    }
};

// Walks one page through rejection without a role, choice, switch, clearing, approval and
// re-evaluation, and checks the four calls together at the end. The steps depend on each other:
// the role left by one is the starting point of the next.
TEST_F(TrasfertePagina, ThePageWideRoleUnlocksApprovalAndTravelsWithEachDecision) {
    trasferta("t1");
    trasferta("t2");
    trasferta("t3", {{"azienda", "Beta"}}); // another company: not listed
    // Already approved but with a re-evaluation asked, so it sits in the approved list with its
    // boxes unlocked and brings its own role.
    trasferta(
        "t4",
        {{"statoRichiesta", "positivo"}, {"ruolo", "addetto"}, {"rivalutazioneRichiesta", true}});
    // The delay keeps the answer pending until the clock is advanced, so the loading overlay can
    // be read in between.
    approvazioneRiuscita("processaApprovazioneTrasferta", 100ms);
    auto *pagina = qobject_cast<TimeQuadriTrasferteV2Widget *>(
        apriRotta(kCapo, "timeQuadriTrasferteV2", "orv::TimeQuadriTrasferteV2Widget"));
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t1"));
    EXPECT_FALSE(trova("approvatoreNuovi_t3"));
    EXPECT_FALSE(box("approva_t1")->isEnabled()); // no role yet
    // Rejecting needs no role, unlike approving.
    EXPECT_TRUE(box("rifiuta_t1")->isEnabled());
    EXPECT_TRUE(box("addetto_t1")->isEnabled());
    salvaPng("trasferte_approvatore_nuovi");

    // A rejection before any role sends none.
    clicca("rifiuta_t2");
    ASSERT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    EXPECT_TRUE(testiCaricamento(pagina).contains("Trasferta in Negazione"));
    EXPECT_TRUE(testiCaricamento(pagina).contains("Attendere…"));
    // Lets the pending answer through. Without this the closing message would not come.
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));

    // Ticking a role on one card shows it on every new card and unlocks approval.
    clicca("caposquadra_t1");
    // Waiting on t2 after a tick on t1 shows that the choice belongs to the page and not to the
    // card.
    ASSERT_TRUE(presto([&] { return box("approva_t2") && box("approva_t2")->isEnabled(); }));
    EXPECT_EQ(pagina->modello()->ruoloScelto, QString("caposquadra"));
    EXPECT_TRUE(box("caposquadra_t1")->isChecked());
    EXPECT_TRUE(box("caposquadra_t2")->isChecked());
    clicca("addetto_t1"); // the other role takes its place: never both ticked
    ASSERT_TRUE(presto([&] { return pagina->modello()->ruoloScelto == QString("addetto"); }));
    ASSERT_TRUE(presto([&] { return box("addetto_t2") && box("addetto_t2")->isChecked(); }));
    EXPECT_FALSE(box("caposquadra_t1")->isChecked());
    EXPECT_FALSE(box("caposquadra_t2")->isChecked());
    clicca("addetto_t1"); // unticking clears the role
    ASSERT_TRUE(presto([&] { return box("approva_t1") && !box("approva_t1")->isEnabled(); }));
    settle();
    // Clearing leaves an empty text, not an absent value, so a check for a choice must look at the
    // content too.
    EXPECT_EQ(pagina->modello()->ruoloScelto, QString(""));
    EXPECT_FALSE(box("addetto_t1")->isChecked());
    EXPECT_FALSE(box("caposquadra_t1")->isChecked());
    clicca("caposquadra_t1"); // ticked again
    ASSERT_TRUE(presto([&] { return box("approva_t1") && box("approva_t1")->isEnabled(); }));
    EXPECT_TRUE(box("caposquadra_t1")->isChecked());

    clicca("approva_t1");
    ASSERT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    EXPECT_TRUE(testiCaricamento(pagina).contains("Trasferta in Approvazione"));
    m_clock.advance(100ms);
    // The rejection of t2 was the first call, so the approval makes two.
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTrasferta").size() == 2; }));
    // A successful approval locks approving again: the next one needs a fresh tick.
    ASSERT_TRUE(presto([&] { return box("approva_t2") && !box("approva_t2")->isEnabled(); }));
    EXPECT_EQ(pagina->modello()->ruoloScelto, QString("caposquadra"));

    // After the approval the cards show their own roles again (none here):
    // the role's text stays in the page but is neither shown nor sent.
    EXPECT_EQ(pagina->modello()->ruoloScelto, QString("caposquadra"));
    EXPECT_FALSE(box("caposquadra_t2")->isChecked());
    // The canned answer leaves the document as it was, so t2 is still listed as new and can be
    // decided a second time. This call shows that the leftover text is not sent.
    clicca("rifiuta_t2");
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTrasferta").size() == 3; }));

    // A decided request: role boxes locked; its re-evaluation sends its own role.
    sceglieScheda(1);
    ASSERT_TRUE(attendiScheda("approvatoreApprovati_t4"));
    EXPECT_TRUE(box("addetto_t4")->isChecked());
    EXPECT_FALSE(box("addetto_t4")->isEnabled());
    EXPECT_FALSE(box("caposquadra_t4")->isEnabled());
    // Approving is open because of the re-evaluation, although the role boxes beside it stay
    // locked.
    EXPECT_TRUE(box("approva_t4")->isEnabled());
    clicca("rifiuta_t4");
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTrasferta").size() == 4; }));

    // One line per call, in sending order: document, action, role. The t2 line comes twice, once
    // before any role was ticked and once after the approval had reset the choice. The last takes
    // addetto from t4 itself, not caposquadra, still held by the page.
    const QStringList attese = {"t2 rifiuta (nessuno)", "t1 approva caposquadra",
                                "t2 rifiuta (nessuno)", "t4 rifiuta addetto"};
    for (int i = 0; i < attese.size(); ++i) {
        const QJsonObject args = chiamate("processaApprovazioneTrasferta")[i].args;
        EXPECT_EQ(args.value("trasfertaDocumentId").toString() + " " +
                      args.value("azione").toString() + " " + ruoloInviato(i),
                  attese[i]);
        EXPECT_EQ(args.value("approvatoreEmail"), kCapo);
    }
}

// A new request with a stored role shows it ticked and approves with it at
// once; the page's pick, once made, is what every new card shows and sends.
TEST_F(TrasfertePagina, TheRoleShownIsTheRoleSent) {
    trasferta("t1", {{"ruolo", "addetto"}});
    trasferta("t2");
    approvazioneRiuscita("processaApprovazioneTrasferta", 100ms);
    auto *pagina = qobject_cast<TimeQuadriTrasferteV2Widget *>(
        apriRotta(kCapo, "timeQuadriTrasferteV2", "orv::TimeQuadriTrasferteV2Widget"));
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t1"));
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t2"));
    EXPECT_TRUE(box("addetto_t1")->isChecked());
    EXPECT_FALSE(box("caposquadra_t1")->isChecked());
    EXPECT_TRUE(box("approva_t1")->isEnabled()) << "a role shown is a role chosen";
    // The stored role counts for its own card alone: t2 has none, so it stays locked until the
    // page has a choice.
    EXPECT_FALSE(box("approva_t2")->isEnabled());
    salvaPng("trasferte_ruolo_salvato");

    clicca("approva_t1");
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTrasferta").size() == 1; }));
    EXPECT_EQ(ruoloInviato(0), QString("addetto"));
    settle();

    // The page's pick overrides the stored role on every new card.
    trasferta("t3", {{"ruolo", "addetto"}});
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t3"));
    clicca("caposquadra_t2");
    ASSERT_TRUE(
        presto([&] { return box("caposquadra_t3") && box("caposquadra_t3")->isChecked(); }));
    EXPECT_FALSE(box("addetto_t3")->isChecked());
    clicca("approva_t3");
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTrasferta").size() == 2; }));
    // The call carries the page's choice, caposquadra, and not the addetto stored in t3.
    EXPECT_EQ(ruoloInviato(1), QString("caposquadra"));
}

// The role ticked for new requests survives the page being let go under two
// others: back on top approval works with it at once and sends it.
TEST_F(TrasfertePagina, TheRoleChosenComesBackAfterThePageWasLetGo) {
    trasferta("t1");
    approvazioneRiuscita("processaApprovazioneTrasferta");
    apriRotta(kCapo, "timeQuadriTrasferteV2", "orv::TimeQuadriTrasferteV2Widget");
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t1"));
    clicca("caposquadra_t1");
    // Confirms the choice has taken effect before the page is covered. Otherwise a lost tick and a
    // lost restore would look the same.
    ASSERT_TRUE(presto([&] { return box("approva_t1") && box("approva_t1")->isEnabled(); }));

    // The page is taken from the return value, because the one opened above was let go meanwhile
    // and a pointer to it would be stale.
    auto *pagina = qobject_cast<TimeQuadriTrasferteV2Widget *>(
        copriETorna(QStringLiteral("orv::TimeQuadriTrasferteV2Widget")));
    ASSERT_TRUE(pagina);
    EXPECT_EQ(pagina->modello()->ruoloScelto, QString("caposquadra"));
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_t1"));
    EXPECT_TRUE(box("caposquadra_t1")->isChecked());
    // Checked without a further wait: the restored role must unlock approval as soon as the card
    // is there.
    ASSERT_TRUE(box("approva_t1")->isEnabled());
    clicca("approva_t1");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTrasferta").size() == 1; }));
    EXPECT_EQ(ruoloInviato(0), QString("caposquadra"));
}

// A decision whose list is gone when it answers (another company chosen
// meanwhile) leaves the role choice as it was.
TEST_F(TrasfertePagina, TheRoleChoiceIsResetOnlyWhereTheListIsStillShown) {
    // HR can approve a travel only when addressed as head or manager, so both requests carry HR as
    // manager.
    trasferta("t1", {{"quadroEmail", kHR}});
    trasferta("t9", {{"azienda", "Beta"}, {"quadroEmail", kHR}});
    approvazioneRiuscita("processaApprovazioneTrasferta", 100ms);
    auto *pagina = qobject_cast<TimeQuadriTrasferteV2Widget *>(
        apriRotta(kHR, "timeQuadriTrasferteV2", "orv::TimeQuadriTrasferteV2Widget"));
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QString("Acme"); }));
    ASSERT_TRUE(attendiScheda("hrNuovi_t1"));
    clicca("caposquadra_t1");
    ASSERT_TRUE(presto([&] { return box("approva_t1") && box("approva_t1")->isEnabled(); }));
    clicca("approva_t1");
    // The call is recorded when it is sent, while its answer is still held back by the clock. This
    // is the moment to change the company.
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTrasferta").size() == 1; }));
    pagina->modello()->aziendaScelta = QString("Beta");
    // Setting the model alone does not redraw the page, so the frame is told to refresh and the
    // first company's list goes away.
    pagina->cornice()->aggiorna();
    settle();
    // The answer arrives now, after the list it came from is gone. The order is the point of the
    // test: advancing before the change would take the usual path, which resets the choice.
    m_clock.advance(100ms);
    settle();
    ASSERT_TRUE(attendiScheda("hrNuovi_t9"));
    // On a list still shown, a successful approval turns this off. Here it stays on, so t9 can be
    // approved with the role already ticked.
    EXPECT_TRUE(pagina->modello()->approvaAbilitato);
    EXPECT_EQ(pagina->modello()->ruoloScelto, QString("caposquadra"));
    EXPECT_TRUE(box("caposquadra_t9")->isChecked());
    EXPECT_TRUE(box("approva_t9")->isEnabled());
}

// HR: a travel is mine by its head or manager address; the approver address
// does not count, and the role ticked goes with the approval.
TEST_F(TrasfertePagina, HrCountsTheHeadOrManagerAddressNotTheApprovers) {
    // Head and manager addresses remain the head's, so HR is named as approver and nothing else.
    trasferta("t1", {{"approvatoreEmail", kHR}});
    trasferta("t2", {{"quadroEmail", kHR}});
    approvazioneRiuscita("processaApprovazioneTrasferta");
    auto *pagina = qobject_cast<TimeQuadriTrasferteV2Widget *>(
        apriRotta(kHR, "timeQuadriTrasferteV2", "orv::TimeQuadriTrasferteV2Widget"));
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(presto([&] { return pagina->modello()->aziendaScelta == QString("Acme"); }));
    ASSERT_TRUE(attendiScheda("hrNuovi_t1"));
    ASSERT_TRUE(attendiScheda("hrNuovi_t2"));
    EXPECT_TRUE(trova("hrNuovi_t1")->graphicsEffect());
    clicca("caposquadra_t2");
    ASSERT_TRUE(presto([&] { return box("approva_t2") && box("approva_t2")->isEnabled(); }));
    // Read after t2 has unlocked, so the role is known to be set. What still locks t1 is its
    // address, not a missing role.
    EXPECT_FALSE(box("approva_t1")->isEnabled()); // addressed to me only as approver
    EXPECT_FALSE(trova("hrNuovi_t2")->graphicsEffect());
    salvaPng("trasferte_hr_indirizzo");
    clicca("approva_t2");
    ASSERT_TRUE(presto([&] { return chiamate("processaApprovazioneTrasferta").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazioneTrasferta")[0].args.value("ruolo"), "caposquadra");
    // The call names the signed-in HR user as approver, although the request itself stores the
    // head's address there.
    EXPECT_EQ(chiamate("processaApprovazioneTrasferta")[0].args.value("approvatoreEmail"), kHR);
}

TEST_F(TrasfertePagina, CardRowsAndFallbacks) {
    avvia();
    accedi(kCapo);
    struct Caso {
        const char *nome;
        QVariantMap campi;
        QStringList righe;
    };
    // The rows that do not change between the first two cases. The user row goes before them, as
    // the order is compared too.
    const QStringList comuni = {"INIZIO: 5/3/2026", "FINE: 7/3/2026",       "CLIENTE: Enel",
                                "N.COMMESSA: C-12", "DESTINAZIONE: Milano", "MOTIVO: Collaudo",
                                "NOTE: Treno"};
    // The name is built from the parts that are not blank, so a single space leaves "Rossi"
    // without a leading gap. With both missing it reads "nome cognome". Empty addresses are not
    // the user's, so both rows appear with "-", and a re-evaluation without a reason adds its row
    // with "-".
    const QList<Caso> casi = {
        {"all mine", {}, QStringList{"UTENTE: Mario Rossi"} + comuni},
        {"only a surname", {{"nome", " "}}, QStringList{"UTENTE: Rossi"} + comuni},
        {"empty texts, someone else's",
         {{"nome", QVariant()},
          {"cognome", QVariant()},
          {"cliente", ""},
          {"numeroCommessa", QVariant()},
          {"destinazione", QVariant()},
          {"motivo", QVariant()},
          {"note", QVariant()},
          {"quadroEmail", ""},
          {"referenteEmail", QVariant()},
          {"rivalutazioneRichiesta", true}},
         {"UTENTE: nome cognome", "INIZIO: 5/3/2026", "FINE: 7/3/2026", "CLIENTE: txt",
          "N.COMMESSA: txt", "DESTINAZIONE: txt", "MOTIVO: txt", "NOTE: txt", "QUADRO: -",
          "RESP.: -", "RIVALUTAZIONE: -"}},
    };
    auto *contenitore = new QWidget(m_app->window());
    contenitore->setGeometry(300, 60, 600, 420);
    auto *l = new QVBoxLayout(contenitore);
    // A single do-nothing action fits every callback of the card, since the test reads the rows
    // and clicks nothing.
    const auto nulla = [] { return []() -> QCoro::Task<void> { co_return; }(); };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const RichiestaTrasfertaRecord r(db::DocumentReference("richiestaTrasferta/x"),
                                         campiTrasferta(c.campi));
        auto *s = new TimeQuadroTrasferteWidget(r, nulla, nulla, nulla, nulla, std::nullopt, nulla,
                                                nulla, true, contenitore);
        l->addWidget(s);
        // The rows can be read before the container is shown, so showing and settling are kept for
        // the case that is pictured.
        EXPECT_EQ(s->righe(), c.righe);
        if (QString(c.nome).startsWith("empty")) {
            contenitore->show();
            settle();
            salvaPng(contenitore, "trasferte_scheda_vuota");
        }
        // Deleting the card also removes it from the layout, so the picture of the last case holds
        // one card.
        delete s;
    }
}

} // namespace
} // namespace orv::test
