// The sheets and dialogs that list the people or documents of a company, opened
// at a company's scale: how long each takes to show its content, the longest
// stall of the UI thread meanwhile, and how many widgets it made. Times are
// printed, not asserted (they follow the machine's load); the lists that
// build only the rows in view are held to a screenful of rows.

#include "amministrazione/consulenti/dialoghi_incarichi.h"
#include "backend/schema/documenti_record.h"
#include "backend/schema/info_utenti_record.h"
#include "backend/schema/util/firestore_util.h"
#include "componenti_a/componenti/hr/fogli_credenziali/foglio_hr.h"
#include "componenti_a/componenti/hr/fogli_credenziali/h_rlista_superiori_widget.h"
#include "components/multiazienda/pannello_account_collegati.h"
#include "platform/ui/overlay.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "rspp/popup_scadenze.h"
#include "rspp/popup_sollecito.h"
#include "rspp/referenti_ambito.h"
#include "tests/app/support/pagina_test.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace orv::test;

namespace {

// Sizes both the people written to the database in SetUp and the lists the tests build in memory.
// The two use different ids: SetUp pads to four digits (p0001), the in-memory lists do not (p1),
// so look rows up by the form their test uses.
constexpr int kPersone = 2000;

// Drops the result, so openers whose tasks return different types all fit the one `Task<void>`
// signature that misura takes. The task is passed by value and so lives in this coroutine's frame
// until it ends.
template <typename T> QCoro::Task<void> attendiFine(QCoro::Task<T> task) {
    co_await std::move(task);
}

// The longest time the UI thread stayed away from its event loop, from a 1 ms
// timer's gaps.
class Sonda {
public:
    // The timer can tick only while the event loop runs, so a blocked thread shows up as a late
    // tick. The lambda captures `this`, so a Sonda has to stay where it was built.
    Sonda() {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 ora = m_orologio.elapsed();
            // With ticks at 10, 11 and 250 ms the gaps are 1 and 239, and 239 is kept. The first
            // gap counts from construction, since m_ultimo starts at 0.
            m_massimo = std::max(m_massimo, ora - m_ultimo);
            m_ultimo = ora;
        });
        m_orologio.start();
        m_timer.start();
    }
    // Counts `ms` as a stall too (work done before the loop ran again).
    void anche(qint64 ms) { m_massimo = std::max(m_massimo, ms); }
    // A gap is added only when the next tick arrives, so time since the last tick is not in here.
    qint64 massimo() const { return m_massimo; }

private:
    QTimer m_timer;
    QElapsedTimer m_orologio;
    qint64 m_ultimo = 0;
    qint64 m_massimo = 0;
};

struct Misura {
    // Milliseconds, like stallo; -1 means not measured, as in a Misura filled by conta alone.
    qint64 apertura = -1;
    qint64 stallo = -1;
    int widget = 0;
    int righe = 0;
};

class FogliScalaTest : public PaginaTest {
protected:
    // The data is written before the app starts and logs in, so the session opens on a company
    // already at full size. A failed ASSERT here makes the test framework skip the test body,
    // while TearDown still runs.
    void SetUp() override {
        PaginaTest::SetUp();
        int n = 0;
        while (n < kPersone) {
            db::WriteBatch batch(m_db.get());
            // Two limits: i ends a batch at 400 writes, below the 500 Firestore has long allowed
            // in one batch, and n runs on across batches. 2000 people take five commits.
            for (int i = 0; i < 400 && n < kPersone; ++i, ++n) {
                // Grades 2 to 4 spread over the company.
                batch.set(db::DocumentReference(
                              QStringLiteral("users/p%1").arg(n, 4, 10, QLatin1Char('0'))),
                          mapToFirestore({{"azienda", "Acme"},
                                          {"grado", 2 + n % 3},
                                          {"name", QStringLiteral("Nome%1").arg(n)},
                                          {"surname", QStringLiteral("Cognome")},
                                          {"email", QStringLiteral("p%1@acme.it").arg(n)},
                                          {"onOff", true}}));
            }
            const core::Status ok = QCoro::waitFor(batch.commit());
            ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
        }
        scrivi(QStringLiteral("liste/acme"),
               {{"azienda", "Acme"}, {"aziendeGrup", QStringList{"Acme"}}});
        account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                               {"livelloGestione", "QuadroHR"},
                                               {"grado", 4},
                                               {"name", "Anna"},
                                               {"surname", "Rossi"},
                                               {"onOff", true},
                                               {"privacy", true}});
        avvia();
        accedi(QStringLiteral("hr@acme.it"));
    }
    // The overlays are closed first, while the page they sit on still exists.
    void TearDown() override {
        chiudi();
        PaginaTest::TearDown();
    }

    QWidget *contesto() const { return paginaCorrente(); }
    // Events keep being processed during the wait, which is what lets sheets load and a Sonda
    // tick. It returns as soon as the condition holds, or false after `ms`.
    static bool attendi(const std::function<bool()> &cond, int ms = 5000) {
        return QTest::qWaitFor(cond, ms);
    }

    // Opens with `apri`, waits until `pronto` holds and the window had a turn
    // to lay it out and paint it.
    Misura misura(const QString &nome, const std::function<QCoro::Task<void>()> &apri,
                  const std::function<bool()> &pronto, const QString &righe) {
        Misura m;
        // Built before the opening starts, so that no part of it escapes the measure.
        Sonda sonda;
        QElapsedTimer t;
        t.start();
        // A QCoro task starts at once, so apri() runs here up to its first suspension. The member
        // keeps the task after misura returns, while the sheet stays open; emplacing destroys the
        // one held before, so tests call chiudi between two openings.
        m_aperto.emplace(apri());
        sonda.anche(t.elapsed());
        // A timeout is reported as a failure but does not stop the measure: the figures are still
        // printed and then describe whatever was on screen.
        const bool ok = attendi(pronto, 60000);
        EXPECT_TRUE(ok) << nome.toStdString();
        QCoreApplication::processEvents();
        m.apertura = t.elapsed();
        m.stallo = sonda.massimo();
        conta(righe, m);
        qInfo().noquote() << QStringLiteral("%1: aperto in %2 ms, stallo massimo %3 ms, %4 widget, "
                                            "%5 righe")
                                 .arg(nome)
                                 .arg(m.apertura)
                                 .arg(m.stallo)
                                 .arg(m.widget)
                                 .arg(m.righe);
        return m;
    }
    // What the sheet or dialog on top holds: all its widgets, and its rows
    // (named by `righe`).
    void conta(const QString &righe, Misura &m) const {
        // The last overlay in the list is taken as the top one. With none open, `m` keeps its
        // zeros, so a lower bound on the rows fails rather than passing unseen.
        const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(contesto());
        if (aperti.isEmpty())
            return;
        // The search is recursive and includes hidden widgets, so rows built outside the visible
        // area count too. That is how a list that builds everything is told from one that builds a
        // screenful.
        const QList<QWidget *> tutti = aperti.last()->findChildren<QWidget *>();
        m.widget = int(tutti.size());
        const QRegularExpression re(righe);
        // The match is not anchored by itself, hence the ^ in the patterns: "^riga_scelta_" counts
        // riga_scelta_p1 but not scelta_chi. Matches are added to m.righe, so pass a fresh Misura.
        for (QWidget *w : tutti)
            if (re.match(w->objectName()).hasMatch())
                ++m.righe;
    }
    // Times the UI thread while `azione` runs and the window settles.
    qint64 stalloDurante(const QString &nome, const std::function<void()> &azione) {
        Sonda sonda;
        QElapsedTimer t;
        t.start();
        azione();
        sonda.anche(t.elapsed());
        // Runs the loop for 50 ms, so that layout, painting and work the action only queued are
        // measured as well.
        QTest::qWait(50);
        qInfo().noquote()
            << QStringLiteral("%1: stallo massimo %2 ms").arg(nome).arg(sonda.massimo());
        return sonda.massimo();
    }
    // Does nothing harmful when no overlay is open, so a test may call it and TearDown call it
    // again. The task is released last, after the wait has let the closing run through the event
    // loop.
    void chiudi() {
        for (ui::ModalOverlay *o : ui::ModalOverlay::openOverlays(contesto()))
            o->close();
        attendi([this] { return ui::ModalOverlay::openOverlays(contesto()).isEmpty(); });
        m_aperto.reset();
    }

    std::optional<QCoro::Task<void>> m_aperto;
};

// Exists only in memory: the record is built from a map and never written to the database.
InfoUtentiRecord dipendente() {
    return InfoUtentiRecord::getDocumentFromData(
               mapToFirestore({{"azienda", "Acme"}, {"idUtente", 9000}}),
               db::DocumentReference(QStringLiteral("infoUtenti/nuovo")))
        .value();
}

TEST_F(FogliScalaTest, ListeDeiSuperiori) {
    for (const bool quadri : {true, false}) {
        const QString nome =
            quadri ? QStringLiteral("lista_quadri") : QStringLiteral("lista_capi_reparto");
        // Set inside the opener and read by the readiness check, which is why both lambdas capture
        // by reference.
        HRlistaSuperioriWidget *lista = nullptr;
        const Misura m = misura(
            nome,
            [&]() -> QCoro::Task<void> {
                // The two branches create different classes; the cast gives the conditional one
                // common pointer type.
                lista = quadri ? static_cast<HRlistaSuperioriWidget *>(
                                     new HRlistaQuadriWidget(dipendente()))
                               : new HRlistaCapiRWidget(dipendente());
                // The lambda is not itself a coroutine: it hands on the task of attendiFine, which
                // received its arguments by value. Nothing depends on the lambda's captures once
                // it has returned.
                return attendiFine(apriFoglioHR(contesto(), lista));
            },
            [&] { return trova(nome) && !lista->righe().isEmpty(); }, QStringLiteral("^persona_"));
        // The lower bound proves that rows were really built, the upper one that most were not: a
        // single grade already has 666 or 667 of the seeded people.
        EXPECT_GT(m.righe, 3);
        EXPECT_LT(m.righe, 40) << "only a screenful of rows";
        salvaPng(nome + QStringLiteral("_2000"));
        // Leaves no overlay open, so the next round measures its own sheet.
        chiudi();
    }
}

TEST_F(FogliScalaTest, NuovoIncaricoConIDipendenti) {
    QList<Candidato> candidati;
    for (int n = 0; n < kPersone; ++n)
        candidati << Candidato{QStringLiteral("p%1").arg(n),
                               QStringLiteral("Nome%1 Cognome").arg(n), QStringLiteral("Acme"),
                               QStringLiteral("p%1@acme.it").arg(n), QStringLiteral("dipendente")};
    const Misura m = misura(
        QStringLiteral("popup_nuovo_incarico"),
        [&] { return attendiFine(apriNuovoIncarico(contesto(), candidati, QStringList{"Acme"})); },
        [&] { return trova(QStringLiteral("popup_nuovo_incarico")) != nullptr; },
        QStringLiteral("^riga_scelta_"));
    // No lower bound yet, because the employees appear only after the chip below is clicked; they
    // are counted again in `dopo`.
    EXPECT_LT(m.righe, 40) << "only a screenful of rows";
    stalloDurante(QStringLiteral("popup_nuovo_incarico, Personale interno"), [&] {
        QWidget *chi = trova(QStringLiteral("scelta_chi"));
        // A failed ASSERT in this lambda leaves only the lambda; the test body goes on.
        ASSERT_TRUE(chi);
        QWidget *interno = chi->findChild<QWidget *>(QStringLiteral("chip_0"));
        ASSERT_TRUE(interno);
        QTest::mouseClick(interno, Qt::LeftButton, {}, interno->rect().center());
    });
    stalloDurante(QStringLiteral("popup_nuovo_incarico, primo tasto"), [&] {
        // Every candidate's name starts with "Nome", so this first letter narrows nothing and the
        // list stays at its full 2000.
        QTest::keyClick(trova<QLineEdit>(QStringLiteral("cerca_dipendente")), Qt::Key_N);
    });
    Misura dopo;
    conta(QStringLiteral("^riga_scelta_"), dopo);
    EXPECT_GT(dopo.righe, 3);
    EXPECT_LT(dopo.righe, 40);
    QWidget *lista = trova(QStringLiteral("lista_dipendenti"));
    ASSERT_TRUE(lista);
    // Climbs from the list to the nearest enclosing scroll area and brings the list into view, for
    // the screenshot and the click that follow.
    for (QWidget *w = lista; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(lista);
            break;
        }
    settle();
    salvaPng(QStringLiteral("nuovo_incarico_2000"));
    // A row still chooses its person.
    QWidget *riga = lista->findChild<QWidget *>(QStringLiteral("riga_scelta_p1"));
    ASSERT_TRUE(riga);
    QTest::mouseClick(riga, Qt::LeftButton, {}, riga->rect().center());
    ASSERT_TRUE(attendi([&] { return trova(QStringLiteral("dipendente_scelto")) != nullptr; }));
    // Choosing a person replaces the list with the chosen one, so both must not be present
    // together.
    EXPECT_FALSE(trova(QStringLiteral("lista_dipendenti")));
}

TEST_F(FogliScalaTest, CollegaAccount) {
    // Ready means the search field has focus, not merely that it exists. The row pattern (?!) can
    // never match, so righe stays 0 and the check below is on the total of widgets.
    const Misura m = misura(
        QStringLiteral("dialog_collega_account"),
        [&] {
            return attendiFine(
                chiediEmailDaCollegare(contesto(), QStringLiteral("hr@acme.it"), {}));
        },
        [&] {
            auto *cerca = trova<QLineEdit>(QStringLiteral("cerca_collega"));
            return cerca && cerca->hasFocus();
        },
        QStringLiteral("(?!)"));
    // Even one widget per person would give over 2000.
    EXPECT_LT(m.widget, 200);
    stalloDurante(QStringLiteral("dialog_collega_account, ricerca"),
                  [&] { digita(QStringLiteral("cerca_collega"), QStringLiteral("nome")); });
}

TEST_F(FogliScalaTest, ScadenzeReferentiESollecito) {
    // Every document of the company due within the month.
    QList<DocumentiRecord> documenti;
    QHash<QString, QString> nomi;
    // Due dates run from today to 29 days ahead: n = 31 falls on tomorrow. Each day gets 66 or 67
    // documents, and every userId has its entry in `nomi`.
    for (int n = 0; n < kPersone; ++n) {
        const QString uid = QStringLiteral("p%1").arg(n);
        nomi.insert(uid, QStringLiteral("Nome%1 Cognome").arg(n));
        documenti << DocumentiRecord::getDocumentFromData(
                         mapToFirestore(
                             {{"azienda", "Acme"},
                              {"categoria", "formazione"},
                              {"titolo", QStringLiteral("Attestato %1").arg(n)},
                              {"userId", uid},
                              {"dataScadenza",
                               QDateTime(core::clock().today().addDays(n % 30), QTime(12, 0))}}),
                         db::DocumentReference(QStringLiteral("documenti/d%1").arg(n)))
                         .value();
    }
    Misura m = misura(
        QStringLiteral("popup_scadenze"),
        [&] {
            return attendiFine(mostraPopupRspp(
                contesto(), new PopupScadenze(documenti, nomi, QStringLiteral("Acme"))));
        },
        [&] { return trova(QStringLiteral("popup_scadenze")) != nullptr; },
        QStringLiteral("^scadenza_"));
    EXPECT_GT(m.righe, 3);
    EXPECT_LT(m.righe, 40) << "only a screenful of rows";
    salvaPng(QStringLiteral("scadenze_2000"));
    chiudi();

    // One person in fifty is HR or RSPP.
    QList<ReferenteAmbito> hr, rspp;
    QList<HrSollecito> destinatari;
    // 2000 / 50 gives 40 entries in each of the three lists.
    for (int n = 0; n < kPersone / 50; ++n) {
        hr << ReferenteAmbito{QStringLiteral("Nome%1 Cognome").arg(n), QStringLiteral("Acme"), {}};
        rspp << ReferenteAmbito{
            QStringLiteral("Rspp%1 Cognome").arg(n), QStringLiteral("Acme"), {}};
        destinatari << HrSollecito{QStringLiteral("p%1").arg(n),
                                   QStringLiteral("Nome%1 Cognome").arg(n),
                                   QStringLiteral("p%1@acme.it").arg(n)};
    }
    // This popup and the next have no bound on rows: they must open in time, and their figures are
    // printed.
    m = misura(
        QStringLiteral("popup_referenti"),
        [&] {
            return attendiFine(mostraPopupRspp(contesto(), new PopupReferentiAmbito(hr, rspp)));
        },
        [&] { return trova(QStringLiteral("popup_referenti")) != nullptr; },
        QStringLiteral("^referenti_.*_riga$"));
    chiudi();
    // Left open at the end; TearDown closes it.
    m = misura(
        QStringLiteral("popup_sollecito"),
        [&] {
            return attendiFine(mostraPopupRspp(
                contesto(),
                new PopupSollecito(QStringLiteral("Acme"), {QStringLiteral("Acme")}, destinatari,
                                   QStringLiteral("Oggetto"), QStringLiteral("Testo"), 420)));
        },
        [&] { return trova(QStringLiteral("popup_sollecito")) != nullptr; },
        QStringLiteral("^hr_"));
}

} // namespace
