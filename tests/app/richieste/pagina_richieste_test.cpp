/*
 * Drives the calendar page through the running app, from stored requests to what its tabs, rows,
 * sheets and messages show. A test writes documents and scripts server replies first, then signs
 * in and opens the page with `entra`, waits for the tabs, and acts by clicking and typing on
 * widgets found by object name. Later writes to the database reach the page through its live
 * query, so their effects are waited for. Scripted replies with a delay are released by moving the
 * fixture's clock. The last tests use long lists to check that row widgets, scroll position and
 * search survive changes and covered pages.
 */
#include "backend/schema/util/firestore_util.h"
#include "components/navigazione/componenti_condivisi.h"
#include "platform/core/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "tests/app/support/pagina_test.h"
#include "time_utenti/malattia/sheet_dettaglio_malattia.h"
#include "time_utenti/richieste/barra_cerca_richieste.h"
#include "time_utenti/richieste/pannello_richieste.h"
#include "time_utenti/richieste/richiedi_rivalutazione_dialog.h"
#include "time_utenti/richieste/time_tutte_le_richieste_widget.h"
#include "time_utenti/time_calendario_v2_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

// The year is fixed to 2025, so the tests give month and day, and the expected texts such as
// "5/3/2025" follow from that.
QDateTime oraRomaRichieste(int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(2025, m, d), QTime(h, min), core::romeTimeZone());
}

class PaginaRichiesteTest : public PaginaTest {
protected:
    static constexpr const char *kEmail = "anna@example.com";

    // A request of the employee (number 57 at Acme) in `stato`.
    void richiesta(const QString &id, const QString &stato, const QString &tipo,
                   QVariantMap campi = {}) {
        // The status picks the tab: "zero" is in progress, "positivo" approved, "negativo" denied.
        // Status and kind overwrite whatever `campi` holds for them.
        campi.insert(QStringLiteral("statoRichiesta"), stato);
        campi.insert(QStringLiteral("tipoRichiesta"), tipo);
        // Owner number and company are filled in just when the caller left them out, so a test can
        // write a request of another employee or of another company.
        if (!campi.contains(QStringLiteral("IdUtente")))
            campi.insert(QStringLiteral("IdUtente"), 57);
        if (!campi.contains(QStringLiteral("azienda")))
            campi.insert(QStringLiteral("azienda"), QStringLiteral("Acme"));
        // Requests written here share one update time, even if `campi` brings its own. Tests that
        // depend on the order of the rows write their documents themselves, with distinct times.
        campi.insert(QStringLiteral("dataAggiornamento"), oraRomaRichieste(6, 1, 10));
        scrivi(QStringLiteral("tutteLeRichieste/") + id, campi);
    }

    // Passing an empty map creates an account without an employee number. Company and privacy
    // consent are set in either case. The ASSERT below ends just this helper, not the test, so
    // callers check `attendiTabelle` next.
    void entra(QVariantMap campi = {{QStringLiteral("numeroID"), 57}}, int larghezza = 1280) {
        campi.insert(QStringLiteral("azienda"), QStringLiteral("Acme"));
        campi.insert(QStringLiteral("privacy"), true);
        account(QString::fromLatin1(kEmail), campi);
        avvia(larghezza);
        accedi(QString::fromLatin1(kEmail));
        m_app->router()->pushNamed(QStringLiteral("timeCalendarioV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));
        settle();
    }

    // Gives null while another page is on top, and callers use the result directly. Call it when
    // the calendar page is known to be showing.
    TimeCalendarioV2Widget *pagina() const {
        return qobject_cast<TimeCalendarioV2Widget *>(paginaCorrente());
    }
    // Polls for up to 5 seconds and lets the interface settle even after a timeout, then reports
    // whether the condition was met. The caller has to check the result.
    bool attendi(const std::function<bool()> &condizione) {
        const bool ok = QTest::qWaitFor(condizione, 5000);
        settle();
        return ok;
    }
    // The tabs stand for a list that could be opened. A refused query shows an error label
    // instead, and a long list may still need a wait for its count.
    bool attendiTabelle() {
        return attendi([this] { return trova(QStringLiteral("linguetta_zero")) != nullptr; });
    }

    // The text carries both name and count, as in "In Corso 2", so one comparison checks the two.
    // A missing tab gives an empty string.
    QString scheda(const char *stato) const {
        QWidget *l = trova(QStringLiteral("linguetta_") + QLatin1String(stato));
        return l ? l->findChild<QLabel *>(QStringLiteral("linguetta_testo"))->text() : QString();
    }
    // The ids of the rows of a column, top to bottom.
    QStringList righe(const char *stato) const {
        QStringList ids;
        QWidget *c = pagina()->pannello()->findChild<QWidget *>(QStringLiteral("colonna_") +
                                                                QLatin1String(stato));
        if (!c)
            return ids;
        // Row widgets are named "riga-" plus the document id, so dropping five characters turns
        // "riga-p1" into "p1". In a long tab this lists the rows that have a widget, not the full
        // count shown on the tab.
        for (auto *r : c->findChildren<TimeTutteLeRichiesteWidget *>())
            ids.append(r->objectName().mid(5));
        return ids;
    }
    // Whether the tab's icon stands above its text (else beside it).
    bool iconaSopra(const char *stato) const {
        QWidget *tab = trova(QStringLiteral("linguetta_") + QLatin1String(stato));
        auto *testo = tab->findChild<QLabel *>(QStringLiteral("linguetta_testo"));
        // The first direct child that is not the text label is taken as the icon. It counts as
        // above when its bottom edge ends before the label begins.
        for (QWidget *w : tab->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w != testo)
                return w->geometry().bottom() < testo->geometry().top();
        return false;
    }
    // Searches inside one row because the same child names recur in other rows. Null means that
    // the row or the child is absent, which tests use to check that a button is not offered.
    QWidget *inRiga(const QString &id, const QString &nome) const {
        QWidget *r = trova(QStringLiteral("riga-") + id);
        return r ? r->findChild<QWidget *>(nome) : nullptr;
    }
    void premiIn(const QString &id, const QString &nome) {
        QWidget *w = inRiga(id, nome);
        ASSERT_TRUE(w) << "no " << nome.toStdString() << " in row " << id.toStdString();
        QPoint punto = w->rect().center();
        // The click goes to the child under the centre point, as a real press would, with the
        // point mapped to that child's coordinates. QTest sends the event straight to the widget
        // it is given.
        if (QWidget *figlio = w->childAt(punto)) {
            punto = figlio->mapFrom(w, punto);
            w = figlio;
        }
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, punto);
        settle();
    }
    // A missing row or label also reads as an empty string, so compare with a non-empty text to
    // prove that the label exists.
    QString testoRiga(const QString &id, const char *nome) const {
        auto *l = qobject_cast<QLabel *>(inRiga(id, QString::fromLatin1(nome)));
        return l ? l->text() : QString();
    }
    // Goes through the open overlays and not just the first, since the dialog may not be alone.
    // Null means that no re-evaluation dialog is open.
    RichiediRivalutazioneDialog *dialogo() const {
        for (ui::ModalOverlay *o : ui::ModalOverlay::openOverlays(m_app))
            if (auto *d = qobject_cast<RichiediRivalutazioneDialog *>(o->content()))
                return d;
        return nullptr;
    }
};

// Five requests of the employee are spread over the tabs as 2, 2 and 1. Two more belong to someone
// else or to another company, so a count of 3 or 4 in the first tab would mean that a filter on
// owner or company is lost.
TEST_F(PaginaRichiesteTest, RowsInTheirTabsFollowTheSearch) {
    richiesta(QStringLiteral("f1"), QStringLiteral("zero"), QStringLiteral("ferie"),
              {{QStringLiteral("inizioFerie"), oraRomaRichieste(3, 5)},
               {QStringLiteral("fineFerie"), oraRomaRichieste(3, 7)}});
    richiesta(QStringLiteral("p1"), QStringLiteral("zero"), QStringLiteral("permesso"),
              {{QStringLiteral("dataPermit"), oraRomaRichieste(4, 2)},
               {QStringLiteral("permit"), QStringLiteral("9:00 - 11:00")}});
    richiesta(QStringLiteral("f2"), QStringLiteral("positivo"), QStringLiteral("ferie"),
              {{QStringLiteral("inizioFerie"), oraRomaRichieste(8, 1)}});
    // The flag marks a re-evaluation already asked for. Below, this row shows the mark and no
    // button, while `f2` in the same tab still offers the button.
    richiesta(QStringLiteral("t1"), QStringLiteral("positivo"), QStringLiteral("timbratura"),
              {{QStringLiteral("orarioTimbratura"), oraRomaRichieste(3, 5, 9, 5)},
               {QStringLiteral("rivalutazioneRichiesta"), true}});
    richiesta(QStringLiteral("m1"), QStringLiteral("negativo"),
              QStringLiteral("assenzaGiustificata"),
              {{QStringLiteral("tipoAssenzaGiust"), QStringLiteral("Malattia")},
               {QStringLiteral("numeroProtocollo"), QStringLiteral("123")},
               {QStringLiteral("dataInizioAssenzaGiust"), oraRomaRichieste(2, 10)}});
    // Someone else's, and the same number in another company.
    richiesta(QStringLiteral("altro"), QStringLiteral("zero"), QStringLiteral("ferie"),
              {{QStringLiteral("IdUtente"), 58}});
    richiesta(QStringLiteral("altrove"), QStringLiteral("zero"), QStringLiteral("ferie"),
              {{QStringLiteral("azienda"), QStringLiteral("Beta")}});
    entra();
    ASSERT_TRUE(attendiTabelle());

    EXPECT_EQ(scheda("zero"), QStringLiteral("In Corso 2"));
    EXPECT_EQ(scheda("positivo"), QStringLiteral("Approvate 2"));
    EXPECT_EQ(scheda("negativo"), QStringLiteral("Negate 1"));
    EXPECT_EQ(righe("zero").size(), 2);
    EXPECT_FALSE(iconaSopra("zero"));
    // Nothing follows the dash for this leave. A sickness absence has its type there and, when it
    // has a number, the protocol, as the title of `m1` below shows.
    EXPECT_EQ(testoRiga(QStringLiteral("f1"), "riga_titolo"), QStringLiteral("ferie - "));
    EXPECT_EQ(testoRiga(QStringLiteral("f1"), "riga_principale"), QStringLiteral("5/3/2025"));
    EXPECT_EQ(testoRiga(QStringLiteral("p1"), "riga_secondario"), QStringLiteral("9:00 - 11:00"));
    // A request in progress can be withdrawn but not re-evaluated. For the approved leave `f2` it
    // is the other way round.
    EXPECT_TRUE(inRiga(QStringLiteral("f1"), QStringLiteral("riga_cestino")));
    EXPECT_FALSE(inRiga(QStringLiteral("f1"), QStringLiteral("riga_chiedi_rivalutazione")));
    salvaPng(QStringLiteral("richieste_in_corso"));

    clicca(QStringLiteral("linguetta_positivo"));
    EXPECT_FALSE(inRiga(QStringLiteral("f2"), QStringLiteral("riga_cestino")));
    EXPECT_TRUE(inRiga(QStringLiteral("f2"), QStringLiteral("riga_chiedi_rivalutazione")));
    EXPECT_EQ(testoRiga(QStringLiteral("f2"), "riga_principale"), QStringLiteral("1/8/2025"));
    EXPECT_TRUE(inRiga(QStringLiteral("t1"), QStringLiteral("riga_rivalutazione_richiesta")));
    EXPECT_FALSE(inRiga(QStringLiteral("t1"), QStringLiteral("riga_chiedi_rivalutazione")));
    clicca(QStringLiteral("linguetta_negativo"));
    EXPECT_EQ(testoRiga(QStringLiteral("m1"), "riga_titolo"),
              QStringLiteral("A.Giustificata - Malattia · Prot. 123"));
    // Being denied is not enough to get the button: this justified absence lacks it, while denied
    // permits, clock-ins and leaves have it in the re-evaluation test.
    EXPECT_FALSE(inRiga(QStringLiteral("m1"), QStringLiteral("riga_chiedi_rivalutazione")));
    salvaPng(QStringLiteral("richieste_negate"));

    // The search: the actions give way to the bar.
    ASSERT_TRUE(trova(QStringLiteral("azione_ferie")));
    clicca(QStringLiteral("richieste_cerca"));
    EXPECT_FALSE(trova(QStringLiteral("azione_ferie")));
    digita(QStringLiteral("cerca_testo"), QStringLiteral("ferie"));
    // The counts of the tabs follow the search together, not just that of the open one: `f1` and
    // `f2` match "ferie", while `p1`, `t1` and `m1` drop out.
    EXPECT_EQ(scheda("zero"), QStringLiteral("In Corso 1"));
    EXPECT_EQ(scheda("positivo"), QStringLiteral("Approvate 1"));
    EXPECT_EQ(scheda("negativo"), QStringLiteral("Negate 0"));
    // The denied tab is still selected and its one request does not match. The text speaks of a
    // result, unlike "Nessuna richiesta", which is shown when there is no search.
    auto *vuota = trova<QLabel>(QStringLiteral("colonna_vuota"));
    ASSERT_TRUE(vuota);
    EXPECT_EQ(vuota->text(), QStringLiteral("Nessun risultato in questa colonna"));
    salvaPng(QStringLiteral("richieste_ricerca"));

    // Only a kind chosen is a search too; clearing it keeps the bar open.
    digita(QStringLiteral("cerca_testo"), QString());
    clicca(QStringLiteral("pillola_trasferta"));
    EXPECT_EQ(scheda("zero"), QStringLiteral("In Corso 0"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("colonna_vuota"))->text(),
              QStringLiteral("Nessun risultato in questa colonna"));
    clicca(QStringLiteral("azzera_ricerca"));
    EXPECT_EQ(pagina()->tipo(), std::nullopt);
    EXPECT_TRUE(trova(QStringLiteral("cerca_testo")));
    EXPECT_EQ(scheda("negativo"), QStringLiteral("Negate 1"));
    EXPECT_EQ(scheda("zero"), QStringLiteral("In Corso 2"));

    // Closing forgets text and kind; a new opening starts empty with "Tutte".
    digita(QStringLiteral("cerca_testo"), QStringLiteral("marzo"));
    clicca(QStringLiteral("pillola_ferie"));
    clicca(QStringLiteral("richieste_cerca"));
    EXPECT_TRUE(trova(QStringLiteral("azione_ferie")));
    EXPECT_EQ(scheda("zero"), QStringLiteral("In Corso 2"));
    clicca(QStringLiteral("richieste_cerca"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("cerca_testo"))->text(), QString());
    EXPECT_EQ(pagina()->tipo(), std::nullopt);
}

TEST_F(PaginaRichiesteTest, WithdrawalShowsItsLoadingSheetAndClosesItWhateverCameOnTop) {
    richiesta(QStringLiteral("f1"), QStringLiteral("zero"), QStringLiteral("ferie"));
    richiesta(QStringLiteral("p1"), QStringLiteral("zero"), QStringLiteral("permesso"));
    // The reply is held for 500 ms of the test clock, which keeps the loading sheet open long
    // enough to inspect. It is only a scripted answer: the documents stay in the database.
    rispondi(QStringLiteral("eliminaRichiestaPendente"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}}, 500ms);
    });
    entra();
    ASSERT_TRUE(attendiTabelle());

    // The first pass leaves the loading sheet on top, the second pushes another page over it. In
    // both the sheet must go when the answer arrives, and the second pass also checks that the
    // pushed page is still there.
    for (const bool altraPagina : {false, true}) {
        const QString id = altraPagina ? QStringLiteral("p1") : QStringLiteral("f1");
        SCOPED_TRACE(id.toStdString());
        premiIn(id, QStringLiteral("riga_cestino"));
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
        ASSERT_EQ(aperti.size(), 1);
        auto *caricamento = qobject_cast<BSloadingWidget *>(aperti.first()->content());
        ASSERT_TRUE(caricamento);
        EXPECT_EQ(caricamento->etichettaTesto()->text(),
                  QStringLiteral("Puoi cancellare solo Richieste che non sono state valutate"));
        EXPECT_TRUE(caricamento->findChild<QLabel *>() != nullptr);
        if (altraPagina) {
            m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
            settle();
        } else {
            salvaPng(QStringLiteral("richieste_eliminazione"));
        }
        // Releases the held reply. Until here the sheet must stay open, so its checks and the push
        // of the other page come before this line.
        m_clock.advance(500ms);
        ASSERT_TRUE(attendi([this] { return ui::ModalOverlay::openOverlays(m_app).isEmpty(); }));
        EXPECT_EQ(messaggio(), QStringLiteral("Richiesta cancellata correttamente"));
        if (altraPagina) {
            EXPECT_EQ(paginaMostrata(), QStringLiteral("orv::TimeHomeV2Widget"));
        }
    }
    const QList<Chiamata> fatte = chiamate(QStringLiteral("eliminaRichiestaPendente"));
    ASSERT_EQ(fatte.size(), 2);
    EXPECT_EQ(fatte[0].args.value("tutteLeRichiesteDocId").toString(), QStringLiteral("f1"));
    // The second pass ended on the home page, so it is popped before the rows of the calendar are
    // read.
    m_app->router()->pop();
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));
    // The server removes the entry: the row leaves with the live query.
    ASSERT_TRUE(
        esegui(m_db->remove(db::DocumentReference(QStringLiteral("tutteLeRichieste/f1")))).ok());
    EXPECT_TRUE(attendi([this] { return righe("zero") == QStringList{QStringLiteral("p1")}; }));
    EXPECT_EQ(scheda("zero"), QStringLiteral("In Corso 1"));
}

// One re-evaluation case. `campi` goes into the index document, and `letturaFerieFallita` makes
// reads fail while sending. `messaggio` is used just when nothing is sent, where null stands for
// the "non riconducibile" text.
struct CasoRivalutazione {
    const char *nome;
    const char *tipo;
    QVariantMap campi;
    bool letturaFerieFallita;
    const char *documentId; // nullptr: nothing is sent
    const char *messaggio;
};

// The server needs the id of the source document, not that of the index entry. A stored source id
// is used as it is, a permit without one falls back to the index id, and a leave is looked up by
// its code among the employee's own leaves. No match, two matches or a missing code send nothing.
TEST_F(PaginaRichiesteTest, ReEvaluationFindsTheSourceDocument) {
    const QString nonRiconducibile =
        QStringLiteral("Errore: richiesta non riconducibile a un documento univoco: contatta "
                       "l'amministratore");
    auto conCodice = [](const char *codice) {
        return QVariantMap{{QStringLiteral("codiceRichiesta"), QString::fromLatin1(codice)}};
    };
    // Leave documents: one with code F-1, two with F-2, one of another employee with F-3.
    const QList<std::tuple<QString, QString, int>> ferie{
        {QStringLiteral("fe1"), QStringLiteral("F-1"), 57},
        {QStringLiteral("fe2a"), QStringLiteral("F-2"), 57},
        {QStringLiteral("fe2b"), QStringLiteral("F-2"), 57},
        {QStringLiteral("fe3"), QStringLiteral("F-3"), 58}};
    for (const auto &[id, codice, numero] : ferie)
        scrivi(QStringLiteral("Ferie/") + id,
               {{QStringLiteral("codiceFerie"), codice},
                {QStringLiteral("idUtente"), numero},
                {QStringLiteral("azienda"), QStringLiteral("Acme")}});
    // The position in this array names the document: case 0 is written as "r0", the id that its
    // expectation holds. Moving the permit case means changing that id too, or the test fails.
    const CasoRivalutazione casi[] = {
        {"permit without source id sends the index id", "permesso", {}, false, "r0", nullptr},
        {"source id wins",
         "timbratura",
         {{QStringLiteral("richiestaDocumentId"), QStringLiteral("src")}},
         false,
         "src",
         nullptr},
        {"leave found by its code", "ferie", conCodice("F-1"), false, "fe1", nullptr},
        {"leave of another employee's code", "ferie", conCodice("F-3"), false, nullptr, nullptr},
        {"leave with two matches", "ferie", conCodice("F-2"), false, nullptr, nullptr},
        {"leave without code", "ferie", {}, false, nullptr, nullptr},
        {"failing read of Ferie", "ferie", conCodice("F-1"), true, nullptr,
         "Errore: lettura non riuscita"},
    };
    const int n = int(std::size(casi));
    // The requests are written before the page opens, so the rows of the different cases stand in
    // the denied tab together and one visit serves them.
    for (int i = 0; i < n; ++i)
        richiesta(QStringLiteral("r%1").arg(i), QStringLiteral("negativo"),
                  QString::fromLatin1(casi[i].tipo), casi[i].campi);
    rispondi(QStringLiteral("richiediRivalutazione"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}});
    });
    entra();
    ASSERT_TRUE(attendiTabelle());
    clicca(QStringLiteral("linguetta_negativo"));

    for (int i = 0; i < n; ++i) {
        const CasoRivalutazione &c = casi[i];
        SCOPED_TRACE(c.nome);
        const QString id = QStringLiteral("r%1").arg(i);
        // Recorded calls add up over the loop, so the number before the click is kept. One more
        // call means sent, the same number means refused.
        const qsizetype inviate = chiamate(QStringLiteral("richiediRivalutazione")).size();
        premiIn(id, QStringLiteral("riga_chiedi_rivalutazione"));
        ASSERT_TRUE(attendi([this] { return dialogo() != nullptr; }));
        EXPECT_FALSE(dialogo()->inviaAttivo());
        // Blanks do not count as a reason, so the send button stays off. The next text has blanks
        // around it, and the call must carry it trimmed as "Ho il certificato".
        digita(QStringLiteral("motivo_rivalutazione"), QStringLiteral("   "));
        EXPECT_FALSE(dialogo()->inviaAttivo());
        digita(QStringLiteral("motivo_rivalutazione"), QStringLiteral("  Ho il certificato  "));
        ASSERT_TRUE(dialogo()->inviaAttivo());
        if (i == 0)
            salvaPng(QStringLiteral("richieste_rivalutazione"));
        // Reads are broken only once the dialog is open, because opening it re-reads the request
        // and would fail first. They are restored after the message, or the next case could not
        // open its dialog.
        if (c.letturaFerieFallita)
            falliscanoLetture(QStringLiteral("unavailable"));
        clicca(QStringLiteral("rivalutazione_invia"));
        ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
        falliscanoLetture(QString());
        const QList<Chiamata> fatte = chiamate(QStringLiteral("richiediRivalutazione"));
        if (c.documentId) {
            ASSERT_EQ(fatte.size(), inviate + 1);
            const QJsonObject args = fatte.last().args;
            EXPECT_EQ(args.value("documentId").toString(), QLatin1String(c.documentId));
            EXPECT_EQ(args.value("tipoRichiesta").toString(), QLatin1String(c.tipo));
            EXPECT_EQ(args.value("motivo").toString(), QStringLiteral("Ho il certificato"));
            EXPECT_EQ(messaggio(), QStringLiteral("Richiesta di rivalutazione inviata"));
        } else {
            EXPECT_EQ(fatte.size(), inviate);
            EXPECT_EQ(messaggio(),
                      c.messaggio ? QString::fromLatin1(c.messaggio) : nonRiconducibile);
        }
        // The loop waits for a message that is not empty, so the old one must be gone before the
        // next case. Otherwise that wait would end at once on stale text.
        ui::hideCurrentMessage(m_app);
        settle();
    }
}

// Two pages opened while the server answers a re-evaluation request: the
// page stays whole and shows the outcome once the answer comes.
TEST_F(PaginaRichiesteTest, ReEvaluationAnsweredWhileCoveredShowsItsMessage) {
    using namespace std::chrono_literals;
    richiesta(QStringLiteral("r0"), QStringLiteral("negativo"), QStringLiteral("permesso"));
    rispondi(QStringLiteral("richiediRivalutazione"), [](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}}, 2s); // held until the clock moves
    });
    entra();
    ASSERT_TRUE(attendiTabelle());
    clicca(QStringLiteral("linguetta_negativo"));
    premiIn(QStringLiteral("r0"), QStringLiteral("riga_chiedi_rivalutazione"));
    ASSERT_TRUE(attendi([this] { return dialogo() != nullptr; }));
    digita(QStringLiteral("motivo_rivalutazione"), QStringLiteral("Ho il certificato"));
    clicca(QStringLiteral("rivalutazione_invia"));
    // Waiting for the recorded call makes sure that the request has left the page before other
    // pages cover it.
    ASSERT_TRUE(
        attendi([this] { return chiamate(QStringLiteral("richiediRivalutazione")).size() == 1; }));
    ASSERT_TRUE(copriConAzioneInCorso(QStringLiteral("orv::TimeCalendarioV2Widget"), [&] {
        // Moves the clock by the 2 s for which the reply is held, so the answer cannot come before
        // this callback runs. The message is then checked inside the same callback.
        m_clock.advance(2s);
        EXPECT_TRUE(attendi([this] {
            return messaggio() == QStringLiteral("Richiesta di rivalutazione inviata");
        }));
    }));
}

TEST_F(PaginaRichiesteTest, ReEvaluationOfARequestThatCannotBeReadOpensNoDialog) {
    richiesta(QStringLiteral("r"), QStringLiteral("positivo"), QStringLiteral("permesso"));
    entra();
    ASSERT_TRUE(attendiTabelle());
    clicca(QStringLiteral("linguetta_positivo"));
    // Deleted meanwhile: the re-read fails.
    falliscanoLetture(QStringLiteral("not-found"));
    premiIn(QStringLiteral("r"), QStringLiteral("riga_chiedi_rivalutazione"));
    ASSERT_TRUE(attendi([this] { return !messaggio().isEmpty(); }));
    EXPECT_EQ(messaggio(), QStringLiteral("Errore: impossibile rileggere la richiesta: riprova"));
    EXPECT_FALSE(dialogo());

    // Cancelling the dialog sends nothing.
    falliscanoLetture(QString());
    premiIn(QStringLiteral("r"), QStringLiteral("riga_chiedi_rivalutazione"));
    ASSERT_TRUE(attendi([this] { return dialogo() != nullptr; }));
    // The field keeps 500 characters: typing 600 leaves the counter at "500/500".
    digita(QStringLiteral("motivo_rivalutazione"), QString(600, QLatin1Char('x')));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("motivo_contatore"))->text(), QStringLiteral("500/500"));
    clicca(QStringLiteral("rivalutazione_annulla"));
    EXPECT_FALSE(dialogo());
    // Covers both halves of the test: neither the failed re-read nor the cancelled dialog may have
    // called the server.
    EXPECT_TRUE(chiamate(QStringLiteral("richiediRivalutazione")).isEmpty());
}

// Both rows have the kind "assenzaGiustificata". The absence type decides: "Malattia" opens the
// sheet on a click, "Lutto" opens nothing.
TEST_F(PaginaRichiesteTest, SicknessRowOpensItsDetailSheet) {
    richiesta(QStringLiteral("m1"), QStringLiteral("zero"), QStringLiteral("assenzaGiustificata"),
              {{QStringLiteral("tipoAssenzaGiust"), QStringLiteral("Malattia")}});
    richiesta(QStringLiteral("a1"), QStringLiteral("zero"), QStringLiteral("assenzaGiustificata"),
              {{QStringLiteral("tipoAssenzaGiust"), QStringLiteral("Lutto")}});
    entra();
    ASSERT_TRUE(attendiTabelle());
    clicca(QStringLiteral("riga-a1"));
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(m_app).isEmpty());
    // Taken before the sheet opens, so that after closing it the page must show at least one
    // rebuild more than this.
    const int prima = pagina()->ricostruzioni();
    clicca(QStringLiteral("riga-m1"));
    const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(m_app);
    ASSERT_EQ(aperti.size(), 1);
    // The sheet may be the overlay's content itself or sit inside it, so both are accepted.
    EXPECT_TRUE(aperti.first()->content()->findChild<SheetDettaglioMalattia *>() ||
                qobject_cast<SheetDettaglioMalattia *>(aperti.first()->content()));
    aperti.first()->dismiss();
    EXPECT_TRUE(attendi([&] { return pagina()->ricostruzioni() > prima; }));
}

// One stored request has the owner number 0. An account without a number must not be read as
// number 0, or that request would be listed.
TEST_F(PaginaRichiesteTest, NoEmployeeNumberListsNothingUntilTheNumberArrives) {
    richiesta(QStringLiteral("zero0"), QStringLiteral("zero"), QStringLiteral("ferie"),
              {{QStringLiteral("IdUtente"), 0}});
    richiesta(QStringLiteral("mia"), QStringLiteral("zero"), QStringLiteral("ferie"));
    entra({});
    ASSERT_TRUE(attendiTabelle());
    EXPECT_EQ(scheda("zero"), QStringLiteral("In Corso 0"));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("colonna_vuota"))->text(),
              QStringLiteral("Nessuna richiesta"));
    EXPECT_FALSE(trova(QStringLiteral("azzera_ricerca")));
    // Counts how often the panel has opened its list. The later check wants exactly one more, so
    // the arriving number must cause a single new opening and no repeated ones.
    const int aperture = pagina()->pannello()->aperture();

    // The user document is read, completed with the number and written back whole, so that its
    // other fields, such as the company, go along with it.
    QVariantMap utente = leggi(QStringLiteral("users/") + currentUserUid());
    utente.insert(QStringLiteral("numeroID"), 57);
    scrivi(QStringLiteral("users/") + currentUserUid(), utente);
    ASSERT_TRUE(attendi([this] { return scheda("zero") == QLatin1String("In Corso 1"); }));
    EXPECT_EQ(pagina()->pannello()->aperture(), aperture + 1);
    EXPECT_EQ(righe("zero"), QStringList{QStringLiteral("mia")});
}

TEST_F(PaginaRichiesteTest, NarrowTabsStackTheirIconsAndClosedSheetsRebuildThePage) {
    richiesta(QStringLiteral("f1"), QStringLiteral("zero"), QStringLiteral("ferie"));
    // Split over three tabs, a width of 360 leaves at most 120 for each. The width is checked
    // before the icons, so a failure there tells that the tabs were not narrow to begin with.
    entra({{QStringLiteral("numeroID"), 57}}, 360);
    ASSERT_TRUE(attendiTabelle());
    EXPECT_LT(trova(QStringLiteral("linguetta_zero"))->width(), 115);
    EXPECT_TRUE(iconaSopra("zero"));
    EXPECT_TRUE(iconaSopra("negativo"));
    salvaPng(QStringLiteral("richieste_stretta"));

    // The count is taken before the sheet opens. The wait at the end is then met by a rebuild that
    // follows from here on, once the sheet is closed.
    const int prima = pagina()->ricostruzioni();
    clicca(QStringLiteral("azione_permesso"));
    ASSERT_EQ(ui::ModalOverlay::openOverlays(m_app).size(), 1);
    clicca(QStringLiteral("foglio_chiudi"));
    EXPECT_TRUE(attendi([&] { return pagina()->ricostruzioni() > prima; }));
}

TEST_F(PaginaRichiesteTest, RefusedQueryShowsRetry) {
    richiesta(QStringLiteral("f1"), QStringLiteral("zero"), QStringLiteral("ferie"));
    account(QString::fromLatin1(kEmail), {{QStringLiteral("numeroID"), 57},
                                          {QStringLiteral("azienda"), QStringLiteral("Acme")},
                                          {QStringLiteral("privacy"), true}});
    // The steps of `entra` are written out here because the failure has to be switched on between
    // signing in and opening the page, which that helper does in one go.
    avvia();
    accedi(QString::fromLatin1(kEmail));
    falliscanoAscolti(QStringLiteral("failed-precondition"));
    m_app->router()->pushNamed(QStringLiteral("timeCalendarioV2"));
    ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeCalendarioV2Widget")));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("richieste_errore")) != nullptr; }));
    EXPECT_EQ(trova<QLabel>(QStringLiteral("richieste_errore"))->text(),
              QStringLiteral("Non riesco a leggere le tue richieste"));
    salvaPng(QStringLiteral("richieste_errore"));
    // The failure is lifted before the retry button is pressed, otherwise the new query would be
    // refused as well.
    falliscanoAscolti(QString());
    clicca(QStringLiteral("richieste_riprova"));
    ASSERT_TRUE(attendiTabelle());
    EXPECT_EQ(scheda("zero"), QStringLiteral("In Corso 1"));
}

} // namespace
} // namespace orv::test

namespace orv::test {
namespace {

// 300 requests in one tab: a search keystroke and a live change touch only
// the rows they concern, and the scroll position stays.
TEST_F(PaginaRichiesteTest, ALongTabKeepsItsRowsAcrossSearchAndLiveChanges) {
    // The documents go in with one commit, before the page opens, so the page starts from the
    // complete set.
    db::WriteBatch batch(m_db.get());
    for (int i = 0; i < 300; ++i) {
        // Marks i = 0, 30, ... 270 as permits, which makes 300 / 30 = 10 of them. That is the
        // count expected when the tab is searched for "permesso".
        const bool permesso = i % 30 == 0;
        QVariantMap campi{{"statoRichiesta", "zero"},
                          {"tipoRichiesta", permesso ? "permesso" : "ferie"},
                          {"IdUtente", 57},
                          {"azienda", "Acme"},
                          // r000 newest, at the top.
                          {"dataAggiornamento", oraRomaRichieste(6, 1, 10).addSecs(-60 * i)}};
        // The day 1 + i % 28 runs from 1 to 28, so it is valid whatever the month.
        if (permesso)
            campi.insert(QStringLiteral("dataPermit"), oraRomaRichieste(4, 1 + i % 28));
        else
            campi.insert(QStringLiteral("inizioFerie"), oraRomaRichieste(3, 1 + i % 28));
        // Ids are padded to three digits, "r000" to "r299", which is the form in which the rows
        // are looked up below.
        batch.set(db::DocumentReference(
                      QStringLiteral("tutteLeRichieste/r%1").arg(i, 3, 10, QLatin1Char('0'))),
                  mapToFirestore(campi));
    }
    ASSERT_TRUE(QCoro::waitFor(batch.commit()).ok());
    entra();
    ASSERT_TRUE(attendiTabelle());
    ASSERT_TRUE(attendi([this] { return scheda("zero") == QStringLiteral("In Corso 300"); }));
    ui::LongListView *vista = pagina()->pannello()->corpo()->vista(0);
    // Only the rows near the view exist.
    EXPECT_GT(righe("zero").size(), 2);
    EXPECT_LT(righe("zero").size(), 60);

    vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->maximum() / 2);
    settle();
    const int valore = vista->verticalScrollBar()->value();
    // Each QPointer turns null when its widget is deleted, so the later comparison can tell a
    // widget that was kept from one that was replaced.
    QList<QPointer<QWidget>> prima;
    for (QWidget *w : vista->rowWidgets())
        prima << w;
    ASSERT_GE(prima.size(), 3);
    // A row from the middle of the list of built widgets is changed, so that there are neighbours
    // on both sides whose widgets must survive.
    const QString id = prima[prima.size() / 2]->objectName().mid(5);
    unisci(QStringLiteral("tutteLeRichieste/") + id, {{"rivalutazioneRichiesta", true}});
    ASSERT_TRUE(
        attendi([&] { return inRiga(id, QStringLiteral("riga_rivalutazione_richiesta")); }));
    // Counts the widgets still in use after the change. With 12 rows built, for instance, 11 must
    // be the same objects: the changed row gets a new widget and the others are left alone.
    int stesse = 0;
    for (const auto &w : prima)
        if (w && vista->rowWidgets().contains(w.data()))
            ++stesse;
    EXPECT_EQ(stesse, prima.size() - 1);
    EXPECT_EQ(vista->verticalScrollBar()->value(), valore);

    // The search narrows the tab; the rows it keeps are the same widgets.
    vista->verticalScrollBar()->setValue(0);
    settle();
    // "r000" is a permit (i = 0), so it passes the search for "permesso". Its widget must be the
    // same object afterwards, not one built again.
    QPointer<QWidget> primoPermesso = vista->rowWidget(QStringLiteral("r000"));
    ASSERT_TRUE(primoPermesso);
    clicca(QStringLiteral("richieste_cerca"));
    digita(QStringLiteral("cerca_testo"), QStringLiteral("permesso"));
    ASSERT_TRUE(attendi([this] { return scheda("zero") == QStringLiteral("In Corso 10"); }));
    EXPECT_FALSE(primoPermesso.isNull());
    EXPECT_TRUE(vista->rowWidgets().contains(primoPermesso.data()));
    // Ten rows are few enough to have their widgets built together, so here the number of widgets
    // equals the count on the tab.
    EXPECT_EQ(righe("zero").size(), 10);
    salvaPng(QStringLiteral("richieste_lunghe_ricerca"));
}

// Under two other pages the page holds none of its requests. Back on top it
// reads them again and is on the tab, with the search and at the row the user
// left, showing a change written meanwhile.
TEST_F(PaginaRichiesteTest, CoveredByTwoPagesItComesBackWithItsSearchTabAndRow) {
    db::WriteBatch batch(m_db.get());
    // The first five requests are in progress and the other 295 approved. Odd numbers are leaves,
    // so a search for "ferie" leaves the odd ones from 5 to 299 in the approved tab: (299 - 5) / 2
    // + 1 = 148.
    for (int i = 0; i < 300; ++i)
        batch.set(
            db::DocumentReference(
                QStringLiteral("tutteLeRichieste/r%1").arg(i, 3, 10, QLatin1Char('0'))),
            mapToFirestore({{"statoRichiesta", i < 5 ? "zero" : "positivo"},
                            {"tipoRichiesta", i % 2 ? "ferie" : "permesso"},
                            {"IdUtente", 57},
                            {"azienda", "Acme"},
                            {"inizioFerie", oraRomaRichieste(3, 1 + i % 28)},
                            {"dataPermit", oraRomaRichieste(4, 1 + i % 28)},
                            {"dataAggiornamento", oraRomaRichieste(6, 1, 10).addSecs(-60 * i)}}));
    ASSERT_TRUE(QCoro::waitFor(batch.commit()).ok());
    entra();
    ASSERT_TRUE(attendiTabelle());
    clicca(QStringLiteral("linguetta_positivo"));
    clicca(QStringLiteral("richieste_cerca"));
    digita(QStringLiteral("cerca_testo"), QStringLiteral("ferie"));
    ASSERT_TRUE(attendi([this] { return scheda("positivo") == QStringLiteral("Approvate 148"); }))
        << scheda("positivo").toStdString();
    ui::LongListView *vista = pagina()->pannello()->corpo()->vista(1);
    vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->maximum() / 2);
    settle();
    // The anchor holds the key of the row at the top and its offset. It names the place by request
    // and not by pixels alone, so it can be compared after the list has been read again.
    const ui::LongListView::Anchor cima = vista->anchor();
    // The key becomes part of a document path below, so it must be a request id such as "r151" and
    // not empty.
    ASSERT_TRUE(cima.key.startsWith(QStringLiteral("r"))) << cima.key.toStdString();

    ASSERT_TRUE(copriETorna(QStringLiteral("orv::TimeCalendarioV2Widget"), [&] {
        // Written while the page is covered, to the very row the user left at the top. Finding its
        // mark afterwards proves that fresh data was read, not a kept copy shown.
        unisci(QStringLiteral("tutteLeRichieste/") + cima.key, {{"rivalutazioneRichiesta", true}});
    }));
    ASSERT_TRUE(attendi([this] { return scheda("positivo") == QStringLiteral("Approvate 148"); }));
    EXPECT_EQ(pagina()->query(), QStringLiteral("ferie"));
    EXPECT_EQ(trova<QLineEdit>(QStringLiteral("cerca_testo"))->text(), QStringLiteral("ferie"));
    EXPECT_EQ(pagina()->pannello()->scheda(), 1);
    // The view is fetched again after the return, because the pointer taken before may refer to a
    // widget that is gone.
    vista = pagina()->pannello()->corpo()->vista(1);
    // Place and mark are waited for together: the row must carry the change and still stand at the
    // same offset. On failure the current key and offset are printed.
    EXPECT_TRUE(attendi([&] {
        return vista->anchor().key == cima.key && vista->anchor().offset == cima.offset &&
               inRiga(cima.key, QStringLiteral("riga_rivalutazione_richiesta"));
    })) << vista->anchor().key.toStdString()
        << " " << vista->anchor().offset;
    salvaPng(QStringLiteral("richieste_dopo_indietro"));
}

// A tab standing at its top shows a new request that sorts first; one
// scrolled down keeps the rows the user reads where they are.
TEST_F(PaginaRichiesteTest, ANewLatestRequestIsSeenAtTheTopOfItsTab) {
    db::WriteBatch batch(m_db.get());
    for (int i = 0; i < 20; ++i)
        batch.set(
            db::DocumentReference(
                QStringLiteral("tutteLeRichieste/r%1").arg(i, 2, 10, QLatin1Char('0'))),
            mapToFirestore({{"statoRichiesta", "zero"},
                            {"tipoRichiesta", "ferie"},
                            {"IdUtente", 57},
                            {"azienda", "Acme"},
                            {"inizioFerie", oraRomaRichieste(3, 1 + i)},
                            {"dataAggiornamento", oraRomaRichieste(6, 1, 10).addSecs(-60 * i)}}));
    ASSERT_TRUE(QCoro::waitFor(batch.commit()).ok());
    entra();
    ASSERT_TRUE(attendiTabelle());
    ASSERT_TRUE(attendi([this] { return scheda("zero") == QStringLiteral("In Corso 20"); }));
    ui::LongListView *vista = pagina()->pannello()->corpo()->vista(0);
    // The two checks set the ground for the test: the tab stands at its top, and it is long enough
    // to scroll, which the second half needs.
    ASSERT_EQ(vista->verticalScrollBar()->value(), 0);
    ASSERT_GT(vista->verticalScrollBar()->maximum(), 0);
    // The row whose widget covers the top of the view.
    const auto inCima = [vista]() -> QString {
        for (QWidget *w : vista->rowWidgets())
            if (w->isVisible() && w->geometry().bottom() >= 0 && w->geometry().top() <= 10)
                return w->objectName().mid(5);
        return {};
    };
    ASSERT_EQ(inCima(), QStringLiteral("r00"));
    // A request updated after every other one.
    const auto nuova = [this](const QString &id, const QDateTime &quando) {
        scrivi(QStringLiteral("tutteLeRichieste/") + id, {{"statoRichiesta", "zero"},
                                                          {"tipoRichiesta", "ferie"},
                                                          {"IdUtente", 57},
                                                          {"azienda", "Acme"},
                                                          {"inizioFerie", oraRomaRichieste(7, 1)},
                                                          {"dataAggiornamento", quando}});
    };

    // 2 June at 9:00 is later than the 1 June at 10:00 of "r00", so this request sorts before the
    // others.
    nuova(QStringLiteral("nuova"), oraRomaRichieste(6, 2, 9));
    ASSERT_TRUE(attendi([this] { return scheda("zero") == QStringLiteral("In Corso 21"); }));
    // Both checks are needed. Holding on to "r00" as the row in view would push the scroll value
    // up and leave the new request hidden above.
    EXPECT_EQ(vista->verticalScrollBar()->value(), 0);
    EXPECT_EQ(inCima(), QStringLiteral("nuova"));
    salvaPng(QStringLiteral("richieste_nuova_in_cima"));

    // Scrolled down, a newer one comes in above: the rows in view stay put.
    vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->maximum() / 2);
    settle();
    const QString letta = inCima();
    ASSERT_FALSE(letta.isEmpty());
    // The position is kept along with the id, because the same row could still be at the top and
    // yet have shifted by a few pixels.
    const int y = vista->rowWidget(letta)->y();
    // 3 June is later than the request added before, so this one goes in above the rows in view,
    // the case in which they could be pushed down.
    nuova(QStringLiteral("nuova2"), oraRomaRichieste(6, 3, 9));
    ASSERT_TRUE(attendi([this] { return scheda("zero") == QStringLiteral("In Corso 22"); }));
    EXPECT_EQ(inCima(), letta);
    EXPECT_EQ(vista->rowWidget(letta)->y(), y);
}

} // namespace
} // namespace orv::test
