// Each role's main job by the keyboard alone, in the program started as it
// starts: Tab reaches the control, its focus shows, Space or Enter do what a
// click does, once while held.
#include "backend/schema/util/firestore_util.h"
#include "componenti_a/componenti/bs/b_slista_dipendenti_v/b_slista_dipendenti_v_widget.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_ferie_widget.h"
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "platform/core/clock.h"
#include "platform/ui/date_range_picker.h"
#include "platform/ui/flip_card.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/long_list.h"
#include "platform/ui/overlay.h"
#include "rspp/archivista/riga_revisione.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"
#include "tests/app/amministrazione/time_hr_timbrature_fixture.h"
#include "tests/app/cucina_utenti/mensa_test.h"
#include "tests/app/quadri/quadri_test.h"
#include "tests/app/rspp/archivio_pagina_test.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <optional>

// A namespace of its own: unity batches put this file with others.
namespace orv::test::tastiera_lavori {
namespace {

// Null when nothing in the program has the focus, so callers that may run in that state fall back
// to the window.
QWidget *fuoco() {
    return QApplication::focusWidget();
}

// The search starts at the parent, so a list handed in itself does not count as its own. The
// nearest list wins when one stands inside another.
ui::LongListView *listaDi(const QWidget *w) {
    for (QWidget *up = w ? w->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto *lista = qobject_cast<ui::LongListView *>(up))
            return lista;
    return nullptr;
}

// Tab from the focus (or from the window, when nothing has it) until `w` has
// it; in a long list, the arrows bring the current row to `w`'s first, as a
// user does. False when it never gets there.
bool tabFino(const QWidget *w, int volte = 120) {
    // The trail of widgets the focus passed through, one entry a key, kept only to tell where a
    // failed walk went.
    QStringList giro;
    ui::LongListView *lista = listaDi(w);
    // The cap on keys ends the walk when the Tab order goes round without meeting `w`. When `w`
    // already has the focus no key is sent at all.
    for (int i = 0; i < volte && fuoco() != w; ++i) {
        QWidget *da = fuoco() ? fuoco() : QApplication::activeWindow();
        // With neither a focused widget nor an active window there is nobody to send a key to, and
        // waiting would not change that.
        if (!da)
            return false;
        Qt::Key tasto = Qt::Key_Tab;
        QWidget *riga = lista ? lista->currentRowWidget() : nullptr;
        // The arrows are used only once the focus is in the list and the current row neither is
        // `w` nor holds it. Before that Tab goes on until it enters the list, and after that Tab
        // walks the controls inside the row. With the current row at y 80 and `w` at y 240 in the
        // list's coordinates the key is Down.
        if (riga && fuoco() && (lista == fuoco() || lista->isAncestorOf(fuoco())) && riga != w &&
            !riga->isAncestorOf(w))
            tasto = w->mapTo(lista, QPoint(0, 0)).y() < riga->mapTo(lista, QPoint(0, 0)).y()
                        ? Qt::Key_Up
                        : Qt::Key_Down;
        QTest::keyClick(da, tasto);
        // The next turn reads the focus and the current row again, so what this key set off has to
        // be over first, or the choice between Tab and arrow would rest on old positions.
        settle();
        giro << (fuoco() ? QString::fromLatin1(fuoco()->metaObject()->className()) +
                               QLatin1Char(':') + fuoco()->objectName()
                         : QStringLiteral("-"));
    }
    // Set GIRO in the environment to print the first 40 steps of a walk that did not arrive.
    if (fuoco() != w && qEnvironmentVariableIsSet("GIRO"))
        qWarning() << "giro" << giro.mid(0, 40);
    // Compared once more because the loop also ends when the keys run out.
    return fuoco() == w;
}

// `tasto` held down on the focused widget: the first press and its repeats.
void tenuto(Qt::Key tasto, int ripetizioni = 3) {
    // The text goes with the key as it does in a real key event. Any key other than Space is given
    // a carriage return, so this helper suits Space and Enter only.
    const QString testo = tasto == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    // The bound is inclusive: with 3 repeats the widget gets 4 presses, the first a plain one and
    // the other three marked as auto-repeat. A control that ignores the mark would act four times.
    for (int i = 0; i <= ripetizioni; ++i) {
        QKeyEvent press(QEvent::KeyPress, tasto, Qt::NoModifier, testo, i > 0);
        // The focus is read again for each press, as the first one may move it: the repeats then
        // land on whatever has the keys by now, just as those of a key really held would.
        // Something must have the focus on entry, and callers put it there first.
        QApplication::sendEvent(fuoco(), &press);
    }
    // One release, not marked as a repeat, ends the hold. Qt's buttons click on the release of
    // Space, so without it they would stay pressed.
    QKeyEvent release(QEvent::KeyRelease, tasto, Qt::NoModifier, testo);
    QApplication::sendEvent(fuoco(), &release);
    settle();
}

// The focus ring of `w` is shown around it, outside it wherever its
// container leaves room, never cut off.
::testing::AssertionResult anelloFuori(const QWidget *w) {
    QWidget *anello = anelloFuocoDi(w);
    if (!anello)
        return ::testing::AssertionFailure() << "no ring";
    // Both rectangles are in the coordinates of the ring's parent, which need not be the direct
    // parent of the control.
    const QRect spazio = anello->parentWidget()->rect();
    const QRect attorno(w->mapTo(anello->parentWidget(), QPoint(0, 0)), w->size());
    const int d = kDistanzaAnelloFuori;
    // The expected ring is the control grown by the distance on each side, then cut to the parent.
    // Were the distance 3, a 100 by 40 button at the corner of a parent 100 wide and 200 high
    // would grow to 106 by 46 and be cut to 100 by 43, and that is what must be found.
    if (anello->geometry() != (attorno.adjusted(-d, -d, d, d) & spazio))
        return ::testing::AssertionFailure() << "the ring is not around the control";
    // The geometry test alone would accept a ring that a narrow parent cuts down to almost
    // nothing. For a control 100 wide and a distance of 3, a ring of 94 or less fails, while one
    // of 100, with no room at the sides, passes.
    if (!anello->isVisible() || anello->width() <= w->width() - 2 * d)
        return ::testing::AssertionFailure() << "the ring is not shown";
    return ::testing::AssertionSuccess();
}

// Meant for failure messages, where there may be no focus to name.
QString nomeDi(const QWidget *w) {
    return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') +
                   w->objectName()
             : QStringLiteral("no focus");
}

// The keyboard is on a control of `pagina` the user sees: one of its Tab
// stops, shown, inside every view holding it.
bool suControlloVisibile(const QWidget *pagina) {
    QWidget *f = fuoco();
    // The null tests come first because the later ones use both pointers. Being among the page's
    // Tab stops also rules out a focus left on the page itself or on a widget outside it.
    if (!f || !pagina || !f->isVisible() || !ui::tabStopsInVisualOrder(pagina).contains(f))
        return false;
    // A widget scrolled out of its view still counts as visible for Qt, so its rectangle is
    // compared with that of each ancestor below the page. A control 40 high mapped to y -50 in a
    // viewport lies wholly above it and fails; an overlap of one pixel is enough to pass.
    for (const QWidget *up = f->parentWidget(); up && up != pagina; up = up->parentWidget())
        if (!up->rect().intersects(QRect(f->mapTo(up, QPoint(0, 0)), f->size())))
            return false;
    return true;
}

// Runs one of a fixture's jobs as a test of its own: its set-up, the job and
// its tear-down.
template <typename F> class Corsa : public F {
public:
    using F::SetUp;
    using F::TearDown;
    // The job's method does the work. The body exists because a googletest fixture cannot be
    // instantiated without one.
    void TestBody() override {}
};

// The fixture is built by hand inside the test that is already running, so its assertions count
// for that test, and each job gets a fresh fixture that dies when this function returns.
template <typename F> void esegui(void (F::*lavoro)()) {
    Corsa<F> corsa;
    corsa.SetUp();
    // A fatal assertion only returns from the function it stands in, so a failed set-up has to be
    // asked for here; the job would otherwise run on a half-built program.
    if (!::testing::Test::HasFatalFailure())
        (corsa.*lavoro)();
    // Reached also when the set-up or the job gave up early, so what was started is taken down
    // before the next case.
    corsa.TearDown();
}

// --- A head decides a leave request at the first level ---------------------

class LavoroFerie : public QuadriFerieTest {
public:
    // The request is stored before the program starts, so the page finds it on opening. The same
    // card is then used twice: first for its detail, then, with the detail closed, for the
    // decision.
    void decisione() {
        ferie(QStringLiteral("f1"));
        avviaProgramma();
        accedi(QString::fromLatin1(kCapo));
        m_app->router()->pushNamed(QStringLiteral("timeQuadriFerieV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeQuadriFerieV2Widget")));
        ASSERT_TRUE(attendiScheda(QStringLiteral("referenteNuovi_f1")));
        QWidget *involucro = trova(QStringLiteral("referenteNuovi_f1"));
        auto *scheda = qobject_cast<TimeQuadroFerieWidget *>(involucro);
        // The object name may sit on the card or on a widget wrapped around it; either way
        // `scheda` ends up as the card itself, which is what takes the focus.
        if (!scheda)
            scheda = involucro->findChild<TimeQuadroFerieWidget *>();
        ASSERT_TRUE(scheda);

        // The card opens its detail by Enter, once while held.
        ASSERT_TRUE(tabFino(scheda));
        EXPECT_TRUE(anelloFuori(scheda));
        tenuto(Qt::Key_Return);
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("dettaglio_ferie")); }));
        settle();
        // Checked after settling: a repeat of the held Enter taken for a new press would have left
        // a second overlay open.
        EXPECT_EQ(ui::ModalOverlay::openOverlays(m_app->window()).size(), 1);
        QTest::keyClick(fuoco() ? fuoco() : m_app->window(), Qt::Key_Escape);
        // The detail has to be gone before Tab can be expected to reach the controls of the card
        // underneath.
        ASSERT_TRUE(presto([&] { return !trova(QStringLiteral("dettaglio_ferie")); }));

        // The approve box, ringed, decides by Space.
        QAbstractButton *approva = scheda->boxApprova();
        ASSERT_TRUE(approva);
        ASSERT_TRUE(tabFino(approva));
        EXPECT_TRUE(anelloFuori(approva));
        salvaPng(QStringLiteral("tastiera_lavori_approva_ferie"));
        tenuto(Qt::Key_Space);
        // The stored document is the proof of the decision: its level must have become 2, whatever
        // the card shows by then.
        ASSERT_TRUE(
            presto([&] { return leggi("Ferie/f1").value("livelloRichiesta").toInt() == 2; }));
        // First wait for the two mails the decision sends, then settle and count again. A second
        // decision made by a repeat would show as mails beyond the two, which the wait alone could
        // miss.
        ASSERT_TRUE(presto([&] { return emailInviate().size() == 2; }));
        settle();
        EXPECT_EQ(emailInviate().size(), 2) << "decided once";
    }
};

// --- An employee orders tomorrow's dish ----------------------------------

class LavoroMensa : public MensaTest {
public:
    // Goes from the canteen home to a stored order by keys alone and leaves the program on the
    // order page, the keyboard just used on the order button. Another job starts from that state,
    // so a step added at the end changes that one too.
    void ordine() {
        piatto(QStringLiteral("p1"), QStringLiteral("Lasagne"), QStringLiteral("Primo"), 5.0, 35);
        avviaProgramma(1280);
        accedi(QString::fromLatin1(kAnna));
        m_app->router()->pushNamed(QStringLiteral("mensaHomeV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaHomeV2Widget")));
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("day_2026-03-10")); }));

        // Tomorrow by Space on its day, ringed around its circle.
        QWidget *giorno = trova(QStringLiteral("day_2026-03-10"));
        // Taken before the focus arrives. The day is judged by its own pixels, not with the
        // outside ring check, because its focus mark is drawn within the day's own picture.
        const QImage senza = giorno->grab().toImage();
        ASSERT_TRUE(tabFino(giorno));
        settle();
        EXPECT_NE(giorno->grab().toImage(), senza) << "no visible focus on the day";
        salvaPng(QStringLiteral("tastiera_lavori_giorno_con_fuoco"));
        // The dish cards of that day show up only after the day is picked, so the wait that
        // follows also proves that Space worked.
        QTest::keyClick(giorno, Qt::Key_Space);
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("piatto_p1")); }));
        settle();

        // The dish card opens the order page by Enter, once while held.
        QWidget *scheda = trova(QStringLiteral("piatto_p1"));
        ASSERT_TRUE(tabFino(scheda));
        EXPECT_TRUE(anelloFuori(scheda));
        salvaPng(QStringLiteral("tastiera_lavori_piatto_con_fuoco"));
        // The depth of the page stack before the key: one page more is right, while a repeat that
        // opened the page again would add further ones.
        const int pagine = int(m_app->router()->pages().size());
        tenuto(Qt::Key_Return);
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaOrdinaProdottoV2Widget")));
        settle();
        EXPECT_EQ(int(m_app->router()->pages().size()), pagine + 1) << "opened once";

        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("bottone_ordina")); }));
        QWidget *ordina = trova(QStringLiteral("bottone_ordina"));
        ASSERT_TRUE(tabFino(ordina));
        EXPECT_TRUE(anelloFuori(ordina));
        salvaPng(QStringLiteral("tastiera_lavori_ordina_con_fuoco"));
        // The wait sees the first order arrive; the count after settling catches a second one
        // written by a repeat of the held Space.
        tenuto(Qt::Key_Space);
        ASSERT_TRUE(presto([&] { return documenti(QStringLiteral("app2Ordini")).size() == 1; }));
        settle();
        EXPECT_EQ(documenti(QStringLiteral("app2Ordini")).size(), 1);
    }

    // "Ordina" turns into the disabled "Prodotto Ordinato": the keyboard goes
    // on to a control of the page the user sees, never nowhere.
    // Twelve dishes of tomorrow on the canteen home, in a window low enough
    // for the side column and the dish list to scroll.
    // Signed in as HR, whose side column is long.
    void menuLungo(bool hr = false) {
        // The ids are padded to two digits, p00 to p11, so they sort as text in the order of their
        // numbers. The jobs below look the cards up by these names.
        for (int i = 0; i < 12; ++i)
            piatto(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
                   QStringLiteral("Piatto %1").arg(i), QStringLiteral("Primo"), 5.0, 35);
        // The account has to exist before the sign-in below asks for it. The other user needs no
        // such step here.
        if (hr)
            account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                                   {"livelloGestione", "QuadroHR"},
                                                   {"name", "Giulia"},
                                                   {"surname", "Neri"},
                                                   {"numeroID", 1},
                                                   {"privacy", true}});
        avviaProgramma(1280);
        accedi(hr ? QStringLiteral("hr@acme.it") : QString::fromLatin1(kAnna));
        // The window is shrunk before the page opens, so the page is laid out at the low height
        // from the start.
        m_app->window()->resize(1280, 380);
        settle();
        m_app->router()->pushNamed(QStringLiteral("mensaHomeV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaHomeV2Widget")));
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("day_2026-03-10")); }));
        clicca(QStringLiteral("day_2026-03-10"));
        // Waiting for the highest-numbered dish rather than the first makes sure that the list is
        // there beyond its first cards.
        ASSERT_TRUE(presto([&] { return trova(QStringLiteral("piatto_p11")); }));
        settle();
    }

    // The nearest scroll area above the widget, or null when it stands in none. It has to be asked
    // again after a rebuild, since the old area may be gone with its cards.
    static QScrollArea *vistaDi(QWidget *w) {
        for (QWidget *up = w ? w->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up))
                return area;
        return nullptr;
    }

    // The day's dish list scrolled by the wheel, a card in view with the
    // keys: a dish renamed meanwhile builds the list again, which keeps its
    // scroll value; the card with the keys stays where it was on screen.
    void elencoDalVivoTieneIlPosto() {
        menuLungo();
        // An assertion that fails in the helper ends only the helper, so each job that uses it has
        // to stop by itself.
        if (HasFatalFailure())
            return;
        QScrollArea *vista = vistaDi(trova(QStringLiteral("piatto_p00")));
        ASSERT_TRUE(vista);
        QScrollBar *barra = vista->verticalScrollBar();
        // The range must reach well past the 132 set next, or the value would be clamped to the
        // end of the list and prove nothing about keeping a place in the middle.
        ASSERT_GT(barra->maximum(), 200) << "the dish list does not scroll";
        barra->setValue(132);
        settle();
        QWidget *scheda = nullptr;
        for (int i = 0; i < 12 && !scheda; ++i) {
            QWidget *w = trova(QStringLiteral("piatto_p%1").arg(i, 2, 10, QLatin1Char('0')));
            // Picks the first card whose top edge is inside the viewport. One cut off at the top
            // has a negative y and is passed over, as giving it the focus could scroll the list to
            // bring it into view.
            if (w && w->mapTo(vista->viewport(), QPoint(0, 0)).y() >= 0)
                scheda = w;
        }
        ASSERT_TRUE(scheda);
        // The name is kept instead of the pointer because the rebuild replaces the card widgets.
        const QString nome = scheda->objectName();
        // Given directly: walking here with Tab would pass through the cards before it and could
        // scroll the list away from the value just set.
        scheda->setFocus(Qt::TabFocusReason);
        settle();
        // Both references are read after the focus has settled, so any scroll caused by the focus
        // itself is already in them.
        const int valore = barra->value();
        const QPoint dove = scheda->mapTo(m_app->window(), QPoint(0, 0));
        unisci(QStringLiteral("app2Menu/p00"), {{QStringLiteral("name"), QStringLiteral("Zuppa")}});
        // The new name on the first card is the sign that the list was built again; without this
        // wait the checks below could pass on the old list.
        ASSERT_TRUE(presto([&] {
            QWidget *primo = trova(QStringLiteral("piatto_p00"));
            auto *etichetta =
                primo ? primo->findChild<QLabel *>(QStringLiteral("piatto_nome")) : nullptr;
            return etichetta && etichetta->text() == QStringLiteral("Zuppa");
        }));
        EXPECT_TRUE(presto([&] { return fuoco() && fuoco()->objectName() == nome; }))
            << nomeDi(fuoco()).toStdString();
        // Leaves time for a late scroll or focus change, which would otherwise happen after the
        // checks.
        QTest::qWait(300);
        QScrollArea *nuova = vistaDi(trova(nome));
        ASSERT_TRUE(nuova);
        EXPECT_EQ(nuova->verticalScrollBar()->value(), valore) << "the list lost its place";
        ASSERT_TRUE(fuoco());
        EXPECT_EQ(fuoco()->objectName(), nome);
        // The position in the window joins the scroll value and the layout: the same scroll value
        // with cards of another height above would still move the card.
        EXPECT_EQ(fuoco()->mapTo(m_app->window(), QPoint(0, 0)), dove) << "the card moved";
    }

    // A dish card low in the list opens its page by Enter, the side column
    // scrolled to its end: no entry of the column takes the keys on the way
    // and the column stays where it was.
    void schedaConLaColonnaInFondo() {
        menuLungo(true);
        if (HasFatalFailure())
            return;
        auto *colonna = m_app->window()->findChild<ColonnaNavDesktop *>();
        ASSERT_TRUE(colonna && colonna->isVisible());
        QScrollBar *barra = colonna->findChild<QScrollArea *>()->verticalScrollBar();
        ASSERT_GT(barra->maximum(), 0) << "the column does not scroll";
        barra->setValue(barra->maximum());
        settle();
        // The value actually reached is read back after settling, and the later comparisons use
        // it.
        const int fine = barra->value();
        QWidget *scheda = trova(QStringLiteral("piatto_p03"));
        ASSERT_TRUE(scheda);
        ASSERT_TRUE(tabFino(scheda));
        // Fatal, because the rest of the job compares with this value: if the walk to the card had
        // moved the column, a later difference would say nothing about Enter.
        ASSERT_EQ(barra->value(), fine);
        QStringList nellaColonna;
        // The context of the connection below. It is declared after the list it fills and so
        // destroyed before it, which ends the connection before the list goes away.
        QObject intanto;
        // Listening to each focus change also catches an entry that holds the keys for a moment
        // between two pages, which a look at the end would miss.
        QObject::connect(qApp, &QApplication::focusChanged, &intanto, [&](QWidget *, QWidget *ora) {
            if (ora && colonna->isAncestorOf(ora))
                nellaColonna << nomeDi(ora);
        });
        QTest::keyClick(scheda, Qt::Key_Return);
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::MensaOrdinaProdottoV2Widget")));
        QWidget *pagina = paginaCorrente();
        EXPECT_TRUE(presto([&] { return suControlloVisibile(pagina); }))
            << nomeDi(fuoco()).toStdString();
        // A focus change or scroll that comes late must still fall inside the time the listener is
        // watching.
        QTest::qWait(300);
        EXPECT_TRUE(nellaColonna.isEmpty()) << nellaColonna.join(u' ').toStdString();
        EXPECT_EQ(barra->value(), fine) << "the column's view moved";
    }

    void fuocoDopoOrdine() {
        // Runs the whole order job first, with its own checks, and goes on from the page it leaves
        // open.
        ordine();
        if (HasFatalFailure())
            return;
        QWidget *pagina = paginaCorrente();
        // Waited for, not read once: the button is disabled when the order comes back, and the
        // focus may move on only after that.
        EXPECT_TRUE(presto([&] { return suControlloVisibile(pagina); }))
            << nomeDi(fuoco()).toStdString();
        // Looked up again by the same name, since the button for the placed order may be another
        // widget than the one pressed.
        auto *ordinato = trova<FFButtonWidget>(QStringLiteral("bottone_ordina"));
        ASSERT_TRUE(ordinato);
        EXPECT_FALSE(ordinato->isEnabled());
        EXPECT_NE(fuoco(), ordinato);
        salvaPng(QStringLiteral("tastiera_lavori_dopo_ordine"));
    }
};

// --- HR corrects a day from its card -------------------------------------

class LavoroGiorno : public TimeHRTimbratureTest {
public:
    // Shared opening of the HR time page. The answer of the server function is registered before
    // the program starts, so no call can come before it. Callers have to check for a fatal failure
    // on return.
    void apriGiorni() {
        rispondi(QStringLiteral("calcolaTimeComputoGiornaliero"), [](const QJsonObject &) {
            return successo(QJsonObject{{"success", true}});
        });
        account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                               {"livelloGestione", "QuadroHR"},
                                               {"name", "Giulia"},
                                               {"surname", "Neri"},
                                               {"numeroID", 1},
                                               {"privacy", true}});
        avviaProgramma();
        accedi(QStringLiteral("hr@acme.it"));
        m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
        pagina = qobject_cast<TimeHRTimbratureV2Widget *>(paginaCorrente());
        // The three days the page must list are the sign that its data has arrived; the cards are
        // looked up by id only after that.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return pagina->elenco() && pagina->elenco()->giorniMostrati() == 3; }, 5000));
        settle();
    }

    void correzione() {
        apriGiorni();
        if (HasFatalFailure())
            return;
        TimeComputoGiornalieroQuadroV11Widget *giorno = pagina->elenco()->scheda("g12");
        ASSERT_TRUE(giorno);
        ui::FlipCard *carta = giorno->card();

        // The card turns by Space, once while held; its back's actions follow it.
        ASSERT_TRUE(tabFino(carta));
        EXPECT_TRUE(anelloFuori(carta));
        // Four presses reach the card. Had each one turned it, four turns would bring the front
        // back, so the back still showing is the proof that the repeats were ignored.
        tenuto(Qt::Key_Space);
        // Ends the turning animation at once, so the checks see the final side without depending
        // on its duration.
        carta->finishFlip();
        settle();
        EXPECT_FALSE(carta->isFrontShown()) << "turned once";
        QWidget *ricalcola =
            giorno->findChild<QWidget *>(QStringLiteral("azione_ricalcolaComputo"));
        ASSERT_TRUE(ricalcola);
        EXPECT_TRUE(carta->isAncestorOf(fuoco())) << "the focus is not on the back's actions";
        // A limit of 20 keys in place of the usual 120: the actions should follow closely on the
        // card, and a tour round the whole page must not count as reaching them.
        ASSERT_TRUE(tabFino(ricalcola, 20));
        EXPECT_TRUE(anelloFuori(ricalcola));
        salvaPng(QStringLiteral("tastiera_lavori_retro_giorno"));
        tenuto(Qt::Key_Space);
        // The count is taken once the call has been made, and the argument is read from that same
        // call, to show that it concerns the person of this card.
        attendiChiamata(QStringLiteral("calcolaTimeComputoGiornaliero"));
        EXPECT_EQ(chiamate(QStringLiteral("calcolaTimeComputoGiornaliero")).size(), 1);
        EXPECT_EQ(chiamate(QStringLiteral("calcolaTimeComputoGiornaliero"))
                      .first()
                      .args.value("IdUtente"),
                  "7");
    }

    // Turned by Space, the card gives the keyboard to the first action of its
    // back; Escape from the sheet an action opened gives it back to that
    // action, as the sheet's own confirmation does.
    void fogliDelRetro() {
        apriGiorni();
        if (HasFatalFailure())
            return;
        TimeComputoGiornalieroQuadroV11Widget *giorno = pagina->elenco()->scheda("g12");
        ASSERT_TRUE(giorno);
        ui::FlipCard *carta = giorno->card();
        ASSERT_TRUE(tabFino(carta));
        QTest::keyClick(carta, Qt::Key_Space);
        carta->finishFlip();
        settle();
        ASSERT_FALSE(carta->isFrontShown());
        // Read from the side that is showing now, in the order the eye meets them, so the first
        // entry is the action that should already have the keys.
        const QList<QWidget *> azioni =
            ui::tabStopsInVisualOrder(giorno->findChild<QWidget *>(QStringLiteral("card_retro")));
        ASSERT_FALSE(azioni.isEmpty());
        EXPECT_EQ(fuoco(), azioni.first()) << nomeDi(fuoco()).toStdString();
        // The second round starts from where the first left the keyboard. The focus coming back to
        // the first action is therefore also what lets a few Tabs reach the second.
        for (const char *nome : {"azione_aggiungiTimbratura", "azione_noteGiorno"}) {
            SCOPED_TRACE(nome);
            // By name: the back is built again after each sheet.
            for (int i = 0; i < 20 && fuoco() && fuoco()->objectName() != QLatin1String(nome);
                 ++i) {
                QTest::keyClick(fuoco(), Qt::Key_Tab);
                settle();
            }
            ASSERT_TRUE(fuoco() && fuoco()->objectName() == QLatin1String(nome))
                << nomeDi(fuoco()).toStdString();
            QTest::keyClick(fuoco(), Qt::Key_Space);
            // Exactly one sheet has to be open before Escape is sent, or the key would go to the
            // card instead.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return ui::ModalOverlay::openOverlays(m_app->window()).size() == 1; }, 5000));
            settle();
            QTest::keyClick(fuoco() ? fuoco() : m_app->window(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return ui::ModalOverlay::openOverlays(m_app->window()).isEmpty(); }, 5000));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // The order matters: the first test fails when nothing has the focus, so the
                    // name is read only from a widget that exists.
                    return suControlloVisibile(pagina) &&
                           fuoco()->objectName() == QLatin1String(nome);
                },
                3000))
                << nomeDi(fuoco()).toStdString();
        }
        salvaPng(QStringLiteral("tastiera_lavori_retro_dopo_esc"));
    }
};

// --- HR picks a person among 2,000 while people change --------------------

class LavoroScelta : public TimeHRTimbratureTest {
public:
    void SetUp() override {
        // The 2,000 people come on top of the base fixture's data and are stored before the
        // program starts.
        TimeHRTimbratureTest::SetUp();
        // Person n has the surname of 2001 - n: by surname the order is the
        // reverse of the numbers'.
        int n = 1;
        // The inner loop moves both counters on while `n` carries over between batches: four
        // batches of 450 make 1,800 people and a fifth holds the last 200.
        while (n <= 2000) {
            db::WriteBatch batch(m_db.get());
            // The surnames are padded to four digits so that text order equals number order:
            // person 1 is S2000, person 2000 is S0001 and person 1996 is S0005, which sorts fifth.
            for (int i = 0; i < 450 && n <= 2000; ++i, ++n)
                batch.set(db::DocumentReference(QStringLiteral("users/p%1").arg(n)),
                          mapToFirestore({{"azienda", "Acme"},
                                          {"numeroID", n},
                                          {"name", QStringLiteral("Nome%1").arg(n)},
                                          {"surname", QStringLiteral("S%1").arg(2001 - n, 4, 10,
                                                                                QLatin1Char('0'))},
                                          {"quadro", "Luca Bianchi"},
                                          {"onOff", true},
                                          {"noTimb", false}}));
            // Waits for each batch to be stored before the next. A failure here is fatal, so the
            // job is skipped and not run on a shorter list.
            ASSERT_TRUE(QCoro::waitFor(batch.commit()).ok());
        }
    }

    // Looked up anew on each call: null means that the sheet is closed, which the last check of
    // the job relies on.
    BSlistaDipendentiVWidget *foglio() const {
        return trova<BSlistaDipendentiVWidget>(QStringLiteral("scelta_dipendente_foglio"));
    }

    // The keyboard is on the card of person `numero`, in view.
    bool sullaScheda(qint64 numero) const {
        // The card is found by the person's number, not kept, because a change to the person
        // builds it again. The focus may be on the card or on a control inside it, and the list's
        // current row must be in view as well, so that keys and view agree.
        QWidget *scheda = trova(QStringLiteral("scelta_persona_%1").arg(numero));
        ui::LongListView *vista = foglio() ? foglio()->vista() : nullptr;
        return scheda && vista && fuoco() && (fuoco() == scheda || scheda->isAncestorOf(fuoco())) &&
               vista->rowInView(vista->currentRow());
    }

    // A live change of the person the keyboard is on keeps it there, wherever
    // the order puts the card; when the person leaves, the keyboard takes the
    // row in its place and the view stays; Enter picks that one.
    void personaCheCambia() {
        account(QStringLiteral("hr@acme.it"), {{"azienda", "Acme"},
                                               {"livelloGestione", "QuadroHR"},
                                               {"numeroID", 1},
                                               {"privacy", true}});
        avviaProgramma();
        accedi(QStringLiteral("hr@acme.it"));
        m_app->router()->pushNamed(QStringLiteral("timeHRTimbratureV2"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::TimeHRTimbratureV2Widget")));
        pagina = qobject_cast<TimeHRTimbratureV2Widget *>(paginaCorrente());
        QWidget *scegli = nullptr;
        // The lambda stores what it finds, so the widget that ended the wait is the one used
        // below.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (scegli = trova(QStringLiteral("scegli_persona"))) != nullptr; }, 5000));
        settle();
        ASSERT_TRUE(tabFino(scegli));
        QTest::keyClick(scegli, Qt::Key_Space);
        // A longer limit than elsewhere, as the sheet has to read and order 2,000 people first.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return foglio() && !foglio()->schede().isEmpty(); }, 20000));
        settle();
        ui::LongListView *vista = foglio()->vista();
        // Person 1996 is the fifth by surname.
        QPointer<QWidget> scheda = trova(QStringLiteral("scelta_persona_1996"));
        // The guarded pointer turns null when the card is destroyed, and the next wait uses that
        // to tell that the card was built again.
        ASSERT_TRUE(scheda);
        ASSERT_TRUE(tabFino(scheda, 40));
        ASSERT_TRUE(sullaScheda(1996));

        unisci(QStringLiteral("users/p1996"), {{"quadro", "Nuovo Quadro"}});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Both must hold: the old card is gone, and the fifth person, index 4, carries the
                // new value. The data alone could be up to date while the old card still had the
                // focus.
                return !scheda &&
                       foglio()->mostrate().value(4).quadro == QStringLiteral("Nuovo Quadro");
            },
            5000));
        settle();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sullaScheda(1996); }, 2000))
            << nomeDi(fuoco()).toStdString();

        // A new surname moves the card far down the list.
        unisci(QStringLiteral("users/p1996"), {{"surname", "S1500x"}});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return foglio()->mostrate().value(4).numero != 1996; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sullaScheda(1996); }, 2000))
            << nomeDi(fuoco()).toStdString();
        EXPECT_GT(vista->currentRow(), 1000);
        salvaPng(foglio(), QStringLiteral("tastiera_lavori_scelta_spostata"));

        // The person leaves the list: the row now in its place, the view as it was.
        const int riga = vista->currentRow();
        const qint64 dopo = foglio()->mostrate().value(riga + 1).numero;
        settle();
        // Taken after settling, when the scroll that followed the card to its new place is over;
        // otherwise the comparison below would start from a value still changing.
        const int valore = vista->verticalScrollBar()->value();
        // Switching the person off takes them out of the list without deleting the document.
        unisci(QStringLiteral("users/p1996"), {{"onOff", false}});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return foglio()->mostrate().value(riga).numero == dopo; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sullaScheda(dopo); }, 2000))
            << nomeDi(fuoco()).toStdString();
        EXPECT_EQ(vista->verticalScrollBar()->value(), valore);
        // Enter must act on the person now under the keyboard, not on the one who left: the page's
        // chosen id is the neighbour's and the sheet has closed.
        QTest::keyClick(fuoco(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return pagina->modello().idUtenteScelto == dopo && !foglio(); }, 5000));
    }
};

// --- The archive's reviewer decides an upload ----------------------------

class LavoroRevisione : public ArchivioPaginaTest {
public:
    void SetUp() override {
        ArchivioPaginaTest::SetUp();
        categoria(QStringLiteral("dvr"), QStringLiteral("DVR"), true, {{"ordine", 1}});
        // Stands in for the server: it stores the decision and then answers ok. The page gets the
        // new state from the document, so an answer without the write would leave the proposal
        // waiting.
        rispondi(QStringLiteral("confermaDocumentoProposto"), [this](const QJsonObject &args) {
            const QString id = args.value("propostaId").toString();
            const bool conferma = args.value("azione").toString() == QLatin1String("conferma");
            scriviDopo(id, conferma);
            return successo(QJsonObject{{"ok", true}});
        });
    }

    void proposta(const QString &id) {
        const QVariantMap p{{"categoria", "dvr"}, {"titolo", "DVR " + id},
                            {"azienda", "Acme"},  {"dataEmissione", "2025-03-05"},
                            {"confidenza", 0.9},  {"note", ""}};
        // `m_uid` has to be set before this runs, as it names the uploader. The counter spaces the
        // creation times one minute apart, so p1, p2 and p3 are created at 0, 60 and 120 seconds
        // past the same moment and their order does not hang on a tie.
        scrivi(QStringLiteral("documentiProposti/") + id,
               {{"stato", "daRivedere"},
                {"nomeFile", id + ".pdf"},
                {"aziende", QStringList{"Acme"}},
                {"azienda", "Acme"},
                {"caricatoDa", m_uid},
                {"percorsoStorage", "rspp/Acme/1_" + id + ".pdf"},
                {"origine", "app"},
                {"creatoIl", giorno(2026, 1, 10).addSecs(m_ordine++ * 60)},
                {"proposta", p}});
    }

    void decisione() {
        // The reviewer's account comes first, because the proposals below store its id.
        m_uid = rspp();
        proposta(QStringLiteral("p1"));
        proposta(QStringLiteral("p2"));
        proposta(QStringLiteral("p3"));
        avviaProgramma();
        accedi(kRspp);
        m_app->router()->pushNamed(QStringLiteral("RevisioneArchivista"));
        ASSERT_TRUE(attendiPagina(QStringLiteral("orv::RevisioneArchivistaPage")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return trova(QStringLiteral("conferma_p1")); }, 5000));
        settle();

        // The issue date opens the picker by Enter; Escape leaves it as it was.
        QWidget *campo = trova(QStringLiteral("emissione_p1"));
        ASSERT_TRUE(campo);
        // The field is a group and the button inside it is what Tab stops at, so the button is the
        // target of the walk.
        QWidget *emissione = campo->findChild<QWidget *>(QStringLiteral("scegli_data"));
        ASSERT_TRUE(emissione);
        ASSERT_TRUE(tabFino(emissione));
        EXPECT_TRUE(anelloFuocoDi(emissione));
        tenuto(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return trova(QStringLiteral("date_picker_calendar")); }, 5000));
        settle();
        EXPECT_EQ(ui::ModalOverlay::openOverlays(m_app->window()).size(), 1) << "opened once";
        annullaScelta();
        // The overlay must be closed before the walk to the decision buttons, which lie beneath
        // it.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return ui::ModalOverlay::openOverlays(m_app->window()).isEmpty(); }, 5000));
        settle();

        // "SCARTA" on the first, "CONFERMA" on the second: each by its key, once.
        struct Caso {
            const char *bottone;
            const char *stato;
            Qt::Key tasto;
        };
        // One key for each decision, so both Space and Enter are tried on this kind of button. The
        // two cases use different proposals, and the third stays undecided for the step after the
        // loop.
        for (const Caso &c : {Caso{"scarta_p1", "scartato", Qt::Key_Space},
                              Caso{"conferma_p2", "confermato", Qt::Key_Return}}) {
            SCOPED_TRACE(c.bottone);
            // The number of calls so far, 0 in the first round and 1 in the second, so that each
            // round is held to a single call of its own.
            const int prima = int(chiamate(QStringLiteral("confermaDocumentoProposto")).size());
            // Guarded because the decision may take the button away together with its proposal.
            QPointer<QWidget> b = trova(QString::fromLatin1(c.bottone));
            ASSERT_TRUE(b);
            ASSERT_TRUE(tabFino(b));
            EXPECT_TRUE(anelloFuori(b));
            if (c.tasto == Qt::Key_Return)
                salvaPng(QStringLiteral("tastiera_lavori_conferma_con_fuoco"));
            tenuto(c.tasto);
            // Takes what follows the first underscore: scarta_p1 gives p1, the id of the document
            // to read.
            const QString id = QString::fromLatin1(c.bottone).section(QLatin1Char('_'), 1);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return leggi(QStringLiteral("documentiProposti/") + id).value("stato") ==
                           QLatin1String(c.stato);
                },
                5000));
            settle();
            EXPECT_EQ(int(chiamate(QStringLiteral("confermaDocumentoProposto")).size()), prima + 1);
        }

        // "CONFERMA TUTTI" takes the one left.
        QWidget *tutti = trova(QStringLiteral("conferma_tutti"));
        ASSERT_TRUE(tutti);
        // The button may still be inactive while the last decision is being taken in, and a key
        // pressed then would be lost. The cast relies on this name belonging to a
        // `BottoneRevisione`.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return static_cast<BottoneRevisione *>(tutti)->attivo(); }, 5000));
        ASSERT_TRUE(tabFino(tutti));
        EXPECT_TRUE(anelloFuori(tutti));
        tenuto(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return leggi(QStringLiteral("documentiProposti/p3")).value("stato") ==
                       QLatin1String("confermato");
            },
            5000));
    }

private:
    // Writes only the new state of the proposal, as the server function would after a decision.
    void scriviDopo(const QString &id, bool conferma) {
        db::WriteBatch batch = m_db->batch();
        batch.set(db::DocumentReference(QStringLiteral("documentiProposti/") + id),
                  mapToFirestore({{"stato", conferma ? "confermato" : "scartato"}}), {true});
        // The answer is given from a plain function that cannot wait, so the commit is started and
        // left to finish; the test sees it by reading the document until the state changes.
        static_cast<void>(batch.commit());
    }

    QString m_uid;
    // Counts the proposals stored so far, one minute of creation time for each.
    int m_ordine = 0;
};

// --- Keys on shared controls, in the program's window --------------------

class LavoroControlli : public QuadriFerieTest {
public:
    void avviaComeIlProgramma() {
        avviaProgramma();
        accedi(QString::fromLatin1(kHR));
        // The walk with Tab starts from the active window when nothing has the focus, so without
        // one no job here could send a key.
        ASSERT_TRUE(QApplication::activeWindow());
    }

    // A closure's days: Enter picks the first, the arrows move, Space the
    // last; OK by Enter gives the range.
    void chiusura() {
        avviaComeIlProgramma();
        const QDate primo(2026, 3, 1);
        // Two levels tell three states apart: the outer one is empty while the picker is open, the
        // inner one is empty when it was cancelled, and both are filled when a range was given.
        std::optional<std::optional<ui::DateRange>> esito;
        // What the coroutine needs comes in as parameters, which are kept in its frame while it is
        // suspended. It writes through the last one when the picker closes, so `esito` has to live
        // until then.
        auto scegli = [](QWidget *contesto, QDate a, QDate b,
                         std::optional<std::optional<ui::DateRange>> *out) -> QCoro::Task<void> {
            *out = co_await ui::showDateRangePicker(contesto, a, b);
        };
        // The task is dropped on purpose: a QCoro task starts at once and goes on by itself, so
        // the test can send keys while the picker is waiting for them.
        static_cast<void>(scegli(paginaCorrente(), primo, QDate(2026, 12, 31), &esito));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return trova(QStringLiteral("date_range_calendar")); }, 5000));
        settle();
        auto *calendario = trova<QCalendarWidget>(QStringLiteral("date_range_calendar"));
        auto *vista = calendario->findChild<QAbstractItemView *>();
        ASSERT_TRUE(vista);
        // Puts the calendar's cursor on the 10th before the first key, so the range does not
        // depend on the day the picker opens on.
        calendario->setSelectedDate(QDate(2026, 3, 10));
        ASSERT_TRUE(tabFino(vista, 10));
        // A repeat taken for a second pick would close the range on the same day, 10 to 10; the
        // text still asking for the last day shows that only the first was taken.
        tenuto(Qt::Key_Return);
        EXPECT_EQ(testoDi(QStringLiteral("date_range_text")),
                  QStringLiteral("Scegli l'ultimo giorno"))
            << "picked once";
        // Two steps to the right go from the 10th to the 12th, the day that Space then picks.
        QTest::keyClick(vista, Qt::Key_Right);
        QTest::keyClick(vista, Qt::Key_Right);
        tenuto(Qt::Key_Space);
        EXPECT_TRUE(testoDi(QStringLiteral("date_range_text")).contains(QStringLiteral("12")));
        salvaPng(QStringLiteral("tastiera_lavori_chiusura"));
        QWidget *ok = trova(QStringLiteral("date_range_ok"));
        ASSERT_TRUE(tabFino(ok, 10));
        QTest::keyClick(ok, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return esito.has_value(); }, 5000));
        // The outer level was waited for above; this one tells a confirmed range from a cancelled
        // picker, and the dates may be read only when it holds.
        ASSERT_TRUE(esito->has_value());
        EXPECT_EQ((*esito)->first, QDate(2026, 3, 10));
        EXPECT_EQ((*esito)->last, QDate(2026, 3, 12));
    }

    // The range picker's month has the keys as it opens, its cursor on
    // today and nothing picked: Space picks today as the first day.
    void calendarioConITasti() {
        avviaComeIlProgramma();
        // Taken from the program's own clock, which is the one that can be compared with the
        // calendar's starting day.
        const QDate oggi = core::clock().today();
        std::optional<std::optional<ui::DateRange>> esito;
        auto scegli = [](QWidget *contesto, QDate a, QDate b,
                         std::optional<std::optional<ui::DateRange>> *out) -> QCoro::Task<void> {
            *out = co_await ui::showDateRangePicker(contesto, a, b);
        };
        // The limits run from a month before today to a year after, so today and its neighbours
        // can be picked whatever the date.
        static_cast<void>(scegli(paginaCorrente(), oggi.addMonths(-1), oggi.addYears(1), &esito));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return trova(QStringLiteral("date_range_calendar")); }, 5000));
        settle();
        auto *calendario = trova<QCalendarWidget>(QStringLiteral("date_range_calendar"));
        auto *vista = calendario->findChild<QAbstractItemView *>();
        ASSERT_TRUE(vista);
        EXPECT_EQ(fuoco(), vista) << nomeDi(fuoco()).toStdString();
        EXPECT_EQ(calendario->selectedDate(), oggi);
        EXPECT_EQ(testoDi(QStringLiteral("date_range_text")),
                  QStringLiteral("Scegli il primo giorno"));
        EXPECT_FALSE(trova(QStringLiteral("date_range_ok"))->isEnabled()) << "a range preselected";
        salvaPng(QStringLiteral("tastiera_lavori_calendario_aperto"));
        // Right moves the cursor on by one day, so Space picks the day after today as the first of
        // the range. The keys go to whatever has the focus, with no walk, because the calendar
        // must have had it since opening.
        QTest::keyClick(fuoco(), Qt::Key_Right);
        QTest::keyClick(fuoco(), Qt::Key_Space);
        EXPECT_EQ(testoDi(QStringLiteral("date_range_text")),
                  QStringLiteral("Scegli l'ultimo giorno"));
        QTest::keyClick(fuoco(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return esito.has_value(); }, 5000));
        // The picker has answered, yet without a range: Escape cancels even after a first day was
        // picked.
        EXPECT_FALSE(esito->has_value());
    }

    // A full-width button at a scrolled view's edges: its ring shows where
    // there is room and its own pixels stay as they were.
    void anelloAlBordo() {
        avviaComeIlProgramma();
        auto *contenuto = new QWidget;
        contenuto->setObjectName(QStringLiteral("vista_bottoni"));
        auto *fuori = new QVBoxLayout(contenuto);
        auto *area = new QScrollArea(contenuto);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        // The view is fixed at 200 high while two buttons of 40 and a gap of 400 need at least
        // 480, so it has to scroll.
        area->setFixedSize(360, 200);
        auto *dentro = new QWidget;
        auto *col = new QVBoxLayout(dentro);
        // With no margins the buttons touch the edges of the view, which is the case where a ring
        // has the least room.
        col->setContentsMargins(0, 0, 0, 0);
        QList<FFButtonWidget *> bottoni;
        for (const QString &nome : {QStringLiteral("Primo"), QStringLiteral("Secondo")}) {
            FFButtonOptions o;
            o.color = QColor(0x10, 0x80, 0x80);
            o.height = 40;
            o.width = kInfiniteWidth;
            o.borderRadius = CornerRadii::all(8);
            auto *b = new FFButtonWidget(
                nome, []() -> QCoro::Task<void> { co_return; }, o, {}, dentro);
            b->setObjectName(nome);
            col->addWidget(b);
            bottoni << b;
        }
        col->addSpacing(400);
        area->setWidget(dentro);
        fuori->addWidget(area);
        // Showing the sheet returns a task that ends with the sheet, so it is not waited for.
        static_cast<void>(ui::showBottomSheet(paginaCorrente(), contenuto));
        settle();
        QWidget *finestra = m_app->window();
        // The picture is cut out of the window, not taken from the button: a button's own grab
        // leaves out a ring that is a separate widget, so one drawn over it would go unseen.
        const auto suoi = [&](const QWidget *b) {
            return finestra->grab(QRect(b->mapTo(finestra, QPoint(0, 0)), b->size())).toImage();
        };
        for (FFButtonWidget *b : bottoni) {
            SCOPED_TRACE(b->objectName().toStdString());
            // Both pictures are renewed in each round. In the second the ring is still on the
            // first button, and the window must differ because the ring has moved.
            const QImage prima = suoi(b);
            const QImage attorno = finestra->grab(finestra->rect()).toImage();
            ASSERT_TRUE(tabFino(b, 20));
            settle();
            ASSERT_TRUE(anelloFuocoDi(b));
            // The two checks work together: the button's area is the same as before while the
            // window as a whole has changed, so the change lies outside the button.
            EXPECT_EQ(suoi(b), prima) << "the ring is drawn over the button";
            EXPECT_NE(finestra->grab(finestra->rect()).toImage(), attorno) << "no ring shown";
        }
        salvaPng(QStringLiteral("tastiera_lavori_anello_al_bordo"));
        QTest::keyClick(fuoco(), Qt::Key_Escape);
    }

    // The side column's entries are Tab stops and go where a tap goes.
    void colonna() {
        avviaComeIlProgramma();
        auto *colonna = m_app->window()->findChild<ColonnaNavDesktop *>();
        ASSERT_TRUE(colonna);
        const QList<PillVoceNav *> voci = colonna->pillMostrate();
        ASSERT_GE(voci.size(), 2);
        PillVoceNav *voce = nullptr;
        // An entry fits when it is not the current page's, has a path to go to and is not the last
        // one. The loop does not stop at the first that fits, so the one furthest down is used.
        for (PillVoceNav *v : voci)
            if (!v->corrente() && v->voce().percorso && v != voci.last())
                voce = v;
        ASSERT_TRUE(voce);
        // Where the page's Tab order enters the column is not this test's
        // business: from the column's first entry Tab walks its entries.
        voci.first()->setFocus(Qt::TabFocusReason);
        // As many keys as there are entries are enough from the first one, so a walk that leaves
        // the column and comes round again fails.
        ASSERT_TRUE(tabFino(voce, int(voci.size())));
        EXPECT_TRUE(anelloFuocoDi(voce));
        // Read before the key, while the entry is sure to exist, and used only to name the
        // destination in a failure.
        const QString percorso = voce->voce().percorso();
        const QWidget *prima = paginaCorrente();
        tenuto(Qt::Key_Return);
        // The page is compared by its widget: another one on top means that the entry was
        // followed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return paginaCorrente() != prima; }, 5000))
            << percorso.toStdString();
    }

    // The ring: only while the focus is there, outside the button or day, the
    // button's own pixels as they were; two buttons focused in turn give two
    // different pictures.
    void anello() {
        avviaComeIlProgramma();
        auto *contenuto = new QWidget;
        contenuto->setObjectName(QStringLiteral("bottoni"));
        auto *col = new QVBoxLayout(contenuto);
        // No margin: the ring finds room further out.
        col->setContentsMargins(0, 0, 0, 0);
        QList<FFButtonWidget *> bottoni;
        for (const QString &nome : {QStringLiteral("Accetta"), QStringLiteral("Rifiuta")}) {
            FFButtonOptions o;
            o.color = QColor(0x10, 0x80, 0x80);
            o.height = 40;
            o.width = kInfiniteWidth;
            o.borderRadius = CornerRadii::all(8);
            auto *b = new FFButtonWidget(
                nome, []() -> QCoro::Task<void> { co_return; }, o, {}, contenuto);
            b->setObjectName(nome);
            col->addWidget(b);
            bottoni << b;
        }
        TesselFlowCalendar::Settings s;
        s.color = QColor(0x10, 0x80, 0x80);
        auto *calendario = new TesselFlowCalendar(s, contenuto);
        col->addWidget(calendario);
        contenuto->setMinimumWidth(360);
        static_cast<void>(ui::showBottomSheet(paginaCorrente(), contenuto));
        settle();

        // Here the button's own grab is the right measure: the ring is not part of it, so the
        // picture must be the same with and without the focus.
        const QImage primo = bottoni[0]->grab().toImage();
        ASSERT_TRUE(tabFino(bottoni[0], 20));
        EXPECT_TRUE(anelloFuori(bottoni[0]));
        EXPECT_EQ(bottoni[0]->grab().toImage(), primo) << "the button's look changed";
        // The whole window with the ring on the first button, to be compared with the same window
        // once the ring is on the second.
        const QImage conPrimo = m_app->window()->grab().toImage();
        salvaPng(QStringLiteral("tastiera_lavori_anello_bottone"));
        QTest::keyClick(fuoco(), Qt::Key_Tab);
        // Fatal, because the checks that follow take it that a single Tab led from the first
        // button to the second.
        ASSERT_EQ(fuoco(), bottoni[1]);
        EXPECT_FALSE(anelloFuocoDi(bottoni[0])) << "the ring goes with the focus";
        EXPECT_TRUE(anelloFuori(bottoni[1]));
        EXPECT_NE(m_app->window()->grab().toImage(), conPrimo);

        // The third day of the week on show, so there is another day after it for the Tab below to
        // go to.
        QAbstractButton *giorno = calendario->dayButton(calendario->shownWeek().at(2));
        ASSERT_TRUE(giorno);
        const QImage senza = giorno->grab().toImage();
        ASSERT_TRUE(tabFino(giorno, 20));
        // The opposite of the buttons: a day shows the focus within its own picture, so its grab
        // has to change, and to return to the first one when the focus leaves.
        EXPECT_NE(giorno->grab().toImage(), senza);
        salvaPng(QStringLiteral("tastiera_lavori_anello_giorno"));
        QTest::keyClick(fuoco(), Qt::Key_Tab);
        EXPECT_EQ(giorno->grab().toImage(), senza) << "the day's ring outlived its focus";
        QTest::keyClick(fuoco(), Qt::Key_Escape);
    }

private:
    QString testoDi(const QString &nome) const {
        auto *l = trova<QLabel>(nome);
        // A missing label gives an empty text, so a comparison fails with a message instead of
        // stopping the program.
        return l ? l->text() : QString();
    }
};

// One job of the table. The function is a plain pointer, so its entries are lambdas without
// captures, each naming a fixture's method for `esegui` to run.
struct Caso {
    const char *nome;
    void (*prova)();
};

// The first member becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only. A new job needs a public method on its fixture and a row here.
const Caso kCasi[] = {
    {"DecisioneFerie", [] { esegui(&LavoroFerie::decisione); }},
    {"OrdineInMensa", [] { esegui(&LavoroMensa::ordine); }},
    {"CorrezioneDelGiorno", [] { esegui(&LavoroGiorno::correzione); }},
    {"RevisioneDelCaricamento", [] { esegui(&LavoroRevisione::decisione); }},
    {"ChiusuraConIlCalendario", [] { esegui(&LavoroControlli::chiusura); }},
    {"CalendarioDelPeriodoConITasti", [] { esegui(&LavoroControlli::calendarioConITasti); }},
    {"AnelloAlBordoDiUnaVista", [] { esegui(&LavoroControlli::anelloAlBordo); }},
    {"FuocoDopoOrdina", [] { esegui(&LavoroMensa::fuocoDopoOrdine); }},
    {"EscDaiFogliDelGiorno", [] { esegui(&LavoroGiorno::fogliDelRetro); }},
    {"PersonaCheCambiaTieneLaTastiera", [] { esegui(&LavoroScelta::personaCheCambia); }},
    {"ColonnaLaterale", [] { esegui(&LavoroControlli::colonna); }},
    {"AnelloSuBottoniEGiorni", [] { esegui(&LavoroControlli::anello); }},
    {"ElencoDalVivoTieneIlPosto", [] { esegui(&LavoroMensa::elencoDalVivoTieneIlPosto); }},
    {"SchedaConLaColonnaInFondo", [] { esegui(&LavoroMensa::schedaConLaColonnaInFondo); }},
};

// Has no set-up of its own, as each job brings the fixture it needs; jobs of different fixtures
// can therefore share one table.
class TabellaLavori : public ::testing::TestWithParam<Caso> {};

TEST_P(TabellaLavori, Caso) {
    GetParam().prova();
}

INSTANTIATE_TEST_SUITE_P(TastieraLavori, TabellaLavori, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso> &info) {
                             // Names each test after its job instead of its index, so a job can be
                             // picked by name in a filter and keeps that name when rows are added.
                             return std::string(info.param.nome);
                         });

} // namespace
} // namespace orv::test::tastiera_lavori
