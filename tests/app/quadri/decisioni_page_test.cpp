/*
 * Runs the same behaviours against the three pages where a request is approved or rejected: the
 * approver's view, the HR view, linked accounts and the path from the menu. Whatever differs
 * between the pages sits in one table row each, and the fixture reads routes, texts, keys and
 * builders from the current row, so the tests name no page. A test writes its requests and
 * prepares the server function's answer before the page is opened, then clicks by object name and
 * inspects the recorded calls. Answers prepared with a delay arrive only when the test's clock is
 * advanced, which lets a test look at the loading sheet while it is open.
 */
#include "tests/app/quadri/quadri_test.h"

#include "platform/ui/overlay.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/time_quadri_permessi_v2_widget.h"
#include "time_quadri/time_quadri_timbrature_v2_widget.h"
#include "time_quadri/time_quadri_trasferte_v2_widget.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QTest>

#include <algorithm>

// What the three pages with one decision per request (permits, clock-ins,
// travel) share: one case per behaviour, one row per page.
namespace orv::test {
namespace {

using namespace std::chrono_literals;

// The result fields of a page's model, by view and verb.
struct EsitiPagina {
    bool approva = false;
    bool rifiuta = false;
    bool approvaHR = false;
    bool rifiutaHR = false;
};

// Gives null when the page is not a W, because qobject_cast fails without throwing.
template <typename W> ModelloPaginaQuadri *modelloDi(QWidget *pagina) {
    auto *w = qobject_cast<W *>(pagina);
    return w ? w->modello() : nullptr;
}

// Reads the model without checking the cast, so the page must already be known to be a W. A flag
// says that an outcome was stored, not that it was a good one: a failed rejection sets it too.
template <typename W> EsitiPagina esitiDi(QWidget *pagina) {
    const auto *m = qobject_cast<W *>(pagina)->modello();
    return {m->esitoApprova.has_value(), m->esitoRifiuta.has_value(), m->esitoApprovaHR.has_value(),
            m->esitoRifiutaHR.has_value()};
}

// The table fills this with designated initialisers, which must follow the order of the members
// here, so moving a member means moving it in each row. The builders are plain function pointers:
// the lambdas in the table may not capture anything.
struct RigaDecisioni {
    const char *nome;
    const char *rotta;
    const char *classe;
    const char *voceMenu;
    const char *collezione;
    // The server function and the key its request's id goes under.
    const char *funzione;
    const char *chiaveId;
    // The stored key of the employee number the HR view narrows by.
    const char *campoDipendente;
    // The loading sheet: its titles; its text for a new request's approval,
    // for a rejection and for a re-evaluated request's approval.
    const char *titoloApprova;
    const char *titoloRifiuta;
    const char *testoApprova;
    const char *testoRifiuta;
    const char *testoRivalutazione;
    // The approver's lists hold the requests of every company, not only of
    // the approver's own.
    bool tutteLeAziende;
    // The lists put the latest request first (else the database's order).
    bool ultimaPrima;
    // The role box ticked before an approval, sent with it; none: no role.
    const char *ruolo;
    // A pending request of employee 7 of "Acme", `minuti` after the others
    // (where the page sorts), without its recipients.
    QVariantMap (*campi)(int minuti);
    // The fields that address a request to `email`.
    QVariantMap (*indirizzata)(const QString &email);
    // These point to the templates above, instantiated for the page's widget, so the tests reach
    // model and outcomes without knowing the widget's type.
    ModelloPaginaQuadri *(*modello)(QWidget *pagina);
    EsitiPagina (*esiti)(QWidget *pagina);
};

// GoogleTest prints the parameter through this operator when a test fails; without it the message
// would show the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const RigaDecisioni &r) {
    return os << r.nome;
}

// The zone is given explicitly so that the moment does not depend on the machine's own zone. On 5
// March 2026 Rome is one hour ahead of UTC, so 09:05 here is 08:05 UTC.
QDateTime oraDiRoma(QDate giorno, QTime ora) {
    return QDateTime(giorno, ora, QTimeZone("Europe/Rome"));
}

const RigaDecisioni kRigheDecisioni[] = {
    {.nome = "Permessi",
     .rotta = "timeQuadriPermessiV2",
     .classe = "orv::TimeQuadriPermessiV2Widget",
     .voceMenu = "Valuta Permesso",
     .collezione = "Richieste",
     .funzione = "processaApprovazionePermesso",
     .chiaveId = "richiestaDocumentId",
     .campoDipendente = "idUtente",
     .titoloApprova = "Approvazione in Corso",
     .titoloRifiuta = "Negazione in Corso",
     .testoApprova = "Attendere... ",
     .testoRifiuta = "Attendere... ",
     .testoRivalutazione = "Attendere... ",
     .tutteLeAziende = true,
     .ultimaPrima = true,
     .ruolo = "",
     .campi = [](int minuti) -> QVariantMap {
         // The leave always lasts 115 minutes, in step with the "1 ore e 55 minuti" stored beside
         // it: 09:05 to 11:00, or 10:05 to 12:00 when `minuti` is 60. Changing one means changing
         // the other.
         const QDateTime inizio = oraDiRoma(QDate(2026, 3, 5), QTime(9, 5)).addSecs(60 * minuti);
         return {{"nomeUtente", "Mario Rossi"},
                 {"idUtente", 7},
                 {"Inizio", inizio},
                 {"fine", inizio.addSecs(115 * 60)},
                 {"durataPermesso", "1 ore e 55 minuti"},
                 {"statoRichiesta", "zero"},
                 {"azienda", "Acme"}};
     },
     .indirizzata = [](const QString &email) -> QVariantMap {
         return {{"referenteEmail", email}};
     },
     .modello = &modelloDi<TimeQuadriPermessiV2Widget>,
     .esiti = &esitiDi<TimeQuadriPermessiV2Widget>},
    {.nome = "Timbrature",
     .rotta = "timeQuadriTimbratureV2",
     .classe = "orv::TimeQuadriTimbratureV2Widget",
     .voceMenu = "Valuta Timbratura",
     .collezione = "richiesteTimbrature",
     .funzione = "processaApprovazioneTimbratura",
     .chiaveId = "richiestaDocumentId",
     .campoDipendente = "idUtente",
     .titoloApprova = "Approvazione in Corso",
     .titoloRifiuta = "Negazione in Corso",
     // A new request's approval words its wait apart.
     .testoApprova = "Attendi...",
     .testoRifiuta = "Attendere...",
     .testoRivalutazione = "Attendere...",
     .tutteLeAziende = true,
     .ultimaPrima = true,
     .ruolo = "",
     .campi = [](int minuti) -> QVariantMap {
         // A negative offset works as well: -60 moves the clock-in from 08:30 to 07:30.
         const QDateTime ora = oraDiRoma(QDate(2026, 3, 5), QTime(8, 30)).addSecs(60 * minuti);
         return {{"nomeUtente", "Mario Rossi"},
                 {"idUtente", 7},
                 {"orarioTimbratura", ora},
                 {"statoRichiesta", "zero"},
                 {"azienda", "Acme"}};
     },
     .indirizzata = [](const QString &email) -> QVariantMap {
         return {{"referenteEmail", email}};
     },
     .modello = &modelloDi<TimeQuadriTimbratureV2Widget>,
     .esiti = &esitiDi<TimeQuadriTimbratureV2Widget>},
    {.nome = "Trasferte",
     .rotta = "timeQuadriTrasferteV2",
     .classe = "orv::TimeQuadriTrasferteV2Widget",
     .voceMenu = "Valuta Trasferte",
     .collezione = "richiestaTrasferta",
     .funzione = "processaApprovazioneTrasferta",
     .chiaveId = "trasfertaDocumentId",
     .campoDipendente = "IDutente",
     .titoloApprova = "Trasferta in Approvazione",
     .titoloRifiuta = "Trasferta in Negazione",
     .testoApprova = "Attendere…",
     .testoRifiuta = "Attendere…",
     .testoRivalutazione = "Attendere…",
     .tutteLeAziende = false,
     .ultimaPrima = false,
     .ruolo = "caposquadra",
     .campi = [](int) -> QVariantMap {
         // The offset is ignored because this page is not expected to sort its requests by time.
         // The key "IDutente" is spelled differently from the other two collections and must match
         // `campoDipendente` of this row.
         return {{"nome", "Mario"},
                 {"cognome", "Rossi"},
                 {"IDutente", 7},
                 {"inizioTrasferta", oraDiRoma(QDate(2026, 3, 5), QTime(8, 0))},
                 {"fineTrasferta", oraDiRoma(QDate(2026, 3, 7), QTime(18, 0))},
                 {"cliente", "Enel"},
                 {"numeroCommessa", "C-12"},
                 {"destinazione", "Milano"},
                 {"motivo", "Collaudo"},
                 {"note", "Treno"},
                 {"statoRichiesta", "zero"},
                 {"azienda", "Acme"}};
     },
     // The approver decides it; the head and the manager make it theirs in the HR view.
     .indirizzata = [](const QString &email) -> QVariantMap {
         return {{"approvatoreEmail", email}, {"referenteEmail", email}, {"quadroEmail", email}};
     },
     .modello = &modelloDi<TimeQuadriTrasferteV2Widget>,
     .esiti = &esitiDi<TimeQuadriTrasferteV2Widget>},
};

// Adds the row of the page under test to the shared fixture. Its helpers take their collection,
// function and object names from riga(), so a new page needs a new table row rather than new
// tests.
class DecisioniPagina : public QuadriFerieTest,
                        public ::testing::WithParamInterface<RigaDecisioni> {
protected:
    // GetParam() is valid only while a parameterised test runs, so the row cannot be used outside
    // one.
    const RigaDecisioni &riga() const { return GetParam(); }
    // A request addressed to the head, with `campi` written over it.
    void richiesta(const QString &id, const QVariantMap &campi = {}, int minuti = 0) {
        // `campi` is applied last and therefore wins: passing indirizzata() of another account
        // moves the request away from the head, and passing "statoRichiesta" changes its state.
        const QVariantMap base = conCampi(riga().campi(minuti), riga().indirizzata(kCapo));
        scrivi(QString(riga().collezione) + "/" + id, conCampi(base, campi));
    }
    QVariantMap indirizzata(const QString &email) const { return riga().indirizzata(email); }
    QVariantMap dipendente(int numero) const { return {{riga().campoDipendente, numero}}; }
    // Signs in and opens the page of the row in one step. The result may be null, which is why the
    // tests assert it or wait for a card before using it.
    QWidget *apri(const QString &email) { return apriRotta(email, riga().rotta, riga().classe); }
    ModelloPaginaQuadri *modello(QWidget *pagina) const { return riga().modello(pagina); }
    // Returns a fresh copy of the calls to this page's function only, so it has to be called again
    // to see later ones.
    QList<Chiamata> fatte() const { return chiamate(riga().funzione); }
    // Puts the page's name in front, as in "permessi_hr_nuovi", so that the pages do not overwrite
    // each other's pictures.
    QString png(const QString &nome) const { return QString(riga().nome).toLower() + "_" + nome; }
    // Makes the approval of request `id` possible: on the travel page a role
    // is ticked first.
    // HR linked with the account io@beta.it: r1 is the head's request, r2 is
    // addressed to the linked account.
    void richiestaDelCollegato() {
        // The link is written on both sides: here the other account names HR, and below HR names
        // the other account.
        account("io@beta.it",
                {{"azienda", "Beta"}, {"accountCollegati", QStringList{kHR}}, {"onOff", true}});
        // The record is read first and written back with one field added, so that the rest of HR's
        // data is part of what is written.
        QVariantMap hr = leggi("users/" + m_uid.value(kHR));
        hr.insert("accountCollegati", QStringList{"io@beta.it"});
        scrivi("users/" + m_uid.value(kHR), hr);
        richiesta("r1");
        richiesta("r2", indirizzata("io@beta.it"));
        approvazioneRiuscita(riga().funzione);
    }
    // Does nothing on pages without a role. Otherwise it ticks the role and waits until the
    // approval box is enabled, looking the box up at each attempt and accepting that it may be
    // missing. A failed ASSERT here leaves only this helper, not the test that called it.
    void preparaApprovazione(const QString &id) {
        if (QString(riga().ruolo).isEmpty())
            return;
        clicca(QString(riga().ruolo) + "_" + id);
        ASSERT_TRUE(presto([&] {
            auto *b = trova<QCheckBox>("approva_" + id);
            return b && b->isEnabled();
        }));
    }
    // The role sent with call `i`, checked where the page sends one.
    void ruoloInviato(int i) const {
        // Call `i` must already have been recorded, because the list is indexed without a check.
        // It is meant for approvals: the rejections in these tests are sent without ticking a
        // role.
        if (!QString(riga().ruolo).isEmpty()) {
            EXPECT_EQ(fatte()[i].args.value("ruolo"), riga().ruolo);
        }
    }
    // Ticks `box` and waits for its decision to be sent and its sheet closed.
    void decidi(QWidget *pagina, const QString &box) {
        // Counting from the calls already made lets a test take several decisions in a row. The
        // helper does not advance the clock itself, so it suits answers prepared without a delay.
        const qsizetype prima = fatte().size();
        clicca(box);
        ASSERT_TRUE(presto([&] { return fatte().size() == prima + 1; }));
        // The sheet must be gone before the next click, since it lies over the page.
        ASSERT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).isEmpty(); }));
        settle();
    }
    // Sorts its own copy, for comparing lists on a page whose order is not fixed.
    static QStringList ordinati(QStringList l) {
        l.sort();
        return l;
    }
};

TEST_P(DecisioniPagina, ApproverListsOwnRequestsAndApprovesUnderTheSheet) {
    // Of the four requests only r1 and r2 can appear. r2 belongs to another company, so it is
    // listed where `tutteLeAziende` is true. r3 is addressed to someone else, and r4 differs from
    // the head's address only in its capitals, which is enough to keep it out.
    richiesta("r1");
    richiesta("r2", {{"azienda", "Beta"}}, 60); // later: listed first where sorted
    richiesta("r3", indirizzata("altro@acme.it"));
    richiesta("r4", indirizzata("CAPO@acme.it")); // not exactly the user's
    // The delay keeps the answer back until the clock is advanced, so the sheet can be examined
    // while it is open.
    approvazioneRiuscita(riga().funzione, 200ms);
    // The count starts at 4 and is set to 1 just before the click. Finding 1 in the model at the
    // end shows that the page asked for the count again after the decision.
    m_pending["totale"] = 4;
    QWidget *pagina = apri(kCapo);
    ASSERT_TRUE(pagina);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_r1"));
    // Where both are listed r2 comes first, being 60 minutes later than r1.
    EXPECT_EQ(ordine("approvatoreNuovi_"),
              riga().tutteLeAziende ? QStringList({"r2", "r1"}) : QStringList({"r1"}));
    salvaPng(png("approvatore_nuovi"));

    preparaApprovazione("r1");
    m_pending["totale"] = 1;
    clicca("approva_r1");
    // Exactly one overlay must be open. Its texts are read now, because the sheet closes when the
    // answer arrives.
    ASSERT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    const QStringList testi = testiCaricamento(pagina);
    EXPECT_TRUE(testi.contains(riga().titoloApprova)) << testi.join('|').toStdString();
    EXPECT_TRUE(testi.contains(riga().testoApprova)) << testi.join('|').toStdString();
    m_clock.advance(200ms);
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(pagina).isEmpty());
    ASSERT_EQ(fatte().size(), 1);
    EXPECT_EQ(fatte()[0].args.value(riga().chiaveId), "r1");
    EXPECT_EQ(fatte()[0].args.value("azione"), "approva");
    EXPECT_EQ(fatte()[0].args.value("approvatoreEmail"), kCapo);
    ruoloInviato(0);
    EXPECT_TRUE(presto([&] { return modello(pagina)->pendingTotale == 1; }));
    // The outcome lands in the approver's field of the model; decisions from the HR view have
    // fields of their own.
    EXPECT_TRUE(riga().esiti(pagina).approva);
}

TEST_P(DecisioniPagina, AFailedRejectionClosesTheSheetAndShowsTheServersError) {
    richiesta("r1");
    // The call ends with an error after 100 ms. Its message must reach the user unchanged behind
    // "Richiesta Fallita: ", while the code "internal" is not part of the text shown.
    rispondi(riga().funzione,
             [](const QJsonObject &) { return fallimento("internal", "quota esaurita", 100ms); });
    QWidget *pagina = apri(kCapo);
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_r1"));
    clicca("rifiuta_r1");
    ASSERT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    const QStringList testi = testiCaricamento(pagina);
    EXPECT_TRUE(testi.contains(riga().titoloRifiuta)) << testi.join('|').toStdString();
    EXPECT_TRUE(testi.contains(riga().testoRifiuta)) << testi.join('|').toStdString();
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Fallita: quota esaurita"; }));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(pagina).isEmpty());
    ASSERT_EQ(fatte().size(), 1);
    EXPECT_EQ(fatte()[0].args.value(riga().chiaveId), "r1");
    EXPECT_EQ(fatte()[0].args.value("azione"), "rifiuta");
    // The outcome is stored even though the call failed.
    EXPECT_TRUE(riga().esiti(pagina).rifiuta);
}

TEST_P(DecisioniPagina, ADecidedRequestGoesBackToTheServerOnlyOnReEvaluation) {
    // Three decided requests: r5 approved with nothing more asked, r6 approved and r7 rejected,
    // both with a re-evaluation requested. Only the last two may be sent again.
    richiesta("r5", {{"statoRichiesta", "positivo"}});
    richiesta("r6", {{"statoRichiesta", "positivo"},
                     {"rivalutazioneRichiesta", true},
                     {"rivalutazioneMotivo", "Ero in sede"}});
    richiesta("r7", {{"statoRichiesta", "negativo"},
                     {"rivalutazioneRichiesta", true},
                     {"rivalutazioneMotivo", "Orario sbagliato"}});
    approvazioneRiuscita(riga().funzione, 100ms);
    QWidget *pagina = apri(kCapo);
    ASSERT_TRUE(pagina);
    // The tabs count from 0: new requests, then approved ones at 1 and rejected ones at 2.
    sceglieScheda(1);
    ASSERT_TRUE(attendiScheda("approvatoreApprovati_r5"));
    ASSERT_TRUE(attendiScheda("approvatoreApprovati_r6"));
    // Without a re-evaluation request a decided request stays locked.
    EXPECT_TRUE(trova<QCheckBox>("approva_r5")->isChecked());
    EXPECT_FALSE(trova("approva_r5")->isEnabled());
    EXPECT_FALSE(trova("rifiuta_r5")->isEnabled());
    EXPECT_TRUE(trova<QCheckBox>("approva_r6")->isChecked());
    // The box is enabled at once on all three pages: for a re-evaluation no role has to be ticked
    // first, so preparaApprovazione() is not called.
    ASSERT_TRUE(trova("approva_r6")->isEnabled());

    // The box is already ticked, yet clicking it must send an approval again instead of just
    // removing the tick.
    clicca("approva_r6");
    ASSERT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).size() == 1; }));
    const QStringList testi = testiCaricamento(pagina);
    EXPECT_TRUE(testi.contains(riga().titoloApprova)) << testi.join('|').toStdString();
    EXPECT_TRUE(testi.contains(riga().testoRivalutazione)) << testi.join('|').toStdString();
    m_clock.advance(100ms);
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(pagina).isEmpty());

    sceglieScheda(2);
    ASSERT_TRUE(attendiScheda("approvatoreNegati_r7"));
    ASSERT_TRUE(trova("approva_r7")->isEnabled());
    salvaPng(png("approvatore_negati"));
    clicca("approva_r7");
    // The call is recorded as soon as it is sent, while the answer still waits for the clock. That
    // is why the clock is advanced only after this check.
    ASSERT_TRUE(presto([&] { return fatte().size() == 2; }));
    m_clock.advance(100ms);
    EXPECT_TRUE(presto([&] { return ui::ModalOverlay::openOverlays(pagina).isEmpty(); }));
    // The whole list of calls, in the order of the clicks; r5 does not appear because its boxes
    // are locked.
    const QStringList attese = {"r6 approva", "r7 approva"};
    for (int i = 0; i < attese.size(); ++i) {
        EXPECT_EQ(fatte()[i].args.value(riga().chiaveId).toString() + " " +
                      fatte()[i].args.value("azione").toString(),
                  attese[i]);
        EXPECT_EQ(fatte()[i].args.value("approvatoreEmail"), kCapo);
    }
    // A re-evaluation's outcome is shown, not kept in the page's model.
    EXPECT_FALSE(riga().esiti(pagina).approva);
}

TEST_P(DecisioniPagina, HrListsTheCompanyDimsOthersRowsAndNarrowsToThePickedEmployee) {
    // r1 and r6 belong to employee 7, r2 and r4 to employee 9. r3 is from another company and must
    // not be listed, and r4 is already approved, so it belongs to the second tab. The offsets 60,
    // 0 and -60 give the order r2, r1, r6 where the page sorts.
    richiesta("r1"); // the head's
    richiesta("r2", conCampi(indirizzata(kHR), dipendente(9)), 60);
    richiesta("r3", conCampi(indirizzata(kHR), {{"azienda", "Beta"}}));
    richiesta("r4", conCampi(conCampi(indirizzata(kHR), dipendente(9)),
                             {{"statoRichiesta", "positivo"}}));
    richiesta("r6", indirizzata(kHR), -60);
    // Both employees need an account whose "numeroID" equals the number in their requests, because
    // the picker offers people and the list is narrowed by that number.
    for (const auto &[email, numero] : {std::pair{"mario@acme.it", 7}, {"ugo@acme.it", 9}})
        account(email, {{"azienda", "Acme"},
                        {"numeroID", numero},
                        {"name", QString(email).section('@', 0, 0)},
                        {"surname", "X"},
                        {"onOff", true},
                        {"noTimb", false}});
    approvazioneRiuscita(riga().funzione);
    QWidget *pagina = apri(kHR);
    ASSERT_TRUE(pagina);
    // Nobody picks the company here: the page starts on the one of the HR user.
    ASSERT_TRUE(presto([&] { return modello(pagina)->aziendaScelta == QString("Acme"); }));
    ASSERT_TRUE(attendiScheda("hrNuovi_r1"));
    ASSERT_TRUE(attendiScheda("hrNuovi_r2"));
    ASSERT_TRUE(attendiScheda("hrNuovi_r6"));
    const QStringList attese = {"r2", "r1", "r6"};
    // Without a fixed order only the set of cards is compared, by sorting both sides.
    if (riga().ultimaPrima) {
        EXPECT_EQ(ordine("hrNuovi_"), attese);
    } else {
        EXPECT_EQ(ordinati(ordine("hrNuovi_")), ordinati(attese));
    }
    // A request addressed to someone else is drawn at half opacity, and its approval box stays
    // disabled below. One addressed to HR has no effect at all.
    auto *effetto = qobject_cast<QGraphicsOpacityEffect *>(trova("hrNuovi_r1")->graphicsEffect());
    ASSERT_TRUE(effetto);
    EXPECT_DOUBLE_EQ(effetto->opacity(), 0.5);
    preparaApprovazione("r2");
    EXPECT_FALSE(trova("approva_r1")->isEnabled());
    EXPECT_FALSE(trova("hrNuovi_r2")->graphicsEffect());
    salvaPng(png("hr_nuovi"));

    // Rejected before r2 is approved, so this is call 0 and the approval is call 1; the indexes
    // below depend on that order. A rejection needs no role.
    decidi(pagina, "rifiuta_r6");
    EXPECT_EQ(fatte()[0].args.value(riga().chiaveId), "r6");
    EXPECT_EQ(fatte()[0].args.value("azione"), "rifiuta");
    EXPECT_EQ(fatte()[0].args.value("approvatoreEmail"), kHR);
    ASSERT_TRUE(presto([&] { return riga().esiti(pagina).rifiutaHR; }));
    decidi(pagina, "approva_r2");
    EXPECT_EQ(fatte()[1].args.value(riga().chiaveId), "r2");
    EXPECT_EQ(fatte()[1].args.value("azione"), "approva");
    EXPECT_EQ(fatte()[1].args.value("approvatoreEmail"), kHR);
    ruoloInviato(1);
    ASSERT_TRUE(presto([&] { return riga().esiti(pagina).approvaHR; }));

    clicca("scegli_dipendente");
    ASSERT_TRUE(presto([&] { return trova("scelta_persona_9") != nullptr; }));
    clicca("scelta_persona_9");
    ASSERT_TRUE(presto([&] { return modello(pagina)->idUtenteScelto == 9; }));
    // r1 and r6 disappear because they belong to employee 7. r2 is still among the new requests
    // after its approval, since the prepared answer does not change the stored request.
    ASSERT_TRUE(presto([&] { return ordine("hrNuovi_") == QStringList{"r2"}; }));
    sceglieScheda(1);
    EXPECT_TRUE(attendiScheda("hrApprovati_r4"));

    // Let go under two other pages, it comes back on the person and tab chosen.
    pagina = copriETorna(pagina->metaObject()->className());
    // `pagina` now holds the page that came back. Pointers to widgets of the earlier page must not
    // be used from here on, so model and cards are looked up again through it.
    ASSERT_TRUE(pagina);
    EXPECT_EQ(modello(pagina)->aziendaScelta, QString("Acme"));
    EXPECT_EQ(modello(pagina)->idUtenteScelto, 9);
    EXPECT_EQ(modello(pagina)->tabController(0)->index(), 1);
    EXPECT_TRUE(attendiScheda("hrApprovati_r4"));
    salvaPng(png("hr_dopo_indietro"));
}

// Shows that dimming and locking are separate: the card is dimmed because it is addressed to the
// head, but an administrator can still decide it.
TEST_P(DecisioniPagina, AdministratorDecidesRowsAddressedToOthers) {
    richiesta("r1");
    account("admin@acme.it", {{"azienda", "Acme"},
                              {"grado", 3},
                              {"livelloGestione", "Amministratore"},
                              {"privacy", true}});
    approvazioneRiuscita(riga().funzione);
    QWidget *pagina = apri("admin@acme.it");
    ASSERT_TRUE(attendiScheda("hrNuovi_r1"));
    EXPECT_TRUE(trova("hrNuovi_r1")->graphicsEffect()); // dimmed, yet decidable
    preparaApprovazione("r1");
    ASSERT_TRUE(trova("approva_r1")->isEnabled());
    // The same card is decided twice, which works because the prepared answer leaves the stored
    // request as it was. The role was ticked before the rejection and must still be sent with the
    // approval, call 1.
    decidi(pagina, "rifiuta_r1");
    decidi(pagina, "approva_r1");
    EXPECT_EQ(fatte()[0].args.value("azione"), "rifiuta");
    EXPECT_EQ(fatte()[1].args.value("azione"), "approva");
    // The calls carry the administrator's own address, not that of the head to whom the request
    // was addressed.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(fatte()[i].args.value("approvatoreEmail"), "admin@acme.it");
    ruoloInviato(1);
}

TEST_P(DecisioniPagina, LinkedAccountRequestAsksFirst) {
    richiestaDelCollegato();
    apri(kHR);
    ASSERT_TRUE(attendiScheda("hrNuovi_r2"));
    // Being addressed to a linked account counts as being addressed to HR, so the card is not
    // dimmed.
    EXPECT_FALSE(trova("hrNuovi_r2")->graphicsEffect());
    preparaApprovazione("r2");
    EXPECT_FALSE(trova("approva_r1")->isEnabled()); // the head's, not mine
    clicca("approva_r2");
    ASSERT_TRUE(presto([&] { return trova("dialog_confirm") != nullptr; }));
    // Nothing may be sent while the question is still open; the call leaves only after the
    // confirmation.
    EXPECT_TRUE(fatte().isEmpty());
    clicca("dialog_confirm");
    ASSERT_TRUE(presto([&] { return fatte().size() == 1; }));
    EXPECT_EQ(fatte()[0].args.value(riga().chiaveId), "r2");
    EXPECT_EQ(fatte()[0].args.value("azione"), "approva");
    // The decision is sent under HR's own address, although the request names the linked account.
    EXPECT_EQ(fatte()[0].args.value("approvatoreEmail"), kHR);
}

// The count and the linked accounts answer after the lists are shown: a
// card addressed to a linked account turns decidable when they arrive.
TEST_P(DecisioniPagina, LinkedAccountsArrivingLateMakeTheirCardsDecidable) {
    richiestaDelCollegato();
    // The steps that apri() would join are taken one by one, so that the delay can be set after
    // signing in and before the page is opened.
    avvia();
    accedi(kHR);
    m_ritardo = 500ms;
    m_app->router()->pushNamed(riga().rotta);
    ASSERT_TRUE(attendiPagina(riga().classe));
    QWidget *pagina = paginaCorrente();
    // The clock has not moved yet, so these cards appear without waiting for the delayed answers.
    ASSERT_TRUE(attendiScheda("hrNuovi_r2"));
    ASSERT_TRUE(attendiScheda("hrNuovi_r1"));
    // Makes sure the late state is really the one being tested: had the linked accounts already
    // arrived, the rest would pass without proving anything.
    ASSERT_TRUE(modello(pagina)->accountCollegatiInfo.isEmpty());
    EXPECT_TRUE(trova("hrNuovi_r2")->graphicsEffect());

    m_clock.advance(500ms);
    ASSERT_TRUE(presto([&] { return !modello(pagina)->accountCollegatiInfo.isEmpty(); }));
    // The card is looked up at each attempt, and may be missing for a moment, because its look
    // changes after the linked accounts reach the model.
    ASSERT_TRUE(presto([&] {
        QWidget *scheda = trova("hrNuovi_r2");
        return scheda && !scheda->graphicsEffect();
    }));
    // Lets pending work finish, so that the checks on r1 see the final state and not one about to
    // change.
    settle();
    EXPECT_TRUE(trova("hrNuovi_r1")->graphicsEffect()); // the head's stays dimmed
    preparaApprovazione("r2");
    EXPECT_TRUE(trova("approva_r2")->isEnabled());
    EXPECT_FALSE(trova("approva_r1")->isEnabled());
    salvaPng(png("hr_collegato_tardi"));
    // A card that became decidable late still asks for confirmation, like one that was so from the
    // start.
    clicca("approva_r2");
    ASSERT_TRUE(presto([&] { return trova("dialog_confirm") != nullptr; }));
    clicca("dialog_confirm");
    ASSERT_TRUE(presto([&] { return fatte().size() == 1; }));
    EXPECT_EQ(fatte()[0].args.value(riga().chiaveId), "r2");
}

// The real start-up: the head signs in, goes through "Menu" to the page's
// entry and approves a request.
class PercorsoDecisioni : public DecisioniPagina {};

// Unlike the other tests it does not jump to the route: login, home page and menu must lead there.
// It covers the menu entry's name and its link to the page, which apri() skips.
TEST_P(PercorsoDecisioni, HeadApprovesFromTheMenu) {
    richiesta("r1");
    approvazioneRiuscita(riga().funzione);
    avviaProgramma();
    accediDalLogin(kCapo);
    ASSERT_TRUE(attendiPagina("orv::TimeHomeV2Widget"));
    ASSERT_TRUE(presto([this] { return trova("bottone_menu") != nullptr; }));
    clicca("bottone_menu");
    // The entry's object name holds the visible label, spaces included, as in "menu_Valuta
    // Permesso", so renaming a menu entry means updating `voceMenu`.
    const QString voce = QString("menu_") + riga().voceMenu;
    ASSERT_TRUE(presto([&] { return trova(voce) != nullptr; }));
    settle();
    clicca(voce);
    ASSERT_TRUE(attendiPagina(riga().classe));
    ASSERT_TRUE(attendiScheda("approvatoreNuovi_r1"));
    preparaApprovazione("r1");
    clicca("approva_r1");
    // The answer is prepared without a delay, so the message arrives without touching the clock
    // and the loading sheet is not examined here.
    ASSERT_TRUE(presto([&] { return messaggio() == "Richiesta Completata"; }));
    salvaPng(png("percorso"));
    ASSERT_EQ(fatte().size(), 1);
    EXPECT_EQ(fatte()[0].args.value(riga().chiaveId), "r1");
    EXPECT_EQ(fatte()[0].args.value("azione"), "approva");
    EXPECT_EQ(fatte()[0].args.value("approvatoreEmail"), kCapo);
    ruoloInviato(0);
}

// The name becomes the end of the test's name, as in "/Permessi" instead of "/0". GoogleTest wants
// such names unique and made of letters, digits and underscores, so `nome` in the table must keep
// to that.
std::string nomeRigaDecisioni(const ::testing::TestParamInfo<RigaDecisioni> &info) {
    return info.param.nome;
}

// Each test of the suite runs once per table row, so a row added to the table is picked up here
// without further changes.
INSTANTIATE_TEST_SUITE_P(Pagine, DecisioniPagina, ::testing::ValuesIn(kRigheDecisioni),
                         nomeRigaDecisioni);
// A derived fixture is a suite of its own and does not inherit the instantiation above; without
// this one the menu test would not run for any page.
INSTANTIATE_TEST_SUITE_P(Pagine, PercorsoDecisioni, ::testing::ValuesIn(kRigheDecisioni),
                         nomeRigaDecisioni);

} // namespace
} // namespace orv::test
