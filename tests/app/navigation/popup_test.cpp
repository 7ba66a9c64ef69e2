/*
 * Checks the popup frame, the host that floats it and the bricks that fill it, by sending mouse
 * and key events to shown windows and measuring what results. A table drives the resize function
 * alone. The frame tests open a CornicePopup through mostraPopupRspp(), whose task finishes with
 * the popup's result, and call settle() between steps so that layout is done before anything is
 * measured. The brick tests place bricks by hand in a small window and compare what the callbacks
 * received with what is drawn. The last test renders the bricks together for pictures.
 */
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/popup_mattoni/popup_mattoni.h"
#include "tests/app/navigation/nav_test_util.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// One drag of the grip: attuale plus delta inside a window of size finestra has to give atteso.
// nome is printed when the row fails.
struct RigaDimensione {
    const char *nome;
    QSizeF attuale;
    QPointF delta;
    QSizeF finestra;
    QSizeF atteso;
};

// The label's object name equals its text, which is how trova() finds it later. The fixed height
// lets the tests add up the frame's height exactly. It has no parent yet; the frame it is handed
// to takes it in.
QWidget *blocco(int altezza, const QString &nome) {
    auto *w = new QLabel(nome);
    w->setObjectName(nome);
    w->setFixedHeight(altezza);
    return w;
}

// Searches all descendants, not just direct children, and gives null when none has both the name
// and the type T.
template <typename T> T *trova(QWidget *root, const QString &nome) {
    return root->findChild<T *>(nome);
}

} // namespace

// Width and height are limited separately: the delta is added, the sum is cut to the window less
// 16, and the result is raised to at least 280 by 200. For example 320 + 1000 = 1320 is cut to
// 1200 - 16 = 1184, while the height of 400 stays as it was.
TEST(PopupDimensione, ResizeStaysWithinWindowAndMinimum) {
    // When the two limits cross, the minimum wins: a window 210 high allows 194, yet the result is
    // 200, and one 290 wide allows 274, yet the result is 280. In the last row they meet exactly,
    // 296 - 16 = 280 and 216 - 16 = 200, so no drag can change the size.
    const std::vector<RigaDimensione> righe = {
        {"grows by the delta", {320, 400}, {40, 30}, {1200, 800}, {360, 430}},
        {"far right stops at window less 16", {320, 400}, {1000, 0}, {1200, 800}, {1184, 400}},
        {"far down stops at window less 16", {320, 400}, {0, 1000}, {1200, 800}, {320, 784}},
        {"far left stops at 280", {320, 400}, {-1000, 0}, {1200, 800}, {280, 400}},
        {"far up stops at 200", {320, 400}, {0, -1000}, {1200, 800}, {320, 200}},
        {"window 250 high caps at 234", {320, 400}, {0, 50}, {1200, 250}, {320, 234}},
        {"window lower than minimum gives 200", {320, 400}, {0, -50}, {1200, 210}, {320, 200}},
        {"window narrower than minimum gives 280", {320, 400}, {100, 0}, {290, 800}, {280, 400}},
        {"maximum exactly the minimum", {300, 300}, {50, 50}, {296, 216}, {280, 200}},
    };
    for (const RigaDimensione &r : righe) {
        EXPECT_EQ(dimensioneRidimensionata(r.attuale, r.delta, r.finestra), r.atteso) << r.nome;
    }
}

class PopupFrameTest : public ::testing::Test {
protected:
    // The centre is (600, 400), which the position checks count on. gtest builds the fixture anew
    // for each test, so a resize in one does not reach the next.
    Finestra finestra{{1200, 800}};

    // Opens a frame with three children in the window; the task gives the result.
    QCoro::Task<QVariant> apri(bool ridimensionabile, qreal larghezza = 640) {
        // Set before the popup is shown, so the frame can be reached as soon as apri() returns.
        // Its geometry is only worth reading after a settle().
        m_cornice =
            new CornicePopup({blocco(40, QStringLiteral("a")), blocco(30, QStringLiteral("b")),
                              blocco(20, QStringLiteral("c"))},
                             larghezza, ridimensionabile);
        return mostraPopupRspp(finestra.get(), m_cornice);
    }

    // Turns null when the frame is destroyed, which is how a test sees that the popup is really
    // gone. It does not own the frame.
    QPointer<CornicePopup> m_cornice;
};

TEST_F(PopupFrameTest, OpensCentredWithHandleGripAndGaps) {
    auto task = apri(true);
    settle();
    ASSERT_TRUE(m_cornice);
    EXPECT_EQ(m_cornice->width(), 640);
    // 560 is the frame's greatest height as long as no size has been chosen with the grip.
    EXPECT_LE(m_cornice->height(), 560);
    const QPoint centro = m_cornice->mapTo(finestra.get(), m_cornice->rect().center());
    // One pixel of tolerance because QRect::center() rounds down: a frame 640 wide at x 280 gives
    // 280 + 319 = 599.
    EXPECT_NEAR(centro.x(), 600, 1);
    EXPECT_NEAR(centro.y(), 400, 1);
    EXPECT_TRUE(m_cornice->manigliaMostrata());
    EXPECT_TRUE(m_cornice->gripMostrato());
    EXPECT_TRUE(trova<QWidget>(finestra.get(), QStringLiteral("fuori_popup"))->isVisible());
    // Children 10 apart, none before the first.
    auto *a = trova<QWidget>(m_cornice, QStringLiteral("a"));
    auto *b = trova<QWidget>(m_cornice, QStringLiteral("b"));
    auto *c = trova<QWidget>(m_cornice, QStringLiteral("c"));
    // y() counts from the parent, so these sums hold because the children share one parent.
    EXPECT_EQ(b->y() - (a->y() + a->height()), 10);
    EXPECT_EQ(c->y() - (b->y() + b->height()), 10);
    auto *maniglia = trova<QWidget>(m_cornice, QStringLiteral("maniglia_popup"));
    // The handle is 5 high with 8 below it, the 13 of the height sum further down. With 14 of
    // padding above, the first child starts at 14 + 5 + 8 = 27.
    EXPECT_EQ(a->y() - (maniglia->y() + 5), 8);
    // The strip that keeps the last child clear of the grip.
    auto *grip = trova<QWidget>(m_cornice, QStringLiteral("grip_popup"));
    // The last child ends at 14 + 13 + 40 + 10 + 30 + 10 + 20 = 137 in a frame 177 high, so 177 -
    // 14 - 137 leaves 26.
    EXPECT_EQ(m_cornice->height() - 14 - (c->y() + c->height()), 26);
    // QRect::bottomRight() is the last pixel inside the rectangle, one short of the edge, hence
    // the 1 added to the padding of 14.
    EXPECT_EQ(grip->geometry().bottomRight() + QPoint(1 + 14, 1 + 14),
              QPoint(m_cornice->width(), m_cornice->height()));
    // From the top: padding, handle with its gap, the three children with 10 between them, the
    // grip's strip, padding; 177 in all.
    EXPECT_EQ(m_cornice->height(), 14 + 13 + 40 + 10 + 30 + 10 + 20 + 26 + 14);
    salvaPng(finestra.get(), QStringLiteral("popup_cornice_1200"));
    // Closed while the window is still there, so that the pending task ends instead of being
    // dropped halfway.
    chiudiPopup(m_cornice);
    settle();
}

// The frame asks to be resizable both times; the window's width decides. 699 is the last width
// without a grip and 700 the first with one.
TEST_F(PopupFrameTest, NarrowWindowHasNoGripNorStrip) {
    finestra.window->resize(699, 800);
    settle();
    auto task = apri(true, 320);
    settle();
    EXPECT_TRUE(m_cornice->manigliaMostrata());
    EXPECT_FALSE(m_cornice->gripMostrato());
    // 151, which is the wide window's 177 less the 26 of the strip. The strip goes together with
    // the grip, while the handle and its 13 remain.
    EXPECT_EQ(m_cornice->height(), 14 + 13 + 40 + 10 + 30 + 10 + 20 + 14);
    chiudiPopup(m_cornice);
    settle();

    // Resized while no popup is open, so this covers the choice made at opening, not a change
    // under an open frame.
    finestra.window->resize(700, 800);
    settle();
    auto task2 = apri(true, 320);
    settle();
    EXPECT_TRUE(m_cornice->gripMostrato());
    chiudiPopup(m_cornice);
    settle();
}

TEST_F(PopupFrameTest, HandleMovesWithoutBoundsAndGripResizesWithinWindow) {
    auto task = apri(true);
    settle();
    auto *maniglia = trova<QWidget>(m_cornice, QStringLiteral("maniglia_popup"));
    const QPoint prima = m_cornice->pos();
    // Sent as two moves, to (25, 10) and then (50, 20) from the starting point. The frame has to
    // follow the distance from the press; adding up both would move it by (75, 30).
    trascina(maniglia, {50, 20});
    EXPECT_EQ(m_cornice->pos(), prima + QPoint(50, 20));
    // No bounds: wholly out of the window.
    trascina(maniglia, {2000, 0});
    // A frame 640 wide starts at x 280, is at 330 after the first drag and at 2330 after this one.
    EXPECT_GT(m_cornice->x(), 1200);
    // Brings the frame back to its offset of (50, 20), which the centre check at the end relies
    // on.
    trascina(maniglia, {-2000, 0});

    auto *grip = trova<QWidget>(m_cornice, QStringLiteral("grip_popup"));
    // Taken before the first grip drag, while the height still follows from the content.
    const int altezzaMisurata = m_cornice->height();
    trascina(grip, {1000, 0});
    // 640 + 1000 = 1640 is cut to the window's 1200 less 16.
    EXPECT_EQ(m_cornice->width(), 1184);
    // The chosen height starts from the measured one and caps the frame.
    EXPECT_LE(m_cornice->height(), altezzaMisurata);
    trascina(grip, {-3000, 0});
    // The drag would make the width negative, so the minimum of 280 holds.
    EXPECT_EQ(m_cornice->width(), 280);
    // Centred on its offset: the frame shrinks on both sides.
    const QPoint centro = m_cornice->mapTo(finestra.get(), m_cornice->rect().center());
    EXPECT_NEAR(centro.x(), 600 + 50, 1);
    chiudiPopup(m_cornice);
    settle();
}

// The first grip drag has only the measured size to start from; once a size is chosen, later drags
// have to build on that and not on what the content measures.
TEST_F(PopupFrameTest, LaterGripDragsStartFromTheChosenSize) {
    auto task = apri(true);
    settle();
    auto *grip = trova<QWidget>(m_cornice, QStringLiteral("grip_popup"));
    trascina(grip, {0, 300});
    // The chosen size is kept by the host around the frame, not by the frame itself, and the host
    // is its direct parent.
    auto *host = qobject_cast<PopupMobile *>(m_cornice->parentWidget());
    ASSERT_TRUE(host);
    // Guards the dereference below: the size is an optional that the drag has to have filled.
    ASSERT_TRUE(host->dimensioneScelta());
    const QSizeF scelta = *host->dimensioneScelta();
    EXPECT_EQ(scelta.width(), 640);
    // The content grows; the next drag starts from the chosen size anyway.
    trova<QWidget>(m_cornice, QStringLiteral("a"))->setFixedHeight(200);
    // The first child went from 40 to 200 high, so the content alone would now measure 177 + 160 =
    // 337.
    settle();
    trascina(grip, {10, 10});
    // The first drag chose 177 + 300 = 477, so this one gives 487. Starting from the content it
    // would give 347.
    EXPECT_EQ(*host->dimensioneScelta(), scelta + QSizeF(10, 10));
    EXPECT_EQ(m_cornice->width(), 650);
    chiudiPopup(m_cornice);
    settle();
}

// The area around the frame is a widget of its own, fuori_popup, and only a click on that one
// closes. A click on the padding or on a child must not count as outside.
TEST_F(PopupFrameTest, ClickOutsideClosesWithNothingClickInsideKeepsItOpen) {
    auto task = apri(false, 320);
    settle();
    // Padding of the frame and a child: the popup stays.
    QTest::mouseClick(m_cornice, Qt::LeftButton, {}, QPoint(5, m_cornice->height() / 2));
    QTest::mouseClick(trova<QWidget>(m_cornice, QStringLiteral("b")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(m_cornice);
    // An unfinished task is the proof that nobody has closed the popup, beyond the frame still
    // being alive.
    EXPECT_FALSE(task.isReady());

    auto *fuori = trova<QWidget>(finestra.get(), QStringLiteral("fuori_popup"));
    // A frame 320 wide, centred in 1200, spans x 440 to 760, so (10, 10) is well clear of it.
    QTest::mouseClick(fuori, Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    const QVariant esito = QCoro::waitFor(std::move(task));
    // An invalid QVariant stands for closed without a choice, as distinct from a popup that gave a
    // value.
    EXPECT_FALSE(esito.isValid());
    EXPECT_FALSE(m_cornice);
}

TEST_F(PopupFrameTest, PopupClosingItselfGivesItsValue) {
    // The typed variant turns the result into an optional of QString. The frame is not stored in
    // m_cornice here; the test reaches the popup through its child.
    auto task = mostraPopupRsppFor<QString>(
        finestra.get(), new CornicePopup({blocco(20, QStringLiteral("x"))}, 320, false));
    settle();
    auto *x = trova<QWidget>(finestra.get(), QStringLiteral("x"));
    ASSERT_TRUE(x);
    // Any widget inside the popup can close it: the call is given the child, not the frame, and
    // returns true when it closed one.
    EXPECT_TRUE(chiudiPopup(x, QStringLiteral("conferma")));
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<QString>(QStringLiteral("conferma")));
}

// The message is not the popup's result: the task still ends with an invalid value, and the text
// is shown by the window that outlives the popup.
TEST_F(PopupFrameTest, CloseWithMessageShowsItOnThePageBelow) {
    auto task = apri(false, 320);
    settle();
    chiudiPopupConEsito(trova<QWidget>(m_cornice, QStringLiteral("b")), QStringLiteral("Fatto"));
    settle();
    EXPECT_FALSE(QCoro::waitFor(std::move(task)).isValid());
    // With no overlay left open, the message read next cannot be sitting inside the popup.
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(finestra.get()).isEmpty());
    EXPECT_EQ(ui::currentMessage(finestra.get()), QStringLiteral("Fatto"));
    // Taken down while its window still exists.
    ui::hideCurrentMessage(finestra.get());
}

// Laid out directly in a window with no popup host around it, the frame has nothing that could
// move or resize it, so the resizable flag has no effect.
TEST(PopupFrame, WithoutHostHasNoHandleNoGripAndDefaultSize) {
    Finestra finestra{{1200, 800}};
    auto *layout = new QVBoxLayout(finestra.get());
    auto *cornice = new CornicePopup({blocco(20, QStringLiteral("solo"))}, 360, true);
    layout->addWidget(cornice, 0, Qt::AlignCenter);
    settle();
    EXPECT_FALSE(cornice->manigliaMostrata());
    EXPECT_FALSE(cornice->gripMostrato());
    EXPECT_EQ(cornice->width(), 360);
    EXPECT_EQ(cornice->maximumHeight(), 560);
    // 48: no 13 for the handle and no 26 for the strip, just the padding around the child.
    EXPECT_EQ(cornice->height(), 14 + 20 + 14);

    // A long list stops the frame at 560 and scrolls inside it.
    QStringList molte;
    for (int i = 0; i < 30; ++i)
        molte << QStringLiteral("Azienda %1").arg(i);
    auto *lunga =
        new CornicePopup({new TitoloSezionePopup(QStringLiteral("Aziende")),
                          new ListaSelezionePopup(molte, std::nullopt, {}, QString(), {})},
                         320, false);
    // Both frames share the 800 high window, and 48 + 560 fits in it, so it is the frame's own
    // limit that stops the second one.
    layout->addWidget(lunga, 0, Qt::AlignCenter);
    settle();
    EXPECT_EQ(lunga->height(), 560);
    auto *area = lunga->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    // The visible area is shorter than its content: the list gives way and scrolls, and the rows
    // are not squeezed to fit.
    EXPECT_LT(area->height(), area->widget()->sizeHint().height());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
}

// ---- bricks ----

class BricksTest : public ::testing::Test {
protected:
    // Wide enough for a brick of 360 placed at x 10.
    Finestra finestra{{420, 800}};

    // Stands in for a layout: a fixed width and the brick's preferred height, but at least 40.
    // show() is needed because setParent() hides a widget. Bricks placed one after another cover
    // each other at the same spot, which does no harm since QTest sends its clicks straight to the
    // given widget. The window owns the brick afterwards.
    template <typename W> W *metti(W *w) {
        w->setParent(finestra.get());
        w->setGeometry(10, 10, 360, std::max(40, w->sizeHint().height()));
        w->show();
        settle();
        return w;
    }
};

TEST_F(BricksTest, SelectionListReportsKeysAndOppositeState) {
    struct Chiamata {
        QString chiave;
        bool stato;
    };
    std::vector<Chiamata> chiamate;
    // Shared by both lists below, so the calls pile up in one vector and the last check reads
    // back().
    auto registra = [&](const QString &k, bool s) { chiamate.push_back({k, s}); };

    // Without a list of values the row's text is its key. Beta is ticked at the start, so a click
    // on Alfa asks for true and one on Beta for false.
    auto *senzaValori = metti(new ListaSelezionePopup(
        {QStringLiteral("Alfa"), QStringLiteral("Beta")}, std::nullopt, {QStringLiteral("Beta")},
        QStringLiteral("Nessuna azienda"), registra));
    // No layout sizes the brick, so the test gives it height by hand for its rows.
    senzaValori->resize(360, 200);
    settle();
    QTest::mouseClick(trova<QWidget>(senzaValori, QStringLiteral("riga_selezione_0")),
                      Qt::LeftButton);
    QTest::mouseClick(trova<QWidget>(senzaValori, QStringLiteral("riga_selezione_1")),
                      Qt::LeftButton);
    ASSERT_EQ(chiamate.size(), 2u);
    EXPECT_EQ(chiamate[0].chiave, QStringLiteral("Alfa"));
    EXPECT_TRUE(chiamate[0].stato);
    EXPECT_EQ(chiamate[1].chiave, QStringLiteral("Beta"));
    EXPECT_FALSE(chiamate[1].stato);
    // The brick does not tick by itself: only Beta is ticked until rebuilt.
    EXPECT_EQ(senzaValori->findChildren<QWidget *>(QStringLiteral("casella_spuntata")).size(), 1);

    // With values given, the key is the one at the row's index: row 1 reads Beta but reports k2.
    auto *conValori = metti(new ListaSelezionePopup(
        {QStringLiteral("Alfa"), QStringLiteral("Beta")},
        QStringList{QStringLiteral("k1"), QStringLiteral("k2")}, {}, QString(), registra));
    conValori->resize(360, 200);
    settle();
    QTest::mouseClick(trova<QWidget>(conValori, QStringLiteral("riga_selezione_1")),
                      Qt::LeftButton);
    EXPECT_EQ(chiamate.back().chiave, QStringLiteral("k2"));
    EXPECT_TRUE(chiamate.back().stato);
}

TEST_F(BricksTest, EmptyListsShowOnlyTheirTextAndTakeNoFlexibleRoom) {
    auto *sel =
        metti(new ListaSelezionePopup({}, std::nullopt, {}, QStringLiteral("Nessuna azienda"), {}));
    auto *scelta = metti(new ListaSceltaPopup({}, QStringLiteral("Il folder è vuoto"), {},
                                              FFIcon{QStringLiteral("folder")}));
    // Two different brick types under the same rules, hence the cast to their common base.
    for (QWidget *w : {static_cast<QWidget *>(sel), static_cast<QWidget *>(scelta)}) {
        auto *testo = trova<QLabel>(w, QStringLiteral("testo_vuoto"));
        ASSERT_TRUE(testo);
        EXPECT_EQ(testo->alignment(), Qt::AlignCenter);
        // A fixed vertical policy keeps a surrounding layout from stretching an empty list over
        // room that other bricks could use.
        EXPECT_EQ(w->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    EXPECT_EQ(trova<QLabel>(sel, QStringLiteral("testo_vuoto"))->text(),
              QStringLiteral("Nessuna azienda"));
    EXPECT_EQ(trova<QLabel>(scelta, QStringLiteral("testo_vuoto"))->text(),
              QStringLiteral("Il folder è vuoto"));
}

TEST_F(BricksTest, ChoiceListAndChipsReportWhatWasClicked) {
    // -1 is no row index, so a click that reports nothing cannot pass for one.
    int indice = -1;
    auto *lista = metti(new ListaSceltaPopup(
        {QStringLiteral("Uno"), QStringLiteral("Due")}, QString(), [&](int i) { indice = i; },
        FFIcon{QStringLiteral("folder")}));
    lista->resize(360, 200);
    settle();
    QTest::mouseClick(trova<QWidget>(lista, QStringLiteral("riga_scelta_1")), Qt::LeftButton);
    EXPECT_EQ(indice, 1);

    std::optional<int> scelto;
    // Called without new: a function template that builds the brick and returns it. With nothing
    // selected, all chips have to stay white.
    auto *nessuno = metti(SceltaSingolaPopup<int>(
        QStringLiteral("Stato"), {1, 2, 3}, [](const int &v) { return QString::number(v); },
        std::nullopt, [&](const int &v) { scelto = v; }));
    const QColor giallo = QColor::fromRgba(0xFFFBE38B);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trova<RiquadroPopup>(nessuno, QStringLiteral("chip_%1").arg(i))->riempimento(),
                  QColor(Qt::white));
    // The 2 is a value, not an index: it is second in {1, 2, 3} and so belongs to chip_1.
    auto *uno = metti(SceltaSingolaPopup<int>(
        QStringLiteral("Stato"), {1, 2, 3}, [](const int &v) { return QString::number(v); }, 2,
        [&](const int &v) { scelto = v; }));
    int gialli = 0;
    // Each comparison adds 0 or 1. The total of one shows that the selected chip is the only
    // yellow one.
    for (int i = 0; i < 3; ++i)
        gialli +=
            trova<RiquadroPopup>(uno, QStringLiteral("chip_%1").arg(i))->riempimento() == giallo;
    EXPECT_EQ(gialli, 1);
    EXPECT_EQ(trova<RiquadroPopup>(uno, QStringLiteral("chip_1"))->riempimento(), giallo);
    QTest::mouseClick(trova<QWidget>(uno, QStringLiteral("chip_2")), Qt::LeftButton);
    // chip_2 is the third chip and reports its value 3, not its index 2.
    EXPECT_EQ(scelto, 3);
}

TEST_F(BricksTest, RedButtonWhileBusyIgnoresClicksAndHidesText) {
    // Counts for both buttons: it has to stay 0 after the busy one and reach 1 only through the
    // free one.
    int clic = 0;
    auto *occupato = metti(new BottoneRossoPopup(QStringLiteral("SALVA"), true, [&] { ++clic; }));
    QTest::mouseClick(occupato, Qt::LeftButton);
    EXPECT_EQ(clic, 0);
    // The label still exists while busy, only hidden, so findChild() finds it.
    EXPECT_FALSE(occupato->findChild<QLabel *>()->isVisible());
    auto *libero = metti(new BottoneRossoPopup(QStringLiteral("SALVA"), false, [&] { ++clic; }));
    QTest::mouseClick(libero, Qt::LeftButton);
    EXPECT_EQ(clic, 1);
    EXPECT_EQ(libero->height(), 48);
}

TEST_F(BricksTest, DropDownWithUnknownValueShowsHintAndChoosingReportsTheValue) {
    std::optional<QString> scelto;
    const QStringList valori = {QStringLiteral("Acme"), QStringLiteral("Beta")};
    // Upper case makes label and value differ, so the checks can tell which is shown (BETA) and
    // which is reported (Acme).
    auto etichetta = [](const QString &v) { return v.toUpper(); };
    auto *ignoto =
        metti(new TendinaPopup<QString>(QStringLiteral("azienda"), QStringLiteral("Zeta"), valori,
                                        etichetta, [&](const QString &v) { scelto = v; }));
    // Zeta is not among the values, so there is no label to show and the hint takes its place.
    EXPECT_TRUE(ignoto->isShowingHint());
    EXPECT_EQ(ignoto->shownText(), QStringLiteral("azienda"));
    auto *noto = metti(new TendinaPopup<QString>(
        QStringLiteral("azienda"), QStringLiteral("Beta"), valori, etichetta,
        [&](const QString &v) { scelto = v; }, true));
    EXPECT_EQ(noto->shownText(), QStringLiteral("BETA"));
    // The last constructor argument, true, is what gives this drop-down its marked border.
    EXPECT_EQ(noto->style().borderColor, QColor::fromRgba(0xFFE65100));
    EXPECT_EQ(noto->style().borderWidth, 2.5);
    noto->openMenu();
    settle();
    // Searched from the window, because the open menu need not be a child of the drop-down.
    QWidget *voce = finestra.get()->findChild<QWidget *>(QStringLiteral("dropdown_option_0"));
    ASSERT_TRUE(voce);
    QTest::mouseClick(voce, Qt::LeftButton);
    settle();
    EXPECT_EQ(scelto, QStringLiteral("Acme"));
    // The brick keeps no selection of its own.
    EXPECT_EQ(noto->shownText(), QStringLiteral("BETA"));
}

TEST_F(BricksTest, TextFieldReportsEveryEdit) {
    QStringList testi;
    // The caller makes the line edit and hands it over; the brick sets the placeholder on it and
    // listens to its edits.
    auto *controllo = new QLineEdit();
    auto *campo = metti(new CampoTestoPopup(controllo, QStringLiteral("nome cartella"),
                                            [&](const QString &t) { testi << t; }));
    EXPECT_EQ(controllo->placeholderText(), QStringLiteral("nome cartella"));
    QTest::keyClicks(controllo, QStringLiteral("ab"));
    // One report for each key, with the whole text so far and not just the new letter.
    EXPECT_EQ(testi, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    EXPECT_EQ(campo->height(), 48);
}

// Most callbacks here are left empty, so it also shows that the bricks can be built and drawn
// without a handler.
TEST(PopupRender, FrameWithEveryBrickForReview) {
    Finestra finestra{{1200, 900}};
    auto *controllo = new QLineEdit();
    auto *cornice = new CornicePopup(
        {
            new TitoloSezionePopup(QStringLiteral("Nuova cartella")),
            new IstruzionePopup(QStringLiteral("Scegli le aziende che vedranno la cartella.")),
            new CampoTestoPopup(controllo, QStringLiteral("nome"), {}),
            new TendinaPopup<QString>(QStringLiteral("azienda"), std::nullopt,
                                      {QStringLiteral("Acme")}, [](const QString &v) { return v; },
                                      {}),
            new TendinaPopup<QString>(
                QStringLiteral("categoria"), std::nullopt, {QStringLiteral("Acme")},
                [](const QString &v) { return v; }, {}, true),
            SceltaSingolaPopup<QString>(
                QStringLiteral("Stato"),
                {QStringLiteral("Tutti"), QStringLiteral("Scaduti"), QStringLiteral("In scadenza")},
                [](const QString &v) { return v; }, QStringLiteral("Scaduti"), {}),
            new BottoneRossoPopup(QStringLiteral("CREA"), false, {}),
            new BottoneRossoPopup(QStringLiteral("CREA"), true, {}),
        },
        360, true);
    auto task = mostraPopupRspp(finestra.get(), cornice);
    settle();
    salvaPng(finestra.get(), QStringLiteral("popup_mattoni"));
    // Built while the first frame is still open, but shown only after that one is closed, so each
    // picture holds a single popup.
    auto *vuote = new CornicePopup(
        {new VoceMenuPopup(QStringLiteral("+ Nuovo incarico"), {}), new BottoneAzzeraPopup({}),
         new ListaSelezionePopup({QStringLiteral("Acme S.p.A."),
                                  QStringLiteral("Un nome di azienda molto lungo che non ci sta "
                                                 "su una riga sola")},
                                 std::nullopt, {QStringLiteral("Acme S.p.A.")}, QString(), {}),
         new ListaSceltaPopup({QStringLiteral("Documenti"), QStringLiteral("Nomine")}, QString(),
                              {}, FFIcon{QStringLiteral("folder")}),
         new ListaSelezionePopup({}, std::nullopt, {}, QStringLiteral("Nessuna azienda"), {}),
         new ListaSceltaPopup({}, QStringLiteral("Non hai ancora cartelle"), {},
                              FFIcon{QStringLiteral("folder")})},
        320, false);
    chiudiPopup(cornice);
    settle();
    auto task2 = mostraPopupRspp(finestra.get(), vuote);
    settle();
    salvaPng(finestra.get(), QStringLiteral("popup_liste"));
    // Lists with room enough show all their rows without scrolling.
    for (auto *a : vuote->findChildren<QScrollArea *>())
        EXPECT_EQ(a->height(), a->widget()->sizeHint().height());
    // The frame has to be alive for the height check above, so it is closed only now.
    chiudiPopup(vuote);
    settle();
}
