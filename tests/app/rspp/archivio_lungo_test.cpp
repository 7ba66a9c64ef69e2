/*
 * Drives the archive page with hundreds to thousands of rows and checks that its lists build few
 * widgets, that a live change remakes only the row it touches, and that position, focus and open
 * popups survive. Helpers fill the database in batches and take snapshots of the view: guarded
 * pointers to the row widgets, and the top row with its offset. Most tests fill, open, wait for
 * rows, take a snapshot, change something and compare. Two of them step the event loop by hand to
 * act halfway through opening.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "backend/schema/util/firestore_util.h"
#include "platform/ui/long_list.h"
#include "tessel_flow/router/nav.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace orv::test {
namespace {

// The archive of a large company: thousands of employees and company
// documents, far more than a screen holds.
class ArchivioLungoTest : public ArchivioPaginaTest {
protected:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        m_uidRspp = rspp();
        // The personal documents written below use formazione, the company ones
        // valutazione_rischi.
        categoria(QStringLiteral("formazione"), QStringLiteral("Formazione"), false);
        categoria(QStringLiteral("valutazione_rischi"), QStringLiteral("Valutazione rischi"), true);
    }
    // Writes `persone` employees of Acme ("Cognome0000" …) and `documenti`
    // company documents ("Documento 0000" …, the first the most recent).
    void riempi(int persone, int documenti) {
        // Writes in batches of at most 450 records, each committed before the next is filled. The
        // counter n runs across batches while i restarts in each: 2000 records make four batches
        // of 450 and one of 200. With quanti at 0 nothing is committed.
        const auto scriviTutti = [this](int quanti, auto percorso, auto campi) {
            for (int n = 0; n < quanti;) {
                db::WriteBatch batch(m_db.get());
                for (int i = 0; i < 450 && n < quanti; ++i, ++n)
                    batch.set(db::DocumentReference(percorso(n)), mapToFirestore(campi(n)));
                const core::Status ok = QCoro::waitFor(batch.commit());
                ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
            }
        };
        // Numbers are padded to four digits so that text order equals number order up to 9999:
        // u0099 comes before u0100.
        scriviTutti(
            persone,
            [](int n) { return QStringLiteral("users/u%1").arg(n, 4, 10, QLatin1Char('0')); },
            [](int n) {
                const QString uid = QStringLiteral("u%1").arg(n, 4, 10, QLatin1Char('0'));
                return QVariantMap{
                    {"uid", uid},
                    {"azienda", "Acme"},
                    {"name", QStringLiteral("Nome")},
                    {"surname", QStringLiteral("Cognome%1").arg(n, 4, 10, QLatin1Char('0'))},
                    {"numeroID", n + 1}};
            });
        scriviTutti(
            documenti,
            [](int n) { return QStringLiteral("documenti/c%1").arg(n, 4, 10, QLatin1Char('0')); },
            [](int n) {
                // The emission date goes back one hour for each n, so no two documents tie and the
                // order is fixed: c0024 is dated exactly 24 hours before c0000.
                return QVariantMap{
                    {"azienda", "Acme"},
                    {"userId", QString()},
                    {"categoria", "valutazione_rischi"},
                    // Each its own kind: none supersedes another.
                    {"sottocategoria", QStringLiteral("dvr%1").arg(n)},
                    {"titolo", QStringLiteral("Documento %1").arg(n, 4, 10, QLatin1Char('0'))},
                    {"dataEmissione", giorno(2025, 12, 31).addSecs(-3600LL * n)},
                    {"dataScadenza", giorno(2030, 1, 1)}};
            });
    }
    // `quanti` personal documents of training ("p0000" …), one after the
    // other to the first `persone` employees, valid until 2027.
    void documentiPersonali(int persone, int quanti) {
        // The remainder n % persone picks the employee and the quotient n / persone the course.
        // With 2000 people and 3000 documents, p0500 gives u0500 corso0 and p2500 gives the same
        // person corso1, so the first 1000 people hold two documents of different kinds and the
        // others one. persone must not be 0 when quanti is positive.
        for (int n = 0; n < quanti;) {
            db::WriteBatch batch(m_db.get());
            for (int i = 0; i < 450 && n < quanti; ++i, ++n)
                batch.set(
                    db::DocumentReference(
                        QStringLiteral("documenti/p%1").arg(n, 4, 10, QLatin1Char('0'))),
                    mapToFirestore(QVariantMap{
                        {"azienda", "Acme"},
                        {"userId", QStringLiteral("u%1").arg(n % persone, 4, 10, QLatin1Char('0'))},
                        {"categoria", "formazione"},
                        {"sottocategoria", QStringLiteral("corso%1").arg(n / persone)},
                        {"titolo", QStringLiteral("Corso %1").arg(n)},
                        {"dataEmissione", giorno(2025, 6, 1)},
                        {"dataScadenza", giorno(2027, 6, 1)}}));
            const core::Status ok = QCoro::waitFor(batch.commit());
            ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
        }
    }
    // Opens the page one pass of the event loop at a time, calling `passo`
    // after each until it answers true: to act between the steps of opening.
    bool apriAPassi(const std::function<bool(RsppHome2Widget *)> &passo) {
        avvia(1280);
        accedi(kRspp);
        m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
        QElapsedTimer t;
        t.start();
        // The page may not exist on the first passes, so passo is called only once there is one.
        // After 20 seconds the result is false, and the caller has to assert on it, since its
        // action was never carried out.
        while (t.elapsed() < 20000) {
            QCoreApplication::processEvents();
            if (pagina() && passo(pagina()))
                return true;
        }
        return false;
    }
    // findChildren also returns hidden widgets, so they are filtered out before counting.
    static int visibili(QWidget *pagina, const QString &nome) {
        const QList<QWidget *> tutti = pagina->findChildren<QWidget *>(nome);
        return int(
            std::count_if(tutti.cbegin(), tutti.cend(), [](QWidget *w) { return w->isVisible(); }));
    }
    // True while the list shows no employee: it is empty, or its single row has a text that does
    // not begin with "dip_". In an empty model index(0, 0) is invalid and its data reads as an
    // empty string, so the answer is still true. A single employee row gives false.
    static bool senzaPersone(ui::LongListView *vista) {
        const QAbstractItemModel *m = vista->model();
        return m->rowCount() <= 1 &&
               !m->index(0, 0).data(Qt::DisplayRole).toString().startsWith(QStringLiteral("dip_"));
    }
    // A QPointer becomes null when its widget is deleted, so a snapshot can be examined after the
    // list has remade some of its rows.
    static QList<QPointer<QWidget>> puntatori(const QList<QWidget *> &righe) {
        QList<QPointer<QWidget>> out;
        for (QWidget *w : righe)
            out << w;
        return out;
    }
    // The row at the top of the view and how far it starts above it: what
    // the user sees stays put when these do.
    static QPair<QString, int> inCima(ui::LongListView *vista) {
        // A row that ends above the view is skipped, and the smallest top among the others wins.
        // With rows 80 high starting at -130, -50 and 30, the first ends at -51 and is left out,
        // and the second ends at 29 and gives -50. If no row qualifies the result is an empty key
        // and 0.
        QPair<QString, int> out;
        int migliore = std::numeric_limits<int>::max();
        for (QWidget *w : vista->rowWidgets()) {
            const QRect g = w->geometry();
            if (g.bottom() >= 0 && g.top() < migliore) {
                migliore = g.top();
                out = {w->objectName(), g.top()};
            }
        }
        return out;
    }
    // How many of `prima` are still rows of the list, the same objects.
    static int stesse(const QList<QPointer<QWidget>> &prima, ui::LongListView *vista) {
        // A row counts only if its widget is alive and the view still lists it; a widget that
        // exists but was taken out of the list does not.
        int n = 0;
        for (const QPointer<QWidget> &w : prima)
            if (w && vista->rowWidgets().contains(w.data()))
                ++n;
        return n;
    }
    // A personal document for the employee row in the middle of the view,
    // written straight into the database as another user would; returns the
    // row's key once the row shows it.
    QString documentoAMeta(ui::LongListView *vista) {
        const QList<QWidget *> righe = vista->rowWidgets();
        // With fewer than five rows, or with a middle row that is not one of the generated
        // employees, the answer is an empty key, which callers assert against.
        if (righe.size() < 5)
            return {};
        const QString chi = righe[righe.size() / 2]->objectName();
        if (!chi.startsWith(QStringLiteral("dip_u")))
            return {};
        // Dropping the four characters of "dip_" turns dip_u0123 into the uid u0123.
        const QString uid = chi.mid(4);
        documento(QStringLiteral("pers_") + uid, QStringLiteral("Acme"), uid,
                  QStringLiteral("formazione"), QStringLiteral("generale"),
                  QStringLiteral("Formazione generale"), {{"dataScadenza", giorno(2027, 1, 1)}});
        // The row is looked up by key on each try because the change may replace its widget. The
        // person must have had no document before, otherwise the pill would not read "1 doc".
        const bool visto = attendi([&] {
            auto *r = qobject_cast<RsppDipendenteRowWidget *>(vista->rowWidget(chi));
            return r && r->pillole().value(0) == QStringLiteral("1 doc");
        });
        settle();
        return visto ? chi : QString();
    }

    // Set in SetUp and kept for records that must name their owner, such as the folder written in
    // the last test.
    QString m_uidRspp;
};

TEST_F(ArchivioLungoTest, EmployeesOnlyAScreenfulAndOneChangeRemakesOneRow) {
    riempi(2000, 0);
    ASSERT_TRUE(apri());
    ui::LongListView *vista = pagina()->elencoDipendenti();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 5; }));
    // The bound is far below the 2000 people, so it fails if a widget is built for each of them,
    // while leaving room for some spare rows around the view.
    EXPECT_LT(vista->rowWidgets().size(), 40);
    EXPECT_TRUE(righeDipendenti().value(0).startsWith(QStringLiteral("Nome Cognome0000 | 0 doc")))
        << righeDipendenti().join('\n').toStdString();

    QScrollBar *barra = vista->verticalScrollBar();
    // Halfway down there are rows above and below, so a shift of the content would show; a list at
    // its very top could seem to stay put even if it had been reset.
    barra->setValue(barra->maximum() / 2);
    settle();
    EXPECT_LT(vista->rowWidgets().size(), 60);
    const QPair<QString, int> cima = inCima(vista);
    const QList<QPointer<QWidget>> prima = puntatori(vista->rowWidgets());
    ASSERT_GE(prima.size(), 5);
    // A personal document for the person in the middle of the view.
    const QString chi = prima[prima.size() / 2]->objectName();
    ASSERT_TRUE(chi.startsWith(QStringLiteral("dip_u")));
    const QString uid = chi.mid(4);
    documento(QStringLiteral("pers_") + uid, QStringLiteral("Acme"), uid,
              QStringLiteral("formazione"), QStringLiteral("generale"),
              QStringLiteral("Formazione generale"), {{"dataScadenza", giorno(2027, 1, 1)}});
    ASSERT_TRUE(attendi([&] {
        auto *r = qobject_cast<RsppDipendenteRowWidget *>(vista->rowWidget(chi));
        return r && r->pillole().value(0) == QStringLiteral("1 doc");
    }));
    settle();
    // One widget fewer: the row whose pill changed was remade, and the others are the same objects
    // as before.
    EXPECT_EQ(stesse(prima, vista), prima.size() - 1);
    // Key and pixel offset are compared together, so neither a different top row nor a small jump
    // within the same row passes.
    EXPECT_EQ(inCima(vista), cima);
    salvaPng(QStringLiteral("archivio_lungo_dipendenti"));
}

// The first listing works out the states of the rows on screen and leaves
// the others to later turns: a row scrolled to shows its state all the same,
// and in the end no row of the list waits.
TEST_F(ArchivioLungoTest, TheStatesOffScreenFollowInLaterTurns) {
    riempi(2000, 0);
    // The only document belongs to the last person, the farthest from the first screenful, so the
    // state of that row is not among the first to be needed.
    documento(QStringLiteral("pers_ultimo"), QStringLiteral("Acme"), QStringLiteral("u1999"),
              QStringLiteral("formazione"), QStringLiteral("generale"),
              QStringLiteral("Formazione generale"), {{"dataScadenza", giorno(2027, 1, 1)}});
    ASSERT_TRUE(apri());
    ui::LongListView *vista = pagina()->elencoDipendenti();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 5; }));
    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum());
    // The wait is for the row alone. Its pills are read straight afterwards, so the row must
    // already carry its real state when it is first seen.
    ASSERT_TRUE(attendi([vista] { return vista->rowWidget(QStringLiteral("dip_u1999")); }));
    auto *ultima =
        qobject_cast<RsppDipendenteRowWidget *>(vista->rowWidget(QStringLiteral("dip_u1999")));
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->pillole().value(0), QStringLiteral("1 doc"));
    EXPECT_FALSE(ultima->pillole().value(1).isEmpty());
    settle();
    const auto *modello = dynamic_cast<const ModelloRigheArchivio *>(vista->model());
    ASSERT_TRUE(modello);
    ASSERT_EQ(modello->rowCount(), 2000);
    // The count goes over the model and not the widgets, because only the model holds the rows off
    // screen. A row is waiting when its employee data is still marked provvisoria; a row without
    // employee data adds nothing.
    int inAttesa = 0;
    for (const RigaListaArchivio &r : modello->values())
        inAttesa += r.dipendente && r.dipendente->provvisoria ? 1 : 0;
    EXPECT_EQ(inAttesa, 0);
    // Row 1000 lies in the middle, which the jump from top to bottom passes over, so its text
    // shows that states are also filled in for rows nobody scrolled to.
    EXPECT_EQ(modello->values().value(1000).dipendente->pill1, QStringLiteral("0 doc"));
    salvaPng(QStringLiteral("archivio_lungo_stati_rinviati"));
}

// 2,000 people and 3,000 of their documents: a changed document touches its
// person's row at most, every other row keeps its widget and the list stays
// where it was.
TEST_F(ArchivioLungoTest, OneChangedPersonalDocumentTouchesOnlyItsRow) {
    riempi(2000, 0);
    documentiPersonali(2000, 3000);
    ASSERT_TRUE(apri());
    ui::LongListView *vista = pagina()->elencoDipendenti();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 5; }));
    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    settle();
    const QPointer<QWidget> corpo = trova(QStringLiteral("corpo_archivio"));
    // The cases run in order on the same page, the second on top of what the first left. A new
    // title appears in none of the pills, so the widget must be kept; moving the expiry from June
    // 2027 to 10 January 2026 changes them, so the row must be remade.
    const struct {
        const char *nome;
        QVariantMap campi;
        // The person's row is drawn again (its state changed).
        bool rifatta;
    } casi[] = {
        {"titolo", {{"titolo", "Rinominato"}}, false},
        {"scaduto", {{"dataScadenza", giorno(2026, 1, 10)}}, true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // Position and rows are captured anew in each round, since the round before may have
        // replaced a widget.
        const QPair<QString, int> cima = inCima(vista);
        const QList<QPointer<QWidget>> prima = puntatori(vista->rowWidgets());
        ASSERT_GE(prima.size(), 5);
        const QString chi = prima[prima.size() / 2]->objectName();
        ASSERT_TRUE(chi.startsWith(QStringLiteral("dip_u")));
        auto *riga = qobject_cast<RsppDipendenteRowWidget *>(vista->rowWidget(chi));
        ASSERT_TRUE(riga);
        const QStringList pillole = riga->pillole();
        const QString uid = chi.mid(4);
        // The person's first document: "p" and his number.
        const QString id = QStringLiteral("p") + uid.mid(1);
        unisci(QStringLiteral("documenti/") + id, c.campi);
        // Each case changes a single field, so the first key is the one to look for in the data.
        const QString campo = c.campi.firstKey();
        // Until the page has the change and has drawn it.
        ASSERT_TRUE(attendi([&] {
            const QList<DocumentiRecord> suoi =
                pagina()->datiArchivio()->dati().documentiPerDipendente.value(uid);
            return std::any_of(suoi.cbegin(), suoi.cend(),
                               [&](const DocumentiRecord &d) {
                                   return d.reference().id() == id &&
                                          d.snapshotData().value(campo) == c.campi.value(campo);
                               }) &&
                   !pagina()->ridisegnoInAttesa();
        }));
        settle();
        auto *dopo = qobject_cast<RsppDipendenteRowWidget *>(vista->rowWidget(chi));
        ASSERT_TRUE(dopo);
        // The same address means that the widget was kept. The old pointer is only compared and
        // not read, since the row may have been deleted by now.
        EXPECT_EQ(dopo == riga, !c.rifatta);
        EXPECT_EQ(dopo->pillole() != pillole, c.rifatta) << dopo->pillole().join(' ').toStdString();
        // A remade row costs one widget of the snapshot; a change that does not show costs none.
        EXPECT_EQ(stesse(prima, vista), prima.size() - (c.rifatta ? 1 : 0));
        EXPECT_EQ(inCima(vista), cima);
        EXPECT_TRUE(corpo) << "the frame was built again";
    }
    salvaPng(QStringLiteral("archivio_lungo_documento_cambiato"));
}

TEST_F(ArchivioLungoTest, TheSearchNarrowsKeepingTheRowsItKeeps) {
    riempi(2000, 0);
    ASSERT_TRUE(apri());
    ui::LongListView *vista = pagina()->elencoDipendenti();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 5; }));
    // Cognome0000 matches the search typed below, so this row has to come through it as the same
    // widget.
    const QPointer<QWidget> primaRiga = vista->rowWidget(QStringLiteral("dip_u0000"));
    ASSERT_TRUE(primaRiga);
    auto *ricerca = trova(QStringLiteral("ricerca_dipendente"));
    // A widget reports focus only while its window is the active one, so the window is activated
    // before the field is focused.
    ricerca->window()->activateWindow();
    ricerca->setFocus();
    digita(QStringLiteral("ricerca_dipendente"), QStringLiteral("cognome000"));
    // The text matches Cognome0000 to Cognome0009, ten people out of 2000, and its lower case
    // shows that the search ignores case.
    ASSERT_TRUE(attendi([vista] { return vista->model()->rowCount() == 10; }));
    settle();
    EXPECT_EQ(vista->rowWidget(QStringLiteral("dip_u0000")), primaRiga.data());
    EXPECT_EQ(righeDipendenti().size(), 10) << righeDipendenti().join('\n').toStdString();
    EXPECT_TRUE(ricerca->hasFocus());
}

// Under two other pages the archive holds none of its people and documents:
// its page is let go. Back on top it reads again, shows what changed while it
// was covered, and is on the tab, with the search text and at the row where
// the user left it.
TEST_F(ArchivioLungoTest, CoveredByTwoPagesItHoldsNothingAndComesBackAsItWas) {
    riempi(600, 600);
    ASSERT_TRUE(apri());
    ASSERT_TRUE(attendi([this] { return pagina()->elencoDipendenti()->rowWidgets().size() > 5; }));
    auto *ricerca = trova(QStringLiteral("ricerca_dipendente"));
    ricerca->window()->activateWindow();
    ricerca->setFocus();
    // All 600 surnames begin with Cognome0, so this text leaves every person in the list; it is
    // there to be found again on the way back.
    digita(QStringLiteral("ricerca_dipendente"), QStringLiteral("cognome0"));
    settle();
    tocca(QStringLiteral("scheda_documenti"));
    ui::LongListView *vista = pagina()->elencoDocumenti();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 5; }));
    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    settle();
    const QPair<QString, int> cima = inCima(vista);
    ASSERT_TRUE(cima.first.startsWith(QStringLiteral("doc_c"))) << cima.first.toStdString();
    // A negative offset means that the top row is partly scrolled off, so the return is tested to
    // the pixel and not just to the row.
    ASSERT_LT(cima.second, 0);

    // The guarded pointer shows the deletion of the page widget as null, while the route object
    // stays on the stack and is compared again after the return.
    QPointer<RsppHome2Widget> archivio = pagina();
    RoutePage *rotta = m_app->router()->currentPage();
    m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
    m_app->router()->pushNamed(QStringLiteral("timeHomeV2"));
    settle();
    EXPECT_TRUE(rotta->resting());
    EXPECT_FALSE(archivio);
    // Looking through the whole window rules out a second page or data object kept alive elsewhere
    // in it.
    EXPECT_TRUE(m_app->window()->findChildren<RsppHome2Widget *>().isEmpty());
    EXPECT_TRUE(m_app->window()->findChildren<DatiArchivio *>().isEmpty());
    // Written while it lay under the others.
    unisci(QStringLiteral("documenti/") + cima.first.mid(4), {{"titolo", "Rinominato"}});
    settle();

    m_app->router()->pop();
    m_app->router()->pop();
    ASSERT_TRUE(attendiDati());
    ASSERT_EQ(m_app->router()->currentPage(), rotta);
    // The earlier list was destroyed with its page, so the pointer has to be taken again from the
    // new one.
    vista = pagina()->elencoDocumenti();
    // The row, its new title and the old position may arrive in different turns of the event loop,
    // so they are awaited together; the new widget is looked up on each try.
    ASSERT_TRUE(attendi([&] {
        auto *r = qobject_cast<RsppDocRowWidget *>(vista->rowWidget(cima.first));
        return r && r->titolo() == QStringLiteral("Rinominato") && inCima(vista) == cima;
    })) << inCima(vista).first.toStdString()
        << " " << inCima(vista).second;
    EXPECT_EQ(pagina()->modello()->scheda, RsppHome2Model::kSchedaDocumenti);
    // The field belongs to the rebuilt page, so its text can only be there if it was kept apart
    // from the old widgets.
    QLineEdit *ricercaDopo = pagina()->modello()->ricercaDipendente;
    ASSERT_TRUE(ricercaDopo);
    EXPECT_EQ(ricercaDopo->text(), QStringLiteral("cognome0"));
    salvaPng(QStringLiteral("archivio_lungo_dopo_indietro"));
}

TEST_F(ArchivioLungoTest, DocumentsOnlyAScreenfulAndOneChangeRemakesOneRow) {
    riempi(0, 3000);
    ASSERT_TRUE(apri());
    tocca(QStringLiteral("scheda_documenti"));
    ui::LongListView *vista = pagina()->elencoDocumenti();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 5; }))
        << vista->model()->rowCount() << " " << vista->isVisible() << " "
        << vista->rowWidgets().size() << " " << righeDocumenti().join('\n').toStdString();
    EXPECT_LT(vista->rowWidgets().size(), 40);
    // The model knows all 3000 documents although fewer than 40 have a widget, so the scroll range
    // covers the whole list.
    EXPECT_EQ(vista->model()->rowCount(), 3000);
    // c0000 has the latest emission date and comes first. Sections 0 to 1 keep the key and the
    // title and drop the rest of the row's text.
    EXPECT_EQ(righeDocumenti().value(0).section(QStringLiteral(" | "), 0, 1),
              QStringLiteral("doc_c0000 | Documento 0000"));

    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum() / 3);
    settle();
    const QPair<QString, int> cima = inCima(vista);
    const QList<QPointer<QWidget>> prima = puntatori(vista->rowWidgets());
    ASSERT_GE(prima.size(), 5);
    // Picked from the middle of the snapshot, so the changed row is one that already has a widget
    // and has neighbours on both sides.
    const QString chiave = prima[prima.size() / 2]->objectName();
    ASSERT_TRUE(chiave.startsWith(QStringLiteral("doc_c")));
    unisci(QStringLiteral("documenti/") + chiave.mid(4), {{"titolo", "Rinominato"}});
    ASSERT_TRUE(attendi([&] {
        auto *r = qobject_cast<RsppDocRowWidget *>(vista->rowWidget(chiave));
        return r && r->titolo() == QStringLiteral("Rinominato");
    }));
    settle();
    EXPECT_EQ(stesse(prima, vista), prima.size() - 1);
    EXPECT_EQ(inCima(vista), cima);
    salvaPng(QStringLiteral("archivio_lungo_documenti"));
}

TEST_F(ArchivioLungoTest, ALiveChangeKeepsTheFrameTheOpenFilterAndTheOtherRows) {
    riempi(300, 0);
    // At this size the test finds a filter bar whose filter opens as a popup, which is what must
    // survive the change.
    ASSERT_TRUE(apri(kRspp, 800));
    ui::LongListView *vista = pagina()->elencoDipendenti();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 5; }));
    QScrollBar *barra = vista->verticalScrollBar();
    barra->setValue(barra->maximum() / 2);
    settle();
    const QPair<QString, int> cima = inCima(vista);
    const QList<QPointer<QWidget>> prima = puntatori(vista->rowWidgets());
    // The frame: body, scope box, data row, filter bar and its chip.
    QList<QPointer<QWidget>> cornice;
    for (const char *nome : {"corpo_archivio", "box_ambito", "riga_dati", "barra_filtri",
                             "filtra_dipendenti", "scheda_dipendenti"}) {
        cornice << trova(QString::fromLatin1(nome));
        // A name that is not found stops the test here, so a null pointer further down can only
        // mean that the widget was deleted.
        ASSERT_TRUE(cornice.last()) << nome;
    }
    clicca(QStringLiteral("filtra_dipendenti"));
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("popup_filtra_dipendenti")); }));
    const QPointer<QWidget> filtro = trova(QStringLiteral("popup_filtra_dipendenti"));

    ASSERT_FALSE(documentoAMeta(vista).isEmpty());
    // The popup must be the same object: one closed and opened again under the same name would not
    // pass.
    EXPECT_EQ(trova(QStringLiteral("popup_filtra_dipendenti")), filtro.data());
    ASSERT_TRUE(filtro);
    EXPECT_TRUE(filtro->isVisible());
    for (const QPointer<QWidget> &w : cornice)
        EXPECT_TRUE(w && w->isVisible()) << (w ? w->objectName().toStdString() : "deleted");
    // The helper changes the middle row of the view, which is in the snapshot, hence one fewer.
    EXPECT_EQ(stesse(prima, vista), prima.size() - 1);
    EXPECT_EQ(inCima(vista), cima);
    salvaPng(QStringLiteral("archivio_cambio_con_filtro_aperto"));
}

// Opening on a thousand people is made of short turns: the first frame comes
// before its filter column, the listing before its first rows. What the user
// does in between is what the page ends up showing.
TEST_F(ArchivioLungoTest, ATabTappedBeforeTheFirstColumnGetsItsOwnColumn) {
    riempi(1000, 0);
    // The step lets turns pass until the placeholder for the filter column is there. At that point
    // no real column is visible, and the tap on the other tab lands in the gap between the two.
    ASSERT_TRUE(apriAPassi([this](RsppHome2Widget *p) {
        if (!p->findChild<QWidget *>(QStringLiteral("colonna_in_arrivo")))
            return false;
        EXPECT_EQ(visibili(p, QStringLiteral("colonna_filtri")), 0);
        clicca(QStringLiteral("scheda_documenti"));
        return true;
    }));
    ASSERT_TRUE(attendiDati());
    settle();
    EXPECT_EQ(pagina()->modello()->scheda, RsppHome2Model::kSchedaDocumenti);
    // Exactly one column: the tap must neither lose it nor leave one for each tab. The placeholder
    // has to be gone as well.
    EXPECT_EQ(visibili(pagina(), QStringLiteral("colonna_filtri")), 1);
    EXPECT_FALSE(pagina()->findChild<QWidget *>(QStringLiteral("colonna_in_arrivo")));
    EXPECT_TRUE(trova(QStringLiteral("colonna_azzera")));

    // Once built, a rebuild makes its column with the frame.
    clicca(QStringLiteral("scheda_dipendenti"));
    ASSERT_TRUE(attendi([this] {
        return pagina()->modello()->scheda == RsppHome2Model::kSchedaDipendenti &&
               trova(QStringLiteral("corpo_scheda"));
    }));
    EXPECT_FALSE(pagina()->findChild<QWidget *>(QStringLiteral("colonna_in_arrivo")));
    EXPECT_EQ(visibili(pagina(), QStringLiteral("colonna_filtri")), 1);
    ASSERT_TRUE(attendi([this] { return pagina()->elencoDipendenti()->rowWidgets().size() > 5; }));
    salvaPng(QStringLiteral("archivio_lungo_aperto_a_passi"));
}

TEST_F(ArchivioLungoTest, ASearchTypedBeforeTheFirstRowsIsWhatTheListShows) {
    riempi(1000, 0);
    ASSERT_TRUE(apriAPassi([this](RsppHome2Widget *p) {
        // The gap wanted here is between the delivery of the people and their first row. Until the
        // read has delivered, the search field exists and the list is still without people,
        // another turn is let pass.
        if (p->datiArchivio()->dati().statoUtenti != StatoLettura::consegnata ||
            !trova(QStringLiteral("ricerca_dipendente")) || !senzaPersone(p->elencoDipendenti()))
            return false;
        digita(QStringLiteral("ricerca_dipendente"), QStringLiteral("cognome0999"));
        return true;
    }));
    ASSERT_TRUE(attendiDati());
    settle();
    // The keys come from the model, so a row that does not match would be caught even off screen.
    // Of the 1000 people only Cognome0999 matches.
    QStringList chiavi;
    for (const RigaListaArchivio &r :
         dynamic_cast<const ModelloRigheArchivio *>(pagina()->elencoDipendenti()->model())
             ->values())
        chiavi << r.chiave;
    EXPECT_EQ(chiavi, QStringList{QStringLiteral("dip_u0999")});
    EXPECT_EQ(righeDipendenti().size(), 1) << righeDipendenti().join('\n').toStdString();
}

TEST_F(ArchivioLungoTest, AChangeOfWhatTheFrameShowsRebuildsItAlone) {
    riempi(300, 0);
    ASSERT_TRUE(apri());
    ui::LongListView *vista = pagina()->elencoDipendenti();
    ASSERT_TRUE(attendi([vista] { return vista->rowWidgets().size() > 5; }));
    const QPointer<QWidget> colonna = trova(QStringLiteral("colonna_filtri"));
    ASSERT_TRUE(colonna);
    auto *ricerca = trova(QStringLiteral("ricerca_dipendente"));
    ricerca->window()->activateWindow();
    ricerca->setFocus();

    // A new document leaves the frame as it was, the focus where it was.
    ASSERT_FALSE(documentoAMeta(vista).isEmpty());
    EXPECT_EQ(trova(QStringLiteral("colonna_filtri")), colonna.data());
    EXPECT_TRUE(ricerca->hasFocus());

    // A new folder is a new scope chip: the frame is built again, the rows stay.
    const QList<QPointer<QWidget>> prima = puntatori(vista->rowWidgets());
    scrivi(QStringLiteral("gruppiAziendeRspp/g1"),
           {{"nome", "Gruppo Nord"}, {"rsppId", m_uidRspp}, {"aziende", QStringList{"Acme"}}});
    ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("cartella_g1")); }));
    settle();
    // The old column was deleted and a new one answers to the same name, which shows that the
    // frame was really rebuilt.
    EXPECT_FALSE(colonna);
    EXPECT_TRUE(trova(QStringLiteral("colonna_filtri")));
    // Here the full count is expected: a new folder changes no person's state, so no row may be
    // remade.
    EXPECT_EQ(stesse(prima, vista), prima.size());
    // Asked of the pointer taken before the rebuild: the search field itself has to be carried
    // over into the new frame, together with its focus.
    EXPECT_TRUE(ricerca->hasFocus());
    salvaPng(QStringLiteral("archivio_cornice_ricostruita"));
}

} // namespace
} // namespace orv::test
