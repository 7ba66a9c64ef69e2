/*
 * Drives the leave page and its company selector through their widgets, signed in as head,
 * manager, HR and administrator, and checks what reaches the database, the server function and the
 * mails. A test seeds requests and accounts, opens the page for one account, waits for a card,
 * clicks its box and then reads back documents, recorded calls and messages. First-level decisions
 * are written by the page itself in a batch, while level-two decisions go through
 * `processaApprovazioneFerie`. Results arrive through the event loop, so a test polls for the
 * outcome before plain checks look at the rest. Delayed answers run on `m_clock` and stay open
 * until the test advances it, which lets a test look at the moment in between.
 */
#include "tests/app/quadri/quadri_test.h"

#include "componenti_a/componenti/bs/b_slista_dipendenti_v/b_slista_dipendenti_v_widget.h"
#include "componenti_a/componenti/componenti_time/quadri_time/dropdown_aziende_pending.h"
#include "components/navigazione/menu_bottom.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/time_quadri_ferie_v2_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// Adds to the shared fixture the two-company set-up that several tests here start from; requests,
// page opening and clicks come from the base class.
class FeriePagina : public QuadriFerieTest {
protected:
    // HR's account linked both ways to an account of the company Beta.
    void collegaBeta() {
        // One half of the link: the Beta account names HR. The other half below reads HR's record,
        // adds one field and writes the whole map back, so the fields it already had are passed
        // along. `m_uid` must already know kHR at this point.
        account("io@beta.it",
                {{"azienda", "Beta"}, {"accountCollegati", QStringList{kHR}}, {"onOff", true}});
        QVariantMap hr = leggi("users/" + m_uid.value(kHR));
        hr.insert("accountCollegati", QStringList{"io@beta.it"});
        scrivi("users/" + m_uid.value(kHR), hr);
    }
};

// Runs the event loop until `cond` holds or five seconds pass, and returns false on a timeout, so
// callers wrap it in an ASSERT. The condition is evaluated many times and should only read state.
bool scritto(const std::function<bool()> &cond) {
    return QTest::qWaitFor(cond, 5000);
}

TEST_F(FeriePagina, HeadApprovesAtFirstLevelInOneBatchThenMails) {
    ferie("f1");
    auto *pagina = apriPagina(kCapo);
    ASSERT_TRUE(pagina);
    EXPECT_FALSE(trova("riga_intestazione")); // no HR duties, no linked accounts
    ASSERT_TRUE(attendiScheda("referenteNuovi_f1"));
    salvaPng("ferie_referente_nuovi");

    clicca("approva_f1");
    // Approval at the first level moves `livelloRichiesta` from 1 to 2 and leaves `statoRichiesta`
    // at "zero", because the final decision is still open. The mails are polled separately, since
    // seeing the document change does not prove they have gone out.
    ASSERT_TRUE(scritto([&] { return leggi("Ferie/f1").value("livelloRichiesta").toInt() == 2; }));
    ASSERT_TRUE(scritto([&] { return emailInviate().size() == 2; }));
    EXPECT_EQ(leggi("Ferie/f1").value("statoRichiesta"), "zero");
    // The index entry of request f1 is `if1`, the request's id with an "i" in front. It holds the
    // level under another name, `livelloPermesso`, and both must move together.
    const QVariantMap indice = leggi("tutteLeRichieste/if1");
    EXPECT_EQ(indice.value("livelloPermesso").toInt(), 2);
    EXPECT_TRUE(indice.value("dataAggiornamento").toDateTime().isValid());
    EXPECT_EQ(emailInviate(),
              (QStringList{"mario@acme.it | Richiesta ferie Approvata PRIMO livello",
                           "quadro@acme.it | Ferie Approvate PRIMO livello da Carla Capo"}));
    EXPECT_TRUE(chiamate("sendTransactionalEmail")[0]
                    .args.value("messaggio")
                    .toString()
                    .contains("dal 05/03/2026 al 07/03/2026"));
    // The first level is settled by the page's own batch, so a call to the server function here
    // would mean the request took the level-two path.
    EXPECT_TRUE(chiamate("processaApprovazioneFerie").isEmpty());

    // The card moves to "IN APP.", where its boxes do nothing.
    sceglieScheda(1);
    ASSERT_TRUE(attendiScheda("referenteInApp_f1"));
    EXPECT_FALSE(trova("referenteNuovi_f1"));
    EXPECT_FALSE(trova("approva_f1")); // a head sees level-2 requests without boxes
}

// A first-level decision still on its way when two pages cover the page (held
// at its index read or at its batch) keeps the page whole, is written and
// mails as usual once it goes on; the page is let go afterwards.
TEST_F(FeriePagina, FirstLevelDecisionHeldWhileCoveredIsWrittenAndMailed) {
    // One row for each pairing of decision (approve, reject) and holding point (index read,
    // batch), with the field that must change, its final value and the number of mails.
    struct Caso {
        const char *id;
        const char *bottone;
        bool allaScrittura; // held at the batch, else at the index read
        const char *campo;
        QVariant atteso;
        int email;
    };
    const Caso casi[] = {
        {"f1", "approva_", false, "livelloRichiesta", 2, 2},
        {"f2", "approva_", true, "livelloRichiesta", 2, 2},
        {"f3", "rifiuta_", false, "statoRichiesta", "negativo", 3},
        {"f4", "rifiuta_", true, "statoRichiesta", "negativo", 3},
    };
    // The requests get employee numbers 7 to 10, one each. The index entry is looked up by that
    // number, so distinct numbers keep the four entries apart.
    int numero = 7;
    for (const Caso &c : casi)
        ferie(c.id, {{"idUtente", numero++}});
    apriPagina(kCapo);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(attendiScheda(QStringLiteral("referenteNuovi_") + c.id));
        // The mail record grows over the whole loop, to 2, 4, 7 and then 10, so each round
        // compares with the count it started from.
        const qsizetype primaEmail = emailInviate().size();
        const QString percorso = QStringLiteral("Ferie/") + c.id;
        const QVariant prima = leggi(percorso).value(c.campo);
        // The hold must be in place before the click, otherwise the decision could run past the
        // chosen point before anything stops it.
        c.allaScrittura ? trattieniScritture() : trattieniLetture();
        clicca(QString::fromLatin1(c.bottone) + c.id);
        // With writes held, one waiting write proves that the decision got as far as its batch
        // before the page is covered.
        if (c.allaScrittura) {
            ASSERT_TRUE(scritto([&] { return scrittureInAttesa() == 1; }));
        }
        // The action first checks that the field still has its old value, then lets the held step
        // go on and waits for the write and the mails. Releasing before that first check would
        // leave it open whether the decision had really been held.
        ASSERT_TRUE(copriConAzioneInCorso("orv::TimeQuadriFerieV2Widget", [&] {
            EXPECT_EQ(leggi(percorso).value(c.campo), prima) << "written before it went on";
            c.allaScrittura ? rilasciaScritture() : rilasciaLetture();
            EXPECT_TRUE(scritto([&] { return leggi(percorso).value(c.campo) == c.atteso; }));
            EXPECT_TRUE(scritto([&] { return emailInviate().size() == primaEmail + c.email; }));
        }));
        // The index uses `livelloPermesso` for the level but the same name as the request for the
        // state. Wrapping the literal in QString makes the comparison one of text; two `const char
        // *` would compare addresses.
        EXPECT_EQ(leggi(QStringLiteral("tutteLeRichieste/i") + c.id)
                      .value(c.campo == QString("livelloRichiesta") ? "livelloPermesso"
                                                                    : "statoRichiesta"),
                  c.atteso);
        // Counted again once the helper has returned, so a decision that was run a second time and
        // mailed twice would show up here.
        EXPECT_EQ(emailInviate().size(), primaEmail + c.email);
    }
}

// A change of the user's own company keeps the company and person chosen on
// the page while that company is still among the user's and drops them when
// it is not: alike on the page kept whole and on the page let go meanwhile.
TEST_F(FeriePagina, TheChosenCompanyFollowsAChangeOfTheOwnCompanyKeptWholeOrLetGo) {
    // Beta belongs to the groups of Acme and Gamma but not to Delta's. Moving the user from Acme
    // to Gamma therefore keeps Beta on offer, and moving to Delta removes it.
    scrivi("liste/acme", {{"azienda", "Acme"}, {"aziendeGrup", QStringList{"Acme", "Beta"}}});
    scrivi("liste/gamma", {{"azienda", "Gamma"}, {"aziendeGrup", QStringList{"Gamma", "Beta"}}});
    scrivi("liste/delta", {{"azienda", "Delta"}, {"aziendeGrup", QStringList{"Delta"}}});
    struct Caso {
        const char *propria;
        bool lasciata; // the change comes while the page is let go
        bool tenuta;   // the chosen company is still the user's
    };
    const Caso casi[] = {
        {"Gamma", false, true},
        {"Delta", false, false},
        {"Gamma", true, true},
        {"Delta", true, false},
    };
    auto *pagina = apriPagina(kHR);
    const QString utente = "users/" + m_uid.value(kHR);
    // Asks for the selector anew at each poll, because the header may have none yet or may have
    // replaced it. `pagina` is captured by reference, so after a page was let go the same lambda
    // looks at its successor.
    const auto tra = [&](const QString &azienda) {
        return pagina->cornice()->selettore() &&
               pagina->cornice()->selettore()->aziendeTutte().contains(azienda);
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.propria) + (c.lasciata ? " let go" : " kept whole"));
        // Each round goes back to Acme first. Waiting for Beta alone would not prove the reset, as
        // Gamma's group offers Beta too.
        unisci(utente, {{"azienda", "Acme"}});
        ASSERT_TRUE(scritto([&] { return tra("Acme") && tra("Beta"); }));
        auto *selettore = pagina->cornice()->selettore();
        // Emitting the signal stands in for the user's pick. The index is looked up in
        // `aziendeTutte`, so the test does not depend on where Beta is listed.
        Q_EMIT selettore->tendina()->activated(
            int(selettore->aziendeTutte().indexOf(QStringLiteral("Beta"))));
        ASSERT_TRUE(scritto([&] { return pagina->modello()->aziendaScelta == QString("Beta"); }));
        // The person is put straight into the model instead of being picked in the sheet; it only
        // has to be a value that can be recognised after the change.
        pagina->modello()->idUtenteScelto = 7;

        const auto cambia = [&] {
            unisci(utente, {{"azienda", QString::fromLatin1(c.propria)}});
            settle();
        };
        // A page that was let go comes back as another widget, so the old pointer must be replaced
        // by the one the helper returns. If that is not a leave page the cast gives null and the
        // ASSERT below stops the test.
        if (c.lasciata)
            pagina = qobject_cast<TimeQuadriFerieV2Widget *>(
                copriETorna("orv::TimeQuadriFerieV2Widget", cambia));
        else
            cambia();
        ASSERT_TRUE(pagina);
        ASSERT_TRUE(scritto([&] { return tra(QString::fromLatin1(c.propria)); }));
        // The values expected here were already true before the change, so polling would succeed
        // at once. Settling first gives a wrong reset the time to show.
        if (c.tenuta) {
            settle();
            EXPECT_EQ(pagina->modello()->aziendaScelta, QString("Beta"));
            EXPECT_EQ(pagina->modello()->idUtenteScelto, 7);
        } else {
            // Here the values have to change, so polling fits. An empty optional compares unequal
            // to 7, so a cleared person satisfies the condition.
            EXPECT_TRUE(scritto([&] {
                return pagina->modello()->aziendaScelta != QString("Beta") &&
                       pagina->modello()->idUtenteScelto != 7;
            }));
        }
    }
}

// A tap on the page outside a control takes the keyboard focus away; a tap on
// a control keeps its own.
TEST_F(FeriePagina, ATapOnThePageTakesTheFocusAway) {
    ferie("f1");
    auto *pagina = apriPagina(kCapo);
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("referenteNuovi_f1"));
    QWidget *casella = trova("approva_f1");
    ASSERT_TRUE(casella);
    // The focus is set by code and then asserted, because without it the check after the tap would
    // pass on a page that never had the focus.
    casella->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), casella);
    QWidget *titolo = trova("titolo_pagina");
    QTest::mouseClick(titolo, Qt::LeftButton, Qt::NoModifier, titolo->rect().center());
    // Passes when nothing has the focus or when it lies outside the page. The null test comes
    // first, so `isAncestorOf` is asked only about a real widget.
    EXPECT_FALSE(QApplication::focusWidget() && pagina->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(leggi("Ferie/f1").value("livelloRichiesta").toInt() < 2) << "nothing decided";
}

TEST_F(FeriePagina, HeadRejectsAtFirstLevelMailingEmployeeHrAndManager) {
    ferie("f1");
    apriPagina(kCapo);
    ASSERT_TRUE(attendiScheda("referenteNuovi_f1"));
    clicca("rifiuta_f1");
    // The third mail is awaited before the documents are read without polling, so the test relies
    // on the batch being written before the mails go out.
    ASSERT_TRUE(scritto([&] { return emailInviate().size() == 3; }));
    EXPECT_EQ(leggi("Ferie/f1").value("statoRichiesta"), "negativo");
    EXPECT_EQ(leggi("tutteLeRichieste/if1").value("statoRichiesta"), "negativo");
    EXPECT_EQ(emailInviate(),
              (QStringList{"mario@acme.it | La tua richiesta ferie è stata NEGATA",
                           "ufficio.hr@acme.it | Richiesta Ferie  Mario Rossi NEGATA",
                           "quadro@acme.it | Richiesta Ferie  Mario Rossi NEGATA"}));
    // The whole text is compared, including the two blanks before "è". Dates here have no leading
    // zeros, 5/3/2026, whereas the approval mail writes 05/03/2026.
    EXPECT_EQ(chiamate("sendTransactionalEmail")[0].args.value("messaggio").toString(),
              "La tua richiesta dal 5/3/2026 al 7/3/2026  è stata NEGATA");
    // The head's rejected cards are on tab 3, while HR's are on tab 2, so an index cannot be
    // carried over from one role's test to another's.
    sceglieScheda(3);
    EXPECT_TRUE(attendiScheda("referenteNegati_f1"));
}

// Goes through three ways a first-level decision can fall short, all on one open page: a failing
// batch, a request that changed behind its card, and a request whose index entry is missing or
// cannot be found.
TEST_F(FeriePagina, FirstLevelWritesNothingWhenTheBatchFailsOrTheRequestMovedOn) {
    ferie("f1");
    // The last argument leaves out the index entry, so f2 exists only as a request.
    ferie("f2", {{"idUtente", 8}}, false);
    ferie("f3", {{"idUtente", 0}}); // its index entry has IdUtente 0 too
    apriPagina(kCapo);
    ASSERT_TRUE(attendiScheda("referenteNuovi_f1"));

    m_db->faults().failBatchWrite = 2;
    clicca("approva_f1");
    ASSERT_TRUE(scritto([&] { return messaggio().startsWith("Errore: "); }));
    // The request and its index entry are written in one batch, which applies whole or not at all,
    // so both must still be at level 1.
    EXPECT_EQ(leggi("Ferie/f1").value("livelloRichiesta").toInt(), 1);
    EXPECT_EQ(leggi("tutteLeRichieste/if1").value("livelloPermesso").toInt(), 1);
    EXPECT_TRUE(emailInviate().isEmpty());
    // The fault is cleared at once, since the approvals of f2 and f3 further down need working
    // batches.
    m_db->faults().failBatchWrite = 0;

    // A stale card: the list keeps showing it, the request now waits for someone else.
    m_db->faults().listenerUpdateErrorCode = "unavailable";
    // The lambda is called on the spot and returns the stored document with one field replaced, so
    // the request differs from its card only in whom it waits for.
    scrivi("Ferie/f1", [&] {
        QVariantMap f = leggi("Ferie/f1");
        f.insert("referenteEmail", "altro@acme.it");
        return f;
    }());
    settle();
    ASSERT_TRUE(trova("rifiuta_f1"));
    clicca("rifiuta_f1");
    // The card still offers the decision, so this refusal can only come from looking at the stored
    // request again before writing.
    ASSERT_TRUE(scritto([&] {
        return messaggio() == "Errore: la richiesta non è più in attesa della tua decisione";
    }));
    EXPECT_EQ(leggi("Ferie/f1").value("statoRichiesta"), "zero");
    EXPECT_EQ(leggi("tutteLeRichieste/if1").value("statoRichiesta"), "zero");

    // Without an index entry, or without an employee number to find it by,
    // only the request moves, and nobody is mailed.
    m_db->faults().listenerUpdateErrorCode.clear();
    clicca("approva_f2");
    ASSERT_TRUE(scritto([&] { return leggi("Ferie/f2").value("livelloRichiesta").toInt() == 2; }));
    ASSERT_TRUE(attendiScheda("referenteNuovi_f3"));
    clicca("approva_f3");
    ASSERT_TRUE(scritto([&] { return leggi("Ferie/f3").value("livelloRichiesta").toInt() == 2; }));
    // Settling before the negative checks gives a late index write or mail the time to arrive.
    // f3's entry exists but stays at level 1, because the employee number 0 cannot be used to find
    // it.
    settle();
    EXPECT_EQ(leggi("tutteLeRichieste/if3").value("livelloPermesso").toInt(), 1);
    EXPECT_TRUE(emailInviate().isEmpty());
}

TEST_F(FeriePagina, ManagerDecidesLevelTwoThroughTheServerAndTheMenuTurnsRed) {
    ferie("f1", {{"livelloRichiesta", 2}});
    ferie("f0", {{"livelloRichiesta", 1}}); // still at the head: not the manager's
    // The success answer takes 200 ms of the test clock, so it stays pending until the clock is
    // advanced below.
    approvazioneRiuscita("processaApprovazioneFerie", 200ms);
    m_pending["totale"] = 0;
    auto *pagina = apriPagina(kQuadro);
    ASSERT_TRUE(attendiScheda("quadroNuovi_f1"));
    EXPECT_FALSE(trova("quadroNuovi_f0"));
    ASSERT_TRUE(pagina->cornice()->barra());
    EXPECT_EQ(pagina->cornice()->barra()->menu()->riempimento(),
              TesselFlowTheme::of(pagina)->tealLightV2());
    salvaPng("ferie_quadro_nuovi");

    // The count is raised after the page has loaded with 0 and before the click. Reading 3 later
    // therefore proves that the page asked again once the approval was done.
    m_pending["totale"] = 3;
    clicca("approva_f1");
    // The one open overlay is the loading sheet. It can be observed reliably because the answer
    // cannot arrive before the clock moves.
    ASSERT_TRUE(scritto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    m_clock.advance(200ms);
    ASSERT_TRUE(scritto([&] { return messaggio() == "Richiesta Completata"; }));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(pagina).isEmpty());
    const auto chiamateFatte = chiamate("processaApprovazioneFerie");
    ASSERT_EQ(chiamateFatte.size(), 1);
    EXPECT_EQ(chiamateFatte[0].args.value("ferieDocumentId"), "f1");
    EXPECT_EQ(chiamateFatte[0].args.value("azione"), "approva");
    EXPECT_EQ(chiamateFatte[0].args.value("approvatoreEmail"), kQuadro);
    ASSERT_TRUE(scritto([&] { return pagina->modello()->pendingTotale == 3; }));
    // The model may hold the new count before the bar has been redrawn, so the colour is read only
    // after settling.
    settle();
    EXPECT_EQ(pagina->cornice()->barra()->menu()->riempimento(),
              TesselFlowTheme::of(pagina)->redErrorV2());
}

TEST_F(FeriePagina, ServerFailureAndLoadingSheetClosedEvenAfterAnotherRouteWasPushed) {
    ferie("f1", {{"livelloRichiesta", 2}});
    // The server refuses after 300 ms of test clock, which leaves room to push another route while
    // the loading sheet is still open.
    rispondi("processaApprovazioneFerie",
             [](const QJsonObject &) { return fallimento("internal", "quota esaurita", 300ms); });
    auto *pagina = apriPagina(kQuadro);
    ASSERT_TRUE(attendiScheda("quadroNuovi_f1"));
    clicca("rifiuta_f1");
    ASSERT_TRUE(scritto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    m_app->router()->pushNamed("timeQuadriFerieV2"); // e.g. an opened notification
    settle();
    // The clock moves only after the push, so the failure arrives when the page that started the
    // call is no longer on top.
    m_clock.advance(300ms);
    ASSERT_TRUE(scritto([&] { return chiamate("processaApprovazioneFerie").size() == 1; }));
    // Asked of the whole application and not of `pagina`, because the sheet must be gone wherever
    // it was shown.
    ASSERT_TRUE(scritto([&] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));
    EXPECT_EQ(messaggio(), "Richiesta Fallita: quota esaurita");
    // Both pages have the same class, so the name only proves that a leave page is on top. The
    // pointer comparison below tells that it is the pushed one.
    EXPECT_EQ(m_app->router()->currentPage()->page()->metaObject()->className(),
              QByteArray("orv::TimeQuadriFerieV2Widget"));
    EXPECT_NE(paginaCorrente(), pagina); // the pushed page stays
}

TEST_F(FeriePagina, HrSeesTheChosenCompanyDimsOthersRowsAndNarrowsToThePickedEmployee) {
    ferie("f1", {{"livelloRichiesta", 2}});
    ferie("f2", {{"livelloRichiesta", 2},
                 {"idUtente", 9},
                 {"nomeUtente", "Ugo Bianchi"},
                 {"quadroEmail", kHR}});
    ferie("f3", {{"livelloRichiesta", 2}, {"statoRichiesta", "positivo"}});
    account("mario@acme.it", {{"azienda", "Acme"},
                              {"numeroID", 7},
                              {"name", "Mario"},
                              {"surname", "Rossi"},
                              {"onOff", true},
                              {"noTimb", false}});
    // This account has no `numeroID`, and the picking sheet lists it as `scelta_persona_0` further
    // down.
    account("nessuno@acme.it", {{"azienda", "Acme"},
                                {"name", "Nino"},
                                {"surname", "Zero"},
                                {"onOff", true},
                                {"noTimb", false}});
    auto *pagina = apriPagina(kHR);
    // One company offered: chosen by itself after the first frame.
    ASSERT_TRUE(scritto([&] { return pagina->modello()->aziendaScelta == QString("Acme"); }));
    ASSERT_TRUE(attendiScheda("hrNuovi_f1"));
    ASSERT_TRUE(attendiScheda("hrNuovi_f2"));
    auto *selettore = pagina->cornice()->selettore();
    ASSERT_TRUE(selettore);
    // The first number counts open requests addressed to the user, the second those addressed to
    // others. f2 names kHR and f1 does not, giving {1, 1}; f3 is already approved and adds
    // nothing.
    ASSERT_TRUE(scritto([&] { return selettore->conteggio("Acme") == ConteggioPending{1, 1}; }));
    EXPECT_TRUE(selettore->etichettaFissaMostrata());

    // Addressed to someone else: dimmed and locked; addressed to me: decidable.
    auto *effetto = qobject_cast<QGraphicsOpacityEffect *>(trova("hrNuovi_f1")->graphicsEffect());
    ASSERT_TRUE(effetto);
    EXPECT_DOUBLE_EQ(effetto->opacity(), 0.5);
    EXPECT_FALSE(trova("approva_f1")->isEnabled());
    EXPECT_TRUE(trova("approva_f2")->isEnabled());
    EXPECT_FALSE(trova("hrNuovi_f2")->graphicsEffect());
    salvaPng("ferie_hr_nuovi");

    clicca("scegli_dipendente");
    ASSERT_TRUE(scritto([&] { return trova("scelta_persona_7") != nullptr; }));
    salvaPng("ferie_scelta_dipendente");
    auto *foglio = trova<BSlistaDipendentiVWidget>("scelta_dipendente_foglio");
    ASSERT_TRUE(foglio);
    EXPECT_EQ(foglio->contatore(), "2 persone");
    // No name contains "zzz", so the counter turns into a message and the empty state appears;
    // clearing the search must bring both people back.
    digita("scelta_cerca", "zzz");
    settle();
    EXPECT_EQ(foglio->contatore(), "Nessuno con questo nome o ID");
    EXPECT_TRUE(trova("scelta_vuoto"));
    clicca("scelta_pulisci");
    settle();
    EXPECT_EQ(foglio->contatore(), "2 persone");
    clicca("scelta_persona_7");
    ASSERT_TRUE(scritto([&] { return pagina->modello()->idUtenteScelto == 7; }));
    // f1 belongs to employee 7 and f2 to employee 9, so picking 7 keeps the first card and removes
    // the second.
    ASSERT_TRUE(scritto([&] { return trova("hrNuovi_f1") && !trova("hrNuovi_f2"); }));
    EXPECT_FALSE(trova("scelta_dipendente_foglio"));

    // A person without a number narrows the lists to nothing.
    clicca("scegli_dipendente");
    ASSERT_TRUE(scritto([&] { return trova("scelta_persona_0") != nullptr; }));
    clicca("scelta_persona_0");
    // A chosen 0 is a real choice and differs from an empty optional, which means that nobody was
    // picked. No request here has employee number 0, so both cards go.
    ASSERT_TRUE(scritto([&] { return pagina->modello()->idUtenteScelto == 0; }));
    settle();
    EXPECT_FALSE(trova("hrNuovi_f1"));
    EXPECT_FALSE(trova("hrNuovi_f2"));

    // The reload button stacks a fresh page; going back finds the choices kept.
    clicca("ricarica_pagina");
    ASSERT_TRUE(scritto([&] { return paginaCorrente() != pagina; }));
    auto *nuova = qobject_cast<TimeQuadriFerieV2Widget *>(paginaCorrente());
    ASSERT_TRUE(nuova);
    EXPECT_FALSE(nuova->modello()->idUtenteScelto.has_value());
    m_app->router()->pop();
    ASSERT_TRUE(scritto([&] { return paginaCorrente() == pagina; }));
    // Compares with an optional that holds 0. The fresh page above had no value at all, so the two
    // pages do not share their choices.
    EXPECT_EQ(pagina->modello()->idUtenteScelto, 0);
}

TEST_F(FeriePagina, AdministratorDecidesRowsAddressedToOthers) {
    ferie("f1", {{"livelloRichiesta", 2}});
    account("admin@acme.it", {{"azienda", "Acme"},
                              {"grado", 3},
                              {"livelloGestione", "Amministratore"},
                              {"privacy", true}});
    approvazioneRiuscita("processaApprovazioneFerie");
    apriPagina("admin@acme.it");
    ASSERT_TRUE(attendiScheda("hrNuovi_f1"));
    EXPECT_TRUE(trova("approva_f1")->isEnabled());
    // The call follows the click directly, with no dialog to confirm, unlike the requests of a
    // linked account in the next test.
    clicca("approva_f1");
    ASSERT_TRUE(scritto([&] { return chiamate("processaApprovazioneFerie").size() == 1; }));
}

TEST_F(FeriePagina, LinkedAccountRowsAskFirstAndReEvaluationUnlocksDecidedCards) {
    collegaBeta();
    scrivi("liste/beta", {{"azienda", "Beta"}});
    // b1 is open, b2 is rejected with a re-evaluation asked, and b3 is rejected without one. All
    // three are addressed to the linked account, so what differs between the cards comes from
    // their state.
    ferie("b1", {{"livelloRichiesta", 2}, {"azienda", "Beta"}, {"quadroEmail", "io@beta.it"}});
    ferie("b2", {{"livelloRichiesta", 2},
                 {"azienda", "Beta"},
                 {"quadroEmail", "io@beta.it"},
                 {"statoRichiesta", "negativo"},
                 {"rivalutazioneRichiesta", true},
                 {"rivalutazioneMotivo", "Date sbagliate"}});
    ferie("b3", {{"livelloRichiesta", 2},
                 {"azienda", "Beta"},
                 {"quadroEmail", "io@beta.it"},
                 {"statoRichiesta", "negativo"}});
    approvazioneRiuscita("processaApprovazioneFerie");
    auto *pagina = apriPagina(kHR);
    // Two companies: the own one is chosen by itself; the linked one is picked.
    ASSERT_TRUE(scritto([&] { return pagina->modello()->aziendaScelta == QString("Acme"); }));
    // The selector can be missing or list only the own company until the linked account is loaded,
    // so both conditions are polled together.
    ASSERT_TRUE(scritto([&] {
        return pagina->cornice()->selettore() &&
               pagina->cornice()->selettore()->aziendeTutte().size() == 2;
    }));
    auto *selettore = pagina->cornice()->selettore();
    // Requests to the linked address count as the user's own. Only b1 is counted: b2 and b3 are
    // rejected, and the re-evaluation asked for b2 does not bring it back into the count.
    ASSERT_TRUE(scritto([&] { return selettore->conteggio("Beta") == ConteggioPending{1, 0}; }));
    ASSERT_TRUE(selettore->tendina());
    Q_EMIT selettore->tendina()->activated(1);
    ASSERT_TRUE(scritto([&] { return pagina->modello()->aziendaScelta == QString("Beta"); }));
    // Choosing renews nothing: the same selector keeps its counts.
    EXPECT_EQ(pagina->cornice()->selettore(), selettore);
    EXPECT_EQ(selettore->conteggio("Beta"), (ConteggioPending{1, 0}));
    ASSERT_TRUE(attendiScheda("hrNuovi_b1"));
    EXPECT_FALSE(trova("hrNuovi_b1")->graphicsEffect());
    salvaPng("ferie_hr_collegato");

    clicca("approva_b1");
    ASSERT_TRUE(scritto([&] { return trova("dialog_cancel") != nullptr; }));
    clicca("dialog_cancel");
    settle();
    EXPECT_TRUE(chiamate("processaApprovazioneFerie").isEmpty());
    EXPECT_TRUE(qobject_cast<QCheckBox *>(trova("approva_b1"))->isChecked()); // keeps its tick

    clicca("approva_b1"); // unticking runs the action again
    ASSERT_TRUE(scritto([&] { return trova("dialog_confirm") != nullptr; }));
    clicca("dialog_confirm");
    ASSERT_TRUE(scritto([&] { return chiamate("processaApprovazioneFerie").size() == 1; }));
    EXPECT_EQ(chiamate("processaApprovazioneFerie")[0].args.value("ferieDocumentId"), "b1");

    // NEGATI: the re-evaluated request is decidable again, the other is locked.
    sceglieScheda(2);
    ASSERT_TRUE(attendiScheda("hrNegati_b2"));
    ASSERT_TRUE(attendiScheda("hrNegati_b3"));
    // The box is ticked because the request is rejected, and enabled because a re-evaluation was
    // asked. b3 has the same state without the request, so its boxes stay locked.
    auto *rifiuta2 = qobject_cast<QCheckBox *>(trova("rifiuta_b2"));
    ASSERT_TRUE(rifiuta2);
    EXPECT_TRUE(rifiuta2->isChecked());
    EXPECT_TRUE(rifiuta2->isEnabled());
    EXPECT_FALSE(trova("approva_b3")->isEnabled());
    clicca("approva_b2");
    ASSERT_TRUE(scritto([&] { return trova("dialog_confirm") != nullptr; }));
    clicca("dialog_confirm");
    // The record still holds b1's call, so the new one is the second and is read at index 1.
    ASSERT_TRUE(scritto([&] { return chiamate("processaApprovazioneFerie").size() == 2; }));
    EXPECT_EQ(chiamate("processaApprovazioneFerie")[1].args.value("ferieDocumentId"), "b2");
    EXPECT_EQ(chiamate("processaApprovazioneFerie")[1].args.value("azione"), "approva");
}

// Let go under two other pages, the page comes back on the linked company and
// the tab chosen, with a request filed meanwhile.
TEST_F(FeriePagina, CoveredByTwoPagesItComesBackOnTheChosenCompanyAndTab) {
    collegaBeta();
    scrivi("liste/beta", {{"azienda", "Beta"}});
    const QVariantMap negataBeta = {{"livelloRichiesta", 2},
                                    {"azienda", "Beta"},
                                    {"quadroEmail", "io@beta.it"},
                                    {"statoRichiesta", "negativo"}};
    ferie("b1", negataBeta);
    auto *pagina = apriPagina(kHR);
    ASSERT_TRUE(scritto([&] {
        return pagina->cornice()->selettore() &&
               pagina->cornice()->selettore()->aziendeTutte().size() == 2;
    }));
    Q_EMIT pagina->cornice()->selettore()->tendina()->activated(1);
    ASSERT_TRUE(scritto([&] { return pagina->modello()->aziendaScelta == QString("Beta"); }));
    // The tab button must exist and be visible before it is clicked; the company is stored in the
    // model without any promise that the tabs are already shown.
    ASSERT_TRUE(scritto([&] { return trova("tab_2") && trova("tab_2")->isVisible(); }));
    sceglieScheda(2);
    ASSERT_TRUE(attendiScheda("hrNegati_b1"));

    // b2 is filed while the page is let go, so its card can only appear if the lists are read
    // again on return. The old pointer is replaced by the page the helper hands back.
    pagina = qobject_cast<TimeQuadriFerieV2Widget *>(
        copriETorna("orv::TimeQuadriFerieV2Widget", [&] { ferie("b2", negataBeta); }));
    ASSERT_TRUE(pagina);
    EXPECT_EQ(pagina->modello()->aziendaScelta, QString("Beta"));
    EXPECT_EQ(pagina->modello()->tabHR()->index(), 2);
    ASSERT_TRUE(attendiScheda("hrNegati_b1"));
    ASSERT_TRUE(attendiScheda("hrNegati_b2"));
    ASSERT_TRUE(scritto([&] {
        return pagina->cornice()->selettore() &&
               pagina->cornice()->selettore()->selezionata() == QString("Beta");
    }));
    salvaPng("ferie_hr_dopo_indietro");
}

// The count and the linked accounts answer after the lists are shown: a
// card addressed to a linked account turns decidable when they arrive.
TEST_F(FeriePagina, LinkedAccountsArrivingLateMakeTheirCardsDecidable) {
    collegaBeta();
    ferie("f1", {{"livelloRichiesta", 2}});
    ferie("f2", {{"livelloRichiesta", 2}, {"quadroEmail", "io@beta.it"}});
    approvazioneRiuscita("processaApprovazioneFerie");
    // The steps are done one by one here because the delay must start after the sign-in and before
    // the page is pushed.
    avvia();
    accedi(kHR);
    m_ritardo = 500ms;
    m_app->router()->pushNamed("timeQuadriFerieV2");
    ASSERT_TRUE(attendiPagina("orv::TimeQuadriFerieV2Widget"));
    auto *pagina = qobject_cast<TimeQuadriFerieV2Widget *>(paginaCorrente());
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("hrNuovi_f2"));
    ASSERT_TRUE(attendiScheda("hrNuovi_f1"));
    // A precondition for the rest: if the linked accounts were already there, the locked card
    // below would prove nothing.
    ASSERT_TRUE(pagina->modello()->accountCollegatiInfo.isEmpty());
    EXPECT_TRUE(trova("hrNuovi_f2")->graphicsEffect());
    EXPECT_FALSE(trova("approva_f2")->isEnabled());

    m_clock.advance(500ms);
    ASSERT_TRUE(scritto([&] { return !pagina->modello()->accountCollegatiInfo.isEmpty(); }));
    ASSERT_TRUE(scritto([&] {
        QWidget *scheda = trova("hrNuovi_f2");
        return scheda && !scheda->graphicsEffect();
    }));
    settle();
    EXPECT_TRUE(trova("approva_f2")->isEnabled());
    // f1 is addressed to someone who is not linked, so it must stay dimmed and locked when the
    // accounts arrive.
    EXPECT_TRUE(trova("hrNuovi_f1")->graphicsEffect());
    EXPECT_FALSE(trova("approva_f1")->isEnabled());
    salvaPng("ferie_hr_collegato_tardi");
}

TEST_F(FeriePagina, SelectorListsEachCompanyOnceAndChoosesOnlyWhenItMay) {
    ferie("a1", {{"livelloRichiesta", 2}, {"quadroEmail", kHR}});
    ferie("a2", {{"livelloRichiesta", 1}, {"quadroEmail", kHR}}); // level 1: not counted
    avvia();
    accedi(kCapo); // own company Acme
    // Collects the companies reported through `onChanged`. It is declared before the selectors, so
    // it outlives the callbacks that hold a reference to it.
    QStringList scelte;
    // Builds a selector alone on the application window, without a page. It has a Qt parent but is
    // owned by the returned pointer; deleting a child widget takes it off its parent, so it is
    // destroyed once, and assigning a new one to `d` removes the one before.
    const auto selettore = [&](QStringList aziende, QStringList collegate,
                               std::optional<QString> selezionata) {
        DropdownAziendePending::Ingressi in;
        in.aziende = aziende;
        in.tipo = "ferie";
        in.emailUtente = kHR;
        in.aziendeCollegate = collegate;
        in.selezionata = selezionata;
        in.onChanged = [&scelte](QString a) -> QCoro::Task<void> {
            scelte << a;
            co_return;
        };
        auto *d = new DropdownAziendePending(in, m_app->window());
        d->setGeometry(300, 20, 400, 36);
        d->show();
        return std::unique_ptr<DropdownAziendePending>(d);
    };

    auto d = selettore({"Zeta"}, {"Beta", "Zeta"}, std::nullopt);
    settle();
    // Zeta is in both lists but appears once: the own companies come first, then the linked ones
    // not yet listed. Two companies need two subscriptions, and a third would mean that the
    // duplicate was counted again.
    EXPECT_EQ(d->aziendeTutte(), (QStringList{"Zeta", "Beta"}));
    EXPECT_EQ(d->sottoscrizioni(), 2);
    EXPECT_FALSE(d->selezionata()); // own company not offered
    EXPECT_FALSE(d->etichettaFissaMostrata());
    // An index of -1 means that the combo box has no current item.
    EXPECT_EQ(d->tendina()->currentIndex(), -1); // the hint shows
    salvaPng(d.get(), "selettore_suggerimento");

    d = selettore({"Acme"}, {}, QString("Beta"));
    settle();
    EXPECT_FALSE(d->etichettaFissaMostrata()); // another company passed in: the list
    d = selettore({"Acme"}, {}, std::nullopt);
    // Acme is the signed-in user's company and the only one offered, so the selector chooses it
    // without a click and reports it through the callback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scelte.contains("Acme"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return d->conteggio("Acme") == ConteggioPending{1, 0};
        },
        5000));
    EXPECT_TRUE(d->etichettaFissaMostrata());
    settle();
    salvaPng(d.get(), "selettore_etichetta");
}

} // namespace
} // namespace orv::test
