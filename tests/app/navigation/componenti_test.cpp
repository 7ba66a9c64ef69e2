/*
 * Exercises the shared navigation widgets and helpers through real mouse clicks in a small test
 * window, then checks sizes, colours, placeholder texts and click counts. Most tests build a
 * widget, hand it to a helper that places and shows it, click a part of it, let pending events run
 * with settle(), and then compare. Actions are coroutines that bump a counter, so a result may be
 * read after settle() and not right after the click. The later tests replace or reset process-wide
 * state, such as the link opener and the navigation hooks, and put it back at the end. The
 * back-navigation tests share a fixture with a three-page router, and the last test writes
 * pictures instead of asserting.
 */
#include "componenti_a/componenti/varie/back/back_widget.h"
#include "components/navigazione/apri_link.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/righe_a_turni.h"
#include "components/navigazione/righe_etichetta.h"
#include "components/navigazione/stato_query.h"
#include "custom_code/actions/action_services.h"
#include "platform/desktop/link_opener.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tests/app/navigation/nav_test_util.h"
#include "tests/support/console_capture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// Source of the expected colours, so the tests follow the theme's values instead of repeating
// numbers.
const LightModeTheme kTema;

// The counter is captured by reference, so it has to be alive whenever the returned action runs.
// The co_return makes the lambda a coroutine, which is the shape the widgets accept as an action.
AsyncAction contatore(int &n) {
    return [&n]() -> QCoro::Task<void> {
        ++n;
        co_return;
    };
}

// Reparenting hides a Qt widget, so show() has to come after setParent(). The height is the size
// hint but at least 20, which also covers widgets without a hint, where Qt reports -1. Widgets
// placed in the same parent overlap at (10, 10); that does not disturb the clicks, because
// QTest::mouseClick sends the event straight to the widget it is given.
template <typename W> W *metti(QWidget *finestra, W *w, int larghezza = 400) {
    w->setParent(finestra);
    w->setGeometry(10, 10, larghezza, std::max(20, w->sizeHint().height()));
    w->show();
    settle();
    return w;
}

} // namespace

TEST(HeaderGenerico, DefaultsAndOutline) {
    Finestra f({600, 400});
    auto *base =
        metti(f.get(), new HeaderGenericoWidget(QString(), iconaWidget({QStringLiteral("person")}),
                                                std::nullopt, QColor(Qt::red), false));
    // The fill was passed as std::nullopt, so the theme's colour is expected in its place. Red was
    // passed for the outline, not for the fill.
    EXPECT_EQ(base->riempimento, kTema.tealPrimaryV2());
    // Without conBordo the outline is invisible whatever the colour.
    EXPECT_EQ(base->bordo.alpha(), 0);
    // An empty title is replaced by this placeholder.
    EXPECT_EQ(base->titoloMostrato(), QStringLiteral("nome utente"));
    EXPECT_EQ(base->height(), 78);
    // Picture and title only.
    EXPECT_EQ(base->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 2);

    auto *bordato = metti(f.get(), new HeaderGenericoWidget(QStringLiteral("Mensa"), nullptr,
                                                            QColor(Qt::yellow), std::nullopt, true,
                                                            new QLabel(QStringLiteral("B"))));
    EXPECT_EQ(bordato->riempimento, QColor(Qt::yellow));
    // Outline switched on but no colour given: the theme's gray is the default.
    EXPECT_EQ(bordato->bordo, kTema.grayBorderV2());
    EXPECT_EQ(bordato->titoloMostrato(), QStringLiteral("Mensa"));
    // Three direct children although the picture is null: the picture's place is still counted,
    // next to the title and the extra label. The direct-children option keeps widgets nested
    // deeper out of the count.
    EXPECT_EQ(bordato->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 3);
}

// The same counter serves the busy and the free standard button, so it must stay at 0 after the
// first click and reach 1 after the second. For the navigation button two areas are clicked in
// turn, to tell the icon box from the label.
TEST(BottoniCondivisi, BusyStandardIgnoresClicksNavReactsOnLabelOnly) {
    Finestra f({600, 400});
    int standard = 0;
    auto *occupato = metti(f.get(), new BottoneStandardWidget(QStringLiteral("Calcola"), Qt::white,
                                                              contatore(standard), true));
    // The click goes to the inner button, since that is the part which receives the mouse, not the
    // widget around it.
    QTest::mouseClick(occupato->bottone(), Qt::LeftButton);
    settle();
    EXPECT_EQ(standard, 0);
    auto *libero = metti(f.get(), new BottoneStandardWidget(QStringLiteral("Calcola"), Qt::white,
                                                            contatore(standard), false));
    QTest::mouseClick(libero->bottone(), Qt::LeftButton);
    settle();
    EXPECT_EQ(standard, 1);
    // The widget settles on this height itself.
    EXPECT_EQ(libero->height(), 42);

    int nav = 0;
    auto *bottone = metti(
        f.get(),
        new BottoneIconaNavWidget(QString(), iconaWidget({QStringLiteral("group"), 24, Qt::white}),
                                  contatore(nav)));
    EXPECT_EQ(bottone->testoMostrato(), QStringLiteral("testo bottone"));
    EXPECT_EQ(bottone->riempimento, kTema.whiteBgV2());
    EXPECT_EQ(bottone->boxIcona()->size(), QSize(72, 48));
    // A click on the icon box must leave the counter at 0; the click on the label below then
    // brings it to 1.
    QTest::mouseClick(bottone->boxIcona(), Qt::LeftButton);
    settle();
    EXPECT_EQ(nav, 0);
    QTest::mouseClick(bottone->areaEtichetta(), Qt::LeftButton);
    settle();
    EXPECT_EQ(nav, 1);
    // An explicit fill wins over the default white background. The empty action is fine here
    // because nothing clicks this button.
    auto *tinto = metti(f.get(), new BottoneIconaNavWidget(QStringLiteral("Valuta Ferie"), nullptr,
                                                           {}, kTema.redErrorV2()));
    EXPECT_EQ(tinto->riempimento, kTema.redErrorV2());

    int piu = 0;
    auto *plus =
        metti(f.get(), new RsppPlusWidget(Qt::black, QColor::fromRgba(0xFFF8F8F8), contatore(piu)));
    QTest::mouseClick(plus, Qt::LeftButton);
    settle();
    EXPECT_EQ(piu, 1);
    // The helper asked for a width of 400, so 30 by 30 shows that the widget imposes its own size.
    EXPECT_EQ(plus->size(), QSize(30, 30));
}

TEST(BottoniCondivisi, FailingActionStaysInsideTheClick) {
    Finestra f({600, 400});
    int chiamate = 0;
    auto *b = metti(f.get(), new BottoneIconaNavWidget(QStringLiteral("Rotto"), nullptr,
                                                       [&]() -> QCoro::Task<void> {
                                                           ++chiamate;
                                                           throw std::runtime_error("guasto");
                                                           // Never reached, but its presence turns the lambda
                                                           // into a coroutine. The exception therefore ends up
                                                           // in the returned task instead of leaving the call
                                                           // itself.
                                                           co_return;
                                                       }));
    QTest::mouseClick(b->areaEtichetta(), Qt::LeftButton);
    settle();
    // The failure is printed; the button stays usable.
    QTest::mouseClick(b->areaEtichetta(), Qt::LeftButton);
    settle();
    // Two calls show that the first exception neither escaped the click handler nor left the
    // button locked.
    EXPECT_EQ(chiamate, 2);
}

TEST(BSloading, TitleOnlyWhenGivenTextCutAfterThreeLines) {
    Finestra f({600, 400});
    auto *senza = metti(f.get(), new BSloadingWidget(QStringLiteral("Attendere..."), QString()));
    EXPECT_FALSE(senza->titoloMostrato());
    // Checks the widget tree as well as the flag: without a title no label is created, rather than
    // an empty one being hidden.
    EXPECT_FALSE(senza->findChild<QLabel *>(QStringLiteral("bs_loading_titolo")));
    QString lungo;
    // Forty copies of a 59-character sentence give 2360 characters, far more than three lines can
    // hold at a width of 400.
    for (int i = 0; i < 40; ++i)
        lungo += QStringLiteral("Puoi cancellare solo Richieste che non sono state valutate ");
    auto *con = metti(f.get(), new BSloadingWidget(lungo, QStringLiteral("Eliminazione in corso")));
    EXPECT_TRUE(con->titoloMostrato());
    QLabel *testo = con->etichettaTesto();
    // The limit is computed from the label's own font, so it holds whatever font the machine
    // supplies.
    EXPECT_LE(testo->height(), testo->fontMetrics().lineSpacing() * 3);
    EXPECT_EQ(con->findChild<QWidget *>(QStringLiteral("bs_loading_animazione"))->size(),
              QSize(90, 71));
}

// The handle returned by apriBSloading owns the closing of its sheet: leaving the scope closes it,
// and so does chiudi(). The nested scopes stack up a sheet, a dialog and a second sheet to show
// that each handle affects its own overlay and not whichever is on top.
TEST(BSloading, HandleClosesItsOwnSheetOnlyAndTheUserCannot) {
    Finestra f({600, 500});
    // QPointer turns null when the object is deleted, so these two can be tested after the sheets
    // are gone, where a raw pointer would dangle.
    QPointer<ui::ModalOverlay> primo;
    QPointer<ui::ModalOverlay> secondo;
    {
        BSloadingAperto a = apriBSloading(f.get(), QStringLiteral("Ferie in Approvazione"),
                                          QStringLiteral("Attendere…"));
        primo = a.foglio();
        settle();
        // The clicks below need a live sheet, so the test stops here if there is none.
        ASSERT_TRUE(a.aperto());
        // Neither a click on the dimmed area nor Escape closes it.
        QTest::mouseClick(primo, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(primo, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(a.aperto());

        // A dialog opened over it stays when the loading sheet closes.
        auto dialogo = ui::showDialog(f.get(), new QLabel(QStringLiteral("sopra")));
        settle();
        {
            BSloadingAperto b = apriBSloading(f.get(), QString(), QStringLiteral("Attendere..."));
            secondo = b.foglio();
            settle();
            // Moving hands the sheet over: b becomes empty and its destructor must not close
            // anything, while spostato closes the sheet at the end of this block.
            BSloadingAperto spostato = std::move(b);
            EXPECT_FALSE(b.aperto());
            EXPECT_TRUE(spostato.aperto());
        }
        settle();
        EXPECT_FALSE(secondo);
        EXPECT_TRUE(primo);
        // The two left are the first sheet and the dialog above it.
        EXPECT_EQ(ui::ModalOverlay::openOverlays(f.get()).size(), 2);
        // The first sheet lies under the dialog at this point, so closing by position from the top
        // would hit the wrong overlay.
        a.chiudi();
        settle();
        EXPECT_FALSE(primo);
        // The dialog is untouched; closing twice does nothing more.
        a.chiudi();
        // ASSERT rather than EXPECT, because the next statement takes the first element and the
        // list must not be empty.
        ASSERT_EQ(ui::ModalOverlay::openOverlays(f.get()).size(), 1);
        ui::ModalOverlay::openOverlays(f.get()).first()->dismiss();
        settle();
    }
    // A sheet already gone when its work ends is left alone.
    {
        BSloadingAperto c = apriBSloading(f.get(), QString(), QStringLiteral("x"));
        settle();
        // Closes the sheet behind the handle's back. When c is destroyed at the end of the block
        // it finds nothing left to close.
        c.foglio()->closeWith({});
        settle();
        EXPECT_FALSE(c.aperto());
    }
    settle();
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(f.get()).isEmpty());
}

TEST(RigheEtichetta, InfoRowValueAndIcon) {
    Finestra f({600, 400});
    struct Riga {
        const char *nome;
        std::optional<QString> valore;
        QString atteso;
    };
    // A missing value and an empty string both have to show "n.d."; a real value is shown
    // unchanged.
    for (const Riga &r : std::vector<Riga>{{"missing", std::nullopt, QStringLiteral("n.d.")},
                                           {"empty", QString(), QStringLiteral("n.d.")},
                                           {"value", QStringLiteral("42"), QStringLiteral("42")}}) {
        auto *w = metti(f.get(), new RowInfoLabelWidget(QStringLiteral("ID"), r.valore, false));
        EXPECT_EQ(w->valoreMostrato(), r.atteso) << r.nome;
    }
    int clic = 0;
    auto *bloccata = metti(
        f.get(), new RowInfoLabelWidget(QString(), QStringLiteral("x"), false, contatore(clic)));
    // The flag decides, not the action: with false there is no edit icon even though an action was
    // passed.
    EXPECT_FALSE(bloccata->iconaModifica());
    EXPECT_TRUE(bloccata->findChild<QLabel *>() != nullptr);
    auto *senzaAzione =
        metti(f.get(), new RowInfoLabelWidget(QStringLiteral("Nome"), QStringLiteral("x"), true));
    ASSERT_TRUE(senzaAzione->iconaModifica());
    // Clicking the icon of a row without an action must simply do nothing. The counter is not
    // wired to this row, so the 1 expected further down comes from the next row alone.
    QTest::mouseClick(senzaAzione->iconaModifica(), Qt::LeftButton);
    auto *conAzione =
        metti(f.get(), new RowInfoLabelWidget(QStringLiteral("Nome"), QStringLiteral("x"), true,
                                              contatore(clic)));
    QTest::mouseClick(conAzione->iconaModifica(), Qt::LeftButton);
    settle();
    EXPECT_EQ(clic, 1);
    EXPECT_EQ(conAzione->height(), 48);
    bool etichettaVuota = false;
    for (QLabel *l : bloccata->findChildren<QLabel *>())
        etichettaVuota |= l->text() == QStringLiteral("label text ");
    // An empty label text is replaced by a placeholder that ends in a space, so the comparison has
    // to include that space. The loop accepts a match in any label of the row.
    EXPECT_TRUE(etichettaVuota);
}

TEST(RigheEtichetta, EditRowFollowsTheWindowWidth) {
    Finestra f({1000, 400});
    // A narrow page around the row does not matter.
    auto *pagina = new QWidget(f.get());
    pagina->setGeometry(0, 0, 800, 100);
    pagina->show();
    int clic = 0;
    // The row is 780 wide inside an 800 wide page, while the window is 1000. The three widths
    // differ so that the result shows which one is used.
    auto *riga = metti(
        pagina, new RowEditLabelWidget(true, QString(), QStringLiteral("Inizio"), contatore(clic)),
        780);
    // The label takes 68% of the window: 1000 gives 680, and the value box gets the remaining 100
    // of the row's 780. The page's 800 would have given 544.
    EXPECT_EQ(riga->boxEtichetta()->width(), 680);
    EXPECT_EQ(riga->boxValore()->width(), 780 - 680);
    // Unlike the info row, the edit row leaves an empty value empty and shows no placeholder.
    EXPECT_EQ(riga->findChild<QLabel *>(QStringLiteral("row_edit_valore_testo"))->text(),
              QString());
    QTest::mouseClick(riga->bottoneTimer(), Qt::LeftButton);
    settle();
    EXPECT_EQ(clic, 1);
    // Only the window shrinks; page and row keep their sizes. The label must still follow, to 68%
    // of 900, which is 612.
    f.window->resize(900, 400);
    settle();
    EXPECT_EQ(riga->boxEtichetta()->width(), 612);

    // Inside the page-width wrapper the window is told at most 1000 wide.
    f.window->resize(1280, 400);
    auto *contenitore = new QWidget();
    auto *lm = new LarghezzaMassima(contenitore, f.get());
    lm->setGeometry(0, 100, 1280, 100);
    lm->show();
    auto *dentro = metti(contenitore,
                         new RowEditLabelWidget(true, QString(), QStringLiteral("Fine"), {}), 900);
    settle();
    // With the window at 1280 an uncapped label would be about 870 wide; 680 is 68% of the 1000
    // cap.
    EXPECT_EQ(dentro->boxEtichetta()->width(), 680);

    auto *fissa = metti(pagina,
                        new RowEditLabelWidget(false, QStringLiteral("08:00"), QString(),
                                               contatore(clic), new QLabel(QStringLiteral("i"))),
                        780);
    // The first argument is false, so there is no timer button despite the action. The empty label
    // of this row shows "txt", which the loop below looks for.
    EXPECT_FALSE(fissa->bottoneTimer());
    bool txt = false;
    for (QLabel *l : fissa->findChildren<QLabel *>())
        txt |= l->text() == QStringLiteral("txt");
    EXPECT_TRUE(txt);
}

TEST(RigheEtichetta, ReferenceBoxPlaceholdersAndEdit) {
    Finestra f({600, 400});
    auto *vuoto = metti(f.get(), new BoxRiferimentoWidget(QString(), QString(), false, {}));
    EXPECT_EQ(vuoto->ruoloMostrato(), QStringLiteral("ruolo"));
    EXPECT_EQ(vuoto->personaMostrata(), QStringLiteral("nome persona"));
    EXPECT_FALSE(vuoto->iconaModifica());
    int clic = 0;
    auto *box = metti(f.get(),
                      new BoxRiferimentoWidget(QStringLiteral("Responsabile"),
                                               QStringLiteral("Anna Neri"), true, contatore(clic)));
    ASSERT_TRUE(box->iconaModifica());
    // QRect::right() is left + width - 1, hence the extra 1. In a box 400 wide the icon's last
    // pixel column is 393, leaving a margin of 6.
    EXPECT_EQ(box->iconaModifica()->geometry().right(), box->width() - 6 - 1);
    QTest::mouseClick(box->iconaModifica(), Qt::LeftButton);
    settle();
    EXPECT_EQ(clic, 1);
}

// Rows that take 10 ms each to make, under a budget of 25 ms a turn: the
// first turn makes a few, the next turns the rest of the screenful, and every
// row in view gets its widget in the end, none twice.
TEST(RigheATurni, ASlowScreenfulIsMadeInSeveralTurnsWithoutHoles) {
    Finestra f({400, 600});
    ui::KeyedListModel<int> modello;
    auto *vista = new ui::LongListView(f.get());
    // A view 600 high with rows of 50 and no spacing shows exactly twelve rows, the number used in
    // the checks below.
    vista->setGeometry(0, 0, 400, 600);
    vista->setSpacing(0);
    vista->setEstimatedRowHeight(50);
    // Counts how often the factory ran for a row; a row that was never made has no entry.
    QMap<int, int> fatte;
    vista->setRowFactory(righeATurni(
        vista,
        [&fatte](const QModelIndex &i, QWidget *parent) -> QWidget * {
            QElapsedTimer lavoro;
            lavoro.start();
            // Spins on purpose instead of waiting on a timer: the row has to use up the turn's
            // time without giving control back to the event loop.
            while (lavoro.elapsed() < 10) {
            }
            ++fatte[i.row()];
            auto *w = new QWidget(parent);
            w->setFixedHeight(50);
            return w;
        },
        std::chrono::milliseconds(25)));
    vista->setModel(&modello);
    vista->show();
    settle();
    QStringList chiavi;
    QList<int> valori;
    for (int i = 0; i < 100; ++i) {
        chiavi << QString::number(i);
        valori << i;
    }
    modello.update(chiavi, valori, {});
    // Runs the first turn directly. There is no settle() before the two size checks, because
    // running the event loop would let later turns add rows and hide the limit.
    vista->layoutNow();
    // Twelve rows are in view: a turn of 25 ms makes three at most.
    EXPECT_GE(vista->rowWidgets().size(), 1);
    // Rows start at 0, 10 and 20 ms, all inside the budget; after the third, 30 ms have passed and
    // the turn is over. A slower machine may make fewer, so the lower bound is 1.
    EXPECT_LE(vista->rowWidgets().size(), 3);
    // qWaitFor keeps the event loop running, which is what lets the remaining turns happen. Twelve
    // rows need at least 120 ms of work, so 5 seconds leaves ample room.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int r = 0; r < 12; ++r)
                if (!vista->rowWidget(QString::number(r)))
                    return false;
            return true;
        },
        5000));
    settle();
    // Row r must start at r * 50, for example row 3 at 150, so rows added in later turns leave
    // neither gaps nor overlaps.
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(vista->rowWidget(QString::number(r))->geometry().top(), r * 50) << r;
    for (auto it = fatte.cbegin(); it != fatte.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "row " << it.key() << " made more than once";
}

// statoQuery returns a widget to show in place of the content, or null when the data can be shown.
// Having data counts more than the connection state, and an empty list is still data. Without
// data, a finished query means failure and the other states mean waiting.
TEST(StatoQuery, ChoosesWaitingFailureOrNothing) {
    struct Riga {
        const char *nome;
        InstantaneaQuery<QStringList> q;
        const char *atteso;
    };
    const std::vector<Riga> righe = {
        {"not started", {StatoConnessione::nessuna, std::nullopt}, "attesa_standard"},
        {"waiting", {StatoConnessione::inAttesa, std::nullopt}, "attesa_standard"},
        {"open without data", {StatoConnessione::attiva, std::nullopt}, "attesa_standard"},
        {"finished without data", {StatoConnessione::conclusa, std::nullopt}, "errore_lettura"},
        {"data while open", {StatoConnessione::attiva, QStringList{}}, nullptr},
        {"data after finishing", {StatoConnessione::conclusa, QStringList{}}, nullptr},
    };
    for (const Riga &r : righe) {
        // The widget is created without a parent, so the test has to delete it.
        std::unique_ptr<QWidget> w(statoQuery(r.q));
        if (!r.atteso) {
            EXPECT_FALSE(w) << r.nome;
            // Skips the checks below, which would dereference the null pointer.
            continue;
        }
        ASSERT_TRUE(w) << r.nome;
        EXPECT_EQ(w->objectName(), QString::fromLatin1(r.atteso)) << r.nome;
    }
    // The other overload takes the state and whether data is present, without needing the query
    // object.
    std::unique_ptr<QWidget> errore(statoQuery(StatoConnessione::conclusa, false));
    EXPECT_EQ(errore->findChild<QLabel *>()->text(),
              QStringLiteral("Lettura non riuscita. Riprova ad aprire la pagina."));
}

TEST(ApriLink, OpensOrTellsTheUser) {
    Finestra f({600, 400});
    auto opener = std::make_shared<desktop::FakeLinkOpener>();
    // This setting is shared by the whole process, so the last line of the test clears it again
    // for the tests that follow.
    setLinkOpener(opener);
    ConsoleCapture console;

    // waitFor runs the event loop until the coroutine is done, so the results can be checked
    // directly afterwards.
    QCoro::waitFor(apriLink(f.get(), QStringLiteral("https://example.com/guida")));
    EXPECT_EQ(opener->opened().size(), 1);
    EXPECT_TRUE(ui::currentMessage(f.get()).isEmpty());

    // The platform refuses: the message, no console line.
    opener->setLaunchResult(core::Status::failure(QStringLiteral("unavailable")));
    QCoro::waitFor(apriLink(f.get(), QStringLiteral("https://example.com/privacy")));
    EXPECT_EQ(ui::currentMessage(f.get()), QStringLiteral("Non riesco ad aprire il link"));
    EXPECT_TRUE(console.lines().filter(QStringLiteral("apriLink")).isEmpty());
    // Removes the message so that the next check cannot pass on the one left over from this step.
    ui::hideCurrentMessage(f.get());

    // Not an address: the console line and the message, nothing thrown.
    QCoro::waitFor(apriLink(f.get(), QStringLiteral("http://exa mple.com/%%")));
    const QStringList avvisi = console.lines().filter(QStringLiteral("apriLink"));
    // ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi.first().startsWith(
        QStringLiteral("apriLink: non riesco ad aprire «http://exa mple.com/%%» — ")));
    EXPECT_EQ(ui::currentMessage(f.get()), QStringLiteral("Non riesco ad aprire il link"));
    ui::hideCurrentMessage(f.get());
    setLinkOpener(nullptr);
}

// ---- back control and chiudiEVai, on a small router ----

class BackTest : public ::testing::Test {
protected:
    // Builds the router afresh for a test: hooks cleared, a signed-in user announced, the splash
    // phase ended, then three plain pages and an error page. The navigator is put into the window
    // before the window is shown, and settle() lets the starting page appear.
    void SetUp() override {
        loadThemeFonts();
        navHooks() = {};
        notifier.update(SignInEvent{true, QStringLiteral("u1")});
        notifier.stopShowingSplashImage();
        // Makes a page builder for a name. The inner lambda copies the name, because the builder
        // is kept in the route and runs after the loop variable is gone.
        auto pagina = [](const QString &nome) {
            return [nome](FFParameters &) -> QWidget * {
                auto *w = new QLabel(nome);
                w->setObjectName(nome);
                return w;
            };
        };
        QList<FFRoute> rotte;
        for (const QString &n :
             {QStringLiteral("home"), QStringLiteral("paginaA"), QStringLiteral("paginaB")}) {
            FFRoute r;
            r.name = n;
            // Home sits at "/"; the others get their name as path, so paginaA is at "/paginaA".
            r.path = n == QStringLiteral("home") ? QStringLiteral("/") : QLatin1Char('/') + n;
            r.builder = pagina(n);
            r.requireAuth = false;
            rotte << r;
        }
        FFRoute errore;
        errore.name = QStringLiteral("errore");
        errore.path = QStringLiteral("/errore");
        errore.builder = pagina(QStringLiteral("errore"));
        errore.requireAuth = false;
        // The router receives the notifier's address, so the notifier has to outlive it.
        router = std::make_unique<AppRouter>(rotte, errore, &notifier, QStringLiteral("home"));
        finestra.window->resize(800, 600);
        auto *layout = new QVBoxLayout(finestra.get());
        layout->addWidget(router->navigator());
        finestra.window->show();
        settle();
    }
    void TearDown() override {
        // The router goes first, while the window and the notifier it was built with still exist.
        router.reset();
        navHooks() = {};
    }

    // Members are destroyed in reverse order, so keeping the router last means it also goes before
    // the other two if TearDown did not run.
    Finestra finestra;
    AppStateNotifier notifier;
    std::unique_ptr<AppRouter> router;
};

TEST_F(BackTest, BackGoesToPreviousPageOrHome) {
    router->pushNamed(QStringLiteral("paginaA"));
    settle();
    // The control is placed on the page it should leave, so this pointer should not be used once
    // the click has been handled.
    auto *back = new BackWidget(router->currentPage());
    back->show();
    settle();
    EXPECT_EQ(back->size(), QSize(40, 40));
    QTest::mouseClick(back, Qt::LeftButton);
    settle();
    EXPECT_EQ(router->currentPath(), QStringLiteral("/"));

    // Opened directly: back leads to "/".
    router->goNamed(QStringLiteral("paginaB"));
    settle();
    auto *back2 = new BackWidget(router->currentPage());
    back2->show();
    QTest::mouseClick(back2, Qt::LeftButton);
    settle();
    EXPECT_EQ(router->currentPath(), QStringLiteral("/"));
}

// chiudiEVai works from the widget it is given: inside a sheet it closes the sheet and leaves the
// page below in place, on a page it closes that page. In both cases the named route is then opened
// on top.
TEST_F(BackTest, ChiudiEVaiClosesTheSheetAndOpensOverThePageBelow) {
    router->pushNamed(QStringLiteral("paginaA"));
    settle();
    auto *contenuto = new QLabel(QStringLiteral("menu"));
    auto foglio = ui::showBottomSheet(router->currentPage(), contenuto);
    settle();
    chiudiEVai(contenuto, QStringLiteral("paginaB"));
    settle();
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(finestra.get()).isEmpty());
    EXPECT_EQ(router->currentPath(), QStringLiteral("/paginaB"));
    // Home, paginaA and paginaB: had the page under the sheet been closed too, there would be two.
    // The ASSERT also protects the index used on the next line.
    ASSERT_EQ(router->pages().size(), 3);
    EXPECT_EQ(router->pages()[1]->route().name, QStringLiteral("paginaA"));

    // From a page (no sheet): the page is closed, the route pushed.
    chiudiEVai(router->currentPage(), QStringLiteral("paginaA"));
    settle();
    // Still three, because paginaB was removed before paginaA was pushed: home, paginaA, paginaA.
    ASSERT_EQ(router->pages().size(), 3);
    EXPECT_EQ(router->currentPath(), QStringLiteral("/paginaA"));
}

// Has no assertions: it lays out the components in varied states, with and without texts, and
// saves the result as pictures to be looked at.
TEST(RenderComponenti, SharedPanelsForReview) {
    Finestra f({1000, 900});
    auto *col = new QVBoxLayout(f.get());
    col->addWidget(new HeaderGenericoWidget(QStringLiteral("Maria Rossi"),
                                            iconaWidget({QStringLiteral("person"), 36})));
    col->addWidget(new HeaderGenericoWidget(
        QString(), iconaWidget({QStringLiteral("restaurant"), 36}), kTema.tealLightV2(),
        std::nullopt, true, new RsppPlusWidget(QColor::fromRgba(0xFFFBE38B), Qt::black, {})));
    col->addWidget(
        new BottoneStandardWidget(QStringLiteral("Calcola"), kTema.yellowActionV2(), {}));
    col->addWidget(new BottoneIconaNavWidget(
        QStringLiteral("Personale"), iconaWidget({QStringLiteral("fa:F0C0"), 24, Qt::white}), {}));
    col->addWidget(new BottoneIconaNavWidget(
        QStringLiteral("Valuta Ferie"), iconaWidget({QStringLiteral("own2:E807"), 24, Qt::white}),
        {}, kTema.redErrorV2()));
    col->addWidget(new BottoneIconaNavWidget(QString(), nullptr, {}));
    col->addWidget(new IntestazioneSezioneMenu(QStringLiteral("Quadri / HR")));
    col->addWidget(new RowEditLabelWidget(true, QStringLiteral("08:30"),
                                          QStringLiteral("Inizio giornata"), {}));
    col->addWidget(new RowEditLabelWidget(false, QString(), QString(), {}));
    col->addWidget(new RowInfoLabelWidget(QStringLiteral("ID"), QStringLiteral("1024"), true, {}));
    col->addWidget(new RowInfoLabelWidget(QStringLiteral("Mansione"), std::nullopt, false));
    col->addWidget(new BoxRiferimentoWidget(QStringLiteral("Responsabile"),
                                            QStringLiteral("Anna Neri"), true, {}));
    col->addWidget(new BoxRiferimentoWidget(QString(), QString(), false, {}));
    col->addWidget(new BackWidget());
    col->addWidget(statoQuery(StatoConnessione::conclusa, false));
    col->addWidget(statoQuery(StatoConnessione::inAttesa, false));
    // Takes up the spare height, so the rows stay together at the top instead of being spread over
    // the window.
    col->addStretch();
    // Layout and painting need a pass of the event loop before the picture is taken.
    settle();
    salvaPng(f.get(), QStringLiteral("componenti_condivisi"));

    Finestra g({600, 400});
    // The handle has to stay in scope until the picture is saved, since its destruction closes the
    // sheet.
    BSloadingAperto foglio = apriBSloading(g.get(), QStringLiteral("Ferie in Approvazione"),
                                           QStringLiteral("Attendere…"));
    settle();
    salvaPng(g.get(), QStringLiteral("bs_loading"));
}
