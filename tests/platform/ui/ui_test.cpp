/*
 * Drives the widget toolkit as a user would, mostly inside a real 400 by 600 window. The functions
 * that open sheets, dialogs and pickers return a QCoro task: a test starts one, calls settle(),
 * finds the widgets by object name, clicks or types, and reads the answer with QCoro::waitFor().
 * Messages and animations are timed by a ScopedClock that the test advances by hand, so no real
 * seconds pass. The list tests instead feed a keyed model and compare the row widgets before and
 * after an update. The last test checks no values and saves pictures of the elements.
 */
#include "platform/core/clock.h"
#include "platform/ui/auto_size_label.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/effects.h"
#include "platform/ui/flip_card.h"
#include "platform/ui/highlight.h"
#include "platform/ui/long_list.h"
#include "platform/ui/lottie_player.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "platform/ui/tab_controller.h"
#include "platform/ui/tooltip.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace orv;

namespace {

using orv::test::settle;

// A window with a page in it, as the application has.
struct Window {
    // Held by pointer so that a test can destroy the window while a sheet is open. The page is a
    // child of the window and goes with it, which the QPointer then shows by turning null; a test
    // may also delete the page alone.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPointer<QWidget> page;

    Window() {
        window->resize(400, 600);
        page = new QWidget(window.get());
        // The page fills the window from its origin, so positions on the page and in the window
        // are the same numbers. Several geometry checks below compare the two directly.
        page->setGeometry(window->rect());
        window->show();
    }
};

// Sheet content with one button that closes the sheet with a value.
QWidget *sheetContent(const QVariant &value, int height = 200) {
    // The widget is returned without a parent, to be handed to the function that opens the sheet.
    // Its fixed height makes the sheet's geometry predictable: 200 in a 600 high window puts the
    // top at 400.
    auto *w = new QWidget;
    w->setFixedHeight(height);
    auto *layout = new QVBoxLayout(w);
    auto *b = new QPushButton(QStringLiteral("Scegli"), w);
    b->setObjectName(QStringLiteral("choose"));
    layout->addWidget(b);
    // The content is the context object of the connection, so the lambda, which holds a bare
    // pointer to it, cannot run after the content is destroyed. closeOverlay() is given the
    // content, not the overlay, which this code does not know.
    QObject::connect(b, &QPushButton::clicked, w, [w, value] { ui::closeOverlay(w, value); });
    return w;
}

template <typename T> T *find(QWidget *root, const QString &name) {
    // The search goes through the whole tree below `root` and gives null when nothing has that
    // name and type. With two dialogs open the same name could match in either, so tests let one
    // go before they open the next.
    return root->findChild<T *>(name);
}

void save(QWidget *w, const QString &name) {
    // The result of the save is not looked at: a picture that cannot be written does not fail the
    // test.
    w->grab().save(orv::test::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

TEST(BottomSheet, GivesBackTheValueTheContentClosesWith) {
    Window win;
    // A QCoro task starts running when it is called, so the sheet is open after settle() although
    // nobody waits for the task yet.
    QCoro::Task<QVariant> task = ui::showBottomSheet(win.page, sheetContent(42));
    settle();
    auto *button = find<QPushButton>(win.window.get(), QStringLiteral("choose"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // waitFor() runs an event loop until the task is done, then gives its result: here the 42 that
    // sheetContent() passed to closeOverlay().
    EXPECT_EQ(QCoro::waitFor(task).toInt(), 42);
    settle();
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(win.window.get()).isEmpty());
}

TEST(BottomSheet, TypedResultAndDismissal) {
    Window win;
    // The typed form wraps the value in an optional, so a dismissed sheet (nullopt) can be told
    // from one closed with an empty string.
    auto task = ui::showBottomSheetFor<QString>(win.page, sheetContent(QStringLiteral("ferie")));
    settle();
    QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("choose")),
                      Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(task), std::optional<QString>(QStringLiteral("ferie")));

    // A click on the sheet's own empty area keeps it; one on the dimmed
    // window outside it dismisses it.
    auto dismissed = ui::showBottomSheetFor<QString>(win.page, sheetContent(QStringLiteral("x")));
    settle();
    auto overlays = ui::ModalOverlay::openOverlays(win.window.get());
    ASSERT_EQ(overlays.size(), 1);
    // The point is in the card's own coordinates, near its top left corner and away from the
    // button, so the click must not count as one outside.
    QTest::mouseClick(overlays.first()->card(), Qt::LeftButton, {}, QPoint(2, 2));
    settle();
    EXPECT_FALSE(dismissed.isReady());
    // This point is in the overlay's coordinates. The sheet is 200 high and starts at y = 400, so
    // y = 20 is well inside the dimmed part.
    QTest::mouseClick(overlays.first(), Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(QCoro::waitFor(dismissed), std::nullopt);

    // Escape dismisses too.
    auto escaped = ui::showBottomSheet(win.page, sheetContent(1));
    settle();
    QTest::keyClick(ui::ModalOverlay::openOverlays(win.window.get()).first(), Qt::Key_Escape);
    // Without a type the dismissal is reported as an invalid QVariant, where the typed form gives
    // nullopt.
    EXPECT_FALSE(QCoro::waitFor(escaped).isValid());
}

TEST(BottomSheet, NotDismissibleIgnoresOutsideClicksAndEscape) {
    Window win;
    ui::OverlayOptions options{ui::OverlayPlacement::bottomSheet};
    options.dismissible = false;
    options.transparentBackground = true;
    options.liftBy = 30;
    auto task = ui::showBottomSheet(win.page, sheetContent(7, 150), options);
    settle();
    auto overlays = ui::ModalOverlay::openOverlays(win.window.get());
    ASSERT_EQ(overlays.size(), 1);
    ui::ModalOverlay *overlay = overlays.first();
    // Both ways of dismissing are tried before the check, and the task must still be waiting after
    // them. The content's own button, clicked further down, has to keep working.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(200, 20));
    QTest::keyClick(overlay, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(task.isReady());
    // Lifted: the sheet ends 30 above the window's bottom edge, full width.
    EXPECT_EQ(overlay->card()->geometry(), QRect(0, 600 - 30 - 150, 400, 150));
    QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("choose")),
                      Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(task).toInt(), 7);
}

TEST(BottomSheet, FollowsItsContentWhenItGrows) {
    Window win;
    QWidget *content = sheetContent(1, 150);
    auto task = ui::showBottomSheet(win.page, content);
    settle();
    ui::ModalOverlay *overlay = ui::ModalOverlay::openOverlays(win.window.get()).first();
    EXPECT_EQ(overlay->card()->geometry(), QRect(0, 600 - 150, 400, 150));
    // The sheet is held by its bottom edge: when the content goes from 150 to 250, its top moves
    // from 450 up to 350 and the bottom stays at 600.
    content->setFixedHeight(250);
    settle();
    EXPECT_EQ(overlay->card()->geometry(), QRect(0, 600 - 250, 400, 250));
    // The sheet is closed and its task finished before `win` is destroyed, so that no coroutine is
    // left waiting when the test ends.
    overlay->dismiss();
    QCoro::waitFor(task);
}

TEST(BottomSheet, ClosingThePageUnderAnOpenSheetResumesTheWaiterCleanly) {
    Window win;
    bool resumed = false;
    bool pageSeenAlive = true;
    // Starts as a valid value, so that finding it invalid at the end proves the coroutine stored
    // what the sheet gave back.
    QVariant seen = QStringLiteral("unset");
    // The captures live in the lambda object and not in the coroutine's frame, so `opener` must be
    // a named variable that outlives the wait. As a temporary it would be gone when the coroutine
    // resumes and writes to them.
    auto opener = [&](QWidget *page) -> QCoro::Task<void> {
        QPointer<QWidget> guard(page);
        seen = co_await ui::showBottomSheet(page, sheetContent(1));
        resumed = true;
        pageSeenAlive = !guard.isNull();
    };
    // The returned task is dropped at once, yet the coroutine goes on waiting and sets `resumed`
    // later.
    opener(win.page);
    settle();
    ASSERT_EQ(ui::ModalOverlay::openOverlays(win.window.get()).size(), 1);
    // Deletes the page alone and leaves the window, so the overlay list can still be asked for
    // afterwards.
    delete win.page.data();
    settle();
    EXPECT_TRUE(resumed);
    // The guard is already null when the waiter resumes. Code that checks such a QPointer after
    // its co_await can therefore tell that the page is gone before it touches it.
    EXPECT_FALSE(pageSeenAlive);
    EXPECT_FALSE(seen.isValid());
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(win.window.get()).isEmpty());
}

TEST(BottomSheet, ClosingTheWindowUnderAnOpenSheetResumesTheWaiter) {
    Window win;
    bool resumed = false;
    auto opener = [&](QWidget *page) -> QCoro::Task<void> {
        const QVariant v = co_await ui::showBottomSheet(page, sheetContent(1));
        // One flag covers both facts: it stays false if the coroutine does not resume, and also if
        // it resumes with a valid value.
        resumed = !v.isValid();
    };
    opener(win.page);
    settle();
    // Destroys the window with its page and the sheet. The window pointer is null from here on, so
    // the rest of the test may look at nothing but `resumed`.
    win.window.reset();
    settle();
    EXPECT_TRUE(resumed);
}

TEST(BottomSheet, DestroyingTheWaitingCoroutineLeavesNothingToResume) {
    Window win;
    {
        // Awaited and then abandoned: the task's frame is destroyed while the
        // sheet is still open.
        QCoro::Task<QVariant> task = ui::showBottomSheet(win.page, sheetContent(1));
        settle();
    }
    auto overlays = ui::ModalOverlay::openOverlays(win.window.get());
    ASSERT_EQ(overlays.size(), 1);
    // The sheet outlives the task that opened it. Closing it with a value now has nobody to give
    // the value to, and must still remove the overlay.
    QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("choose")),
                      Qt::LeftButton);
    settle();
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(win.window.get()).isEmpty());
}

TEST(Messages, OneAtATimeAndGoneAfterFourSecondsOnTheClock) {
    // Declared before the window, so it is destroyed after it: the widgets go while the test clock
    // is still in place.
    core::ScopedClock clock;
    Window win;
    ui::showMessage(win.page, QStringLiteral("Salvato"));
    settle();
    EXPECT_EQ(ui::currentMessage(win.page), QStringLiteral("Salvato"));
    QWidget *bar = ui::currentMessageWidget(win.page);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("orv_message"));
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a gap of 8 under
    // the bar in a 600 high window puts its last row at 591.
    EXPECT_EQ(bar->geometry().bottom(), win.window->height() - 8 - 1);

    // The first message would end at 4000 and is replaced at 2000. The second must last until
    // 6000: it is still there at 5999, which shows that the first one's timeout did not take it
    // away.
    clock.advance(2000ms);
    ui::showMessage(win.page, QStringLiteral("Errore: rete assente"));
    settle();
    EXPECT_EQ(ui::currentMessage(win.page), QStringLiteral("Errore: rete assente"));
    // The old bar has to be gone, not just covered, so there is one widget of this name.
    EXPECT_EQ(win.window->findChildren<QWidget *>(QStringLiteral("orv_message")).size(), 1);

    // The new message has its own four seconds.
    clock.advance(3999ms);
    settle();
    EXPECT_EQ(ui::currentMessage(win.page), QStringLiteral("Errore: rete assente"));
    clock.advance(1ms);
    settle();
    EXPECT_TRUE(ui::currentMessage(win.page).isEmpty());
    EXPECT_TRUE(win.window->findChildren<QWidget *>(QStringLiteral("orv_message")).isEmpty());
}

// A message never hides an enabled button at the window's bottom (a sheet's
// action row) and never takes the click meant for what lies beneath it.
TEST(Messages, NeverCoverOrSwallowAnEnabledButton) {
    core::ScopedClock clock;
    Window win;
    auto *salva = new QPushButton(QStringLiteral("SALVA PROTOCOLLO"), win.page);
    // The button takes rows 544 to 587 of the 600, right where a message ending at 591 would lie,
    // so the message has to move.
    salva->setGeometry(20, win.window->height() - 56, win.window->width() - 40, 44);
    salva->show();
    int premuto = 0;
    QObject::connect(salva, &QPushButton::clicked, [&premuto] { ++premuto; });
    // QTest::mouseClick() delivers straight to the widget it is given, which would hide a bar that
    // swallows clicks. Picking the target with childAt() avoids that, since childAt() passes over
    // widgets that are transparent for the mouse.
    const auto clicDallaFinestra = [&win](QPoint punto) {
        // As the window system routes a click: to the widget under the pointer.
        QWidget *sotto = win.window->childAt(punto);
        // An ASSERT in a lambda leaves the lambda and not the test; the click counters checked
        // afterwards would then show the missing click.
        ASSERT_TRUE(sotto);
        QTest::mouseClick(sotto, Qt::LeftButton, {}, sotto->mapFrom(win.window.get(), punto));
    };

    ui::showMessage(win.page, QStringLiteral("Errore: protocollo mancante"));
    settle();
    QWidget *bar = ui::currentMessageWidget(win.page);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->geometry().intersects(salva->geometry()));
    clicDallaFinestra(salva->geometry().center());
    EXPECT_EQ(premuto, 1);
    // Even where it lies over something, the click goes through.
    const QPoint sullaBarra = bar->geometry().center();
    auto *sotto = new QPushButton(QStringLiteral("sotto"), win.page);
    // A 20 by 10 button placed around the middle of the bar, so the clicked point is certain to
    // lie inside both.
    sotto->setGeometry(QRect(sullaBarra - QPoint(10, 5), QSize(20, 10)));
    sotto->show();
    // The new button was created after the bar and lies above it. Raising the bar puts it on top
    // again, without which the click would prove nothing.
    bar->raise();
    int sottoPremuto = 0;
    QObject::connect(sotto, &QPushButton::clicked, [&sottoPremuto] { ++sottoPremuto; });
    clicDallaFinestra(sullaBarra);
    EXPECT_EQ(sottoPremuto, 1);

    // A disabled button may be covered: the message stays at the bottom.
    salva->setEnabled(false);
    // With this one hidden and the other disabled, the test has no enabled button left on the page
    // for the message to avoid.
    sotto->hide();
    ui::showMessage(win.page, QStringLiteral("Salvato"));
    settle();
    EXPECT_EQ(ui::currentMessageWidget(win.page)->geometry().bottom(),
              win.window->height() - 8 - 1);

    // A clickable area that is not a QAbstractButton (a bottom bar's item,
    // shown by its pointing-hand cursor) is kept clear the same way.
    auto *barra = new QWidget(win.page);
    // The cursor is the one thing that marks this plain widget as clickable. It covers rows 540 to
    // 599, so a message at its usual place would overlap it.
    barra->setCursor(Qt::PointingHandCursor);
    barra->setGeometry(0, win.window->height() - 60, win.window->width(), 60);
    barra->show();
    ui::showMessage(win.page, QStringLiteral("Invito inviato"));
    settle();
    EXPECT_FALSE(ui::currentMessageWidget(win.page)->geometry().intersects(barra->geometry()));
}

TEST(Dialogs, AlertAndConfirmGiveBackTheAnswer) {
    Window win;
    // A null `button` stands for pressing Escape. The loop dereferences `expected` without a
    // check, so a row has to give it a value.
    struct Row {
        const char *button;
        std::optional<bool> expected; // nullopt: Escape
    };
    for (const Row &row :
         {Row{"dialog_confirm", true}, Row{"dialog_cancel", false}, Row{nullptr, false}}) {
        // Escape gives the same false as the cancel button, so the caller cannot tell the two
        // apart.
        auto task = ui::showConfirm(win.page, QStringLiteral("Eliminare?"),
                                    QStringLiteral("Il documento sarà eliminato."));
        settle();
        EXPECT_EQ(find<QLabel>(win.window.get(), QStringLiteral("dialog_title"))->text(),
                  QStringLiteral("Eliminare?"));
        if (row.button)
            QTest::mouseClick(find<QPushButton>(win.window.get(), QString::fromLatin1(row.button)),
                              Qt::LeftButton);
        else
            QTest::keyClick(ui::ModalOverlay::openOverlays(win.window.get()).first(),
                            Qt::Key_Escape);
        EXPECT_EQ(QCoro::waitFor(task), *row.expected) << (row.button ? row.button : "escape");
        // Lets the answered dialog go before the next pass opens another with the same object
        // names, which find() could otherwise mix up.
        settle();
    }

    auto alert = ui::showAlert(win.page, QStringLiteral("Attenzione"), QStringLiteral("Fatto"));
    settle();
    QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("dialog_ok")),
                      Qt::LeftButton);
    // An alert has no answer to compare: the point is that waiting for it ends once the button is
    // clicked.
    QCoro::waitFor(alert);
    EXPECT_TRUE(alert.isReady());
}

// Dialogs and pickers given no look take the application's defaults.
TEST(Dialogs, TheDefaultLooksApplyWhereNoneIsGiven) {
    Window win;
    ui::DialogLook dialog;
    dialog.buttonText = QColor(1, 2, 3);
    ui::DatePickerLook date;
    date.headerBackground = QColor(4, 5, 6);
    date.buttonText = QColor(7, 8, 9);
    // The defaults are shared by the whole program and are read by dialogs opened from now on, so
    // they are set before the first one is shown.
    ui::setDefaultLooks(dialog, date, ui::TimePickerLook{});

    auto confirm = ui::showConfirm(win.page, QStringLiteral("Sì?"), QString());
    settle();
    EXPECT_TRUE(find<QPushButton>(win.window.get(), QStringLiteral("dialog_confirm"))
                    ->styleSheet()
                    .contains(QStringLiteral("rgba(1,2,3,1)")));
    ui::ModalOverlay::openOverlays(win.window.get()).first()->dismiss();
    QCoro::waitFor(confirm);

    auto picker =
        ui::showDatePicker(win.page, QDate(2026, 3, 1), QDate(2026, 1, 1), QDate(2026, 12, 31));
    settle();
    // The header's colour is read from its palette and the buttons' from their style sheet, so a
    // change in how either is painted has to be followed here.
    EXPECT_EQ(find<QWidget>(win.window.get(), QStringLiteral("date_picker_header_box"))
                  ->palette()
                  .color(QPalette::Window),
              QColor(4, 5, 6));
    EXPECT_TRUE(find<QPushButton>(win.window.get(), QStringLiteral("date_picker_ok"))
                    ->styleSheet()
                    .contains(QStringLiteral("rgba(7,8,9,1)")));
    ui::ModalOverlay::openOverlays(win.window.get()).first()->dismiss();
    QCoro::waitFor(picker);
    // Puts the defaults back, or later tests in the same run would get these colours. The checks
    // above are EXPECTs, which do not leave the test before this line when they fail.
    ui::setDefaultLooks({}, {}, {});
}

// The days have the keyboard as soon as the picker opens; a year typed in
// the year field and ended with Enter (or Tab) is kept, the picker stays open
// on the same day of that year, and Enter then confirms it.
TEST(DatePicker, ArrowsAtOnceAndATypedYearIsKept) {
    Window win;
    // Both keys that end the typing go through the same steps. They part at the end, where the
    // Enter pass confirms by keyboard and the Tab pass by clicking the button.
    for (const Qt::Key fine : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(fine == Qt::Key_Return ? "Enter" : "Tab");
        auto task =
            ui::showDatePicker(win.page, QDate(2026, 3, 4), QDate(2020, 1, 1), QDate(2035, 12, 31));
        settle();
        auto *calendar =
            find<QCalendarWidget>(win.window.get(), QStringLiteral("date_picker_calendar"));
        ASSERT_NE(calendar, nullptr);
        // The test sets no focus itself: the picker must have given it to a widget inside the
        // calendar. The arrow key then goes from 4 to 5 March.
        QWidget *days = QApplication::focusWidget();
        ASSERT_TRUE(days && calendar->isAncestorOf(days));
        QTest::keyClick(days, Qt::Key_Right);
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 5));

        // These object names are the ones QCalendarWidget gives to its own parts. The year is a
        // button until it is clicked, and then a spin box takes its place.
        QTest::mouseClick(
            calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton")),
            Qt::LeftButton);
        settle();
        auto *year = calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
        ASSERT_TRUE(year && year->isVisible());
        year->setFocus();
        // With the old year selected, the typed digits replace 2026 instead of being added to it.
        // 2029 lies inside the bounds of 2020 to 2035.
        year->selectAll();
        QTest::keyClicks(year, QStringLiteral("2029"));
        QTest::keyClick(year, fine);
        settle();
        // The key that ends the typing must stop at the year field. If Enter also reached the
        // dialog, the picker would be confirmed here and the task would be ready.
        ASSERT_FALSE(task.isReady());
        EXPECT_EQ(calendar->yearShown(), 2029);
        EXPECT_EQ(calendar->selectedDate(), QDate(2029, 3, 5));
        // The weekday shows that the header was worked out again for the new year: 5 March is a
        // Monday in 2029 but a Thursday in 2026.
        EXPECT_EQ(find<QLabel>(win.window.get(), QStringLiteral("date_picker_header"))->text(),
                  QStringLiteral("lun 5 mar"));
        if (fine == Qt::Key_Return) {
            // After Enter the focus must be back on the days, so that the same keyboard can move
            // to 6 March and confirm with a second Enter.
            EXPECT_TRUE(calendar->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(QCoro::waitFor(task), std::optional<QDate>(QDate(2029, 3, 6)));
        } else {
            QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("date_picker_ok")),
                              Qt::LeftButton);
            EXPECT_EQ(QCoro::waitFor(task), std::optional<QDate>(QDate(2029, 3, 5)));
        }
        // The closed picker must be gone before the next pass looks up the same names.
        settle();
    }
}

TEST(DatePicker, KeepsToItsBoundsAndGivesThePickedDay) {
    Window win;
    const QDate first(2026, 1, 1), last(2026, 1, 31);
    // An initial day after the bounds starts on the last day.
    auto task = ui::showDatePicker(win.page, QDate(2026, 3, 1), first, last);
    settle();
    auto *calendar =
        find<QCalendarWidget>(win.window.get(), QStringLiteral("date_picker_calendar"));
    ASSERT_NE(calendar, nullptr);
    // 1 March lies past the end of the bounds, so the selection is brought back to 31 January and
    // the header follows it.
    EXPECT_EQ(calendar->selectedDate(), last);
    EXPECT_EQ(calendar->minimumDate(), first);
    EXPECT_EQ(calendar->maximumDate(), last);
    EXPECT_EQ(find<QLabel>(win.window.get(), QStringLiteral("date_picker_header"))->text(),
              QStringLiteral("sab 31 gen"));
    // The keyboard moves the choice; it cannot leave the bounds.
    QWidget *view = calendar->findChild<QAbstractItemView *>();
    ASSERT_NE(view, nullptr);
    // Right from the 31st would lead to 1 February, outside the bounds, so the day stays. Left
    // then gives the 30th, which shows that the keys do reach the view.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(calendar->selectedDate(), last);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 1, 30));
    QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("date_picker_ok")),
                      Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(task), std::optional<QDate>(QDate(2026, 1, 30)));

    // Bounds that are not a range open nothing.
    auto reversed = ui::showDatePicker(win.page, QDate(2026, 1, 10), last, first);
    // Here `last` is passed as the first day. The task ends with nullopt, the same answer as a
    // cancelled picker, and no overlay is left behind.
    EXPECT_EQ(QCoro::waitFor(reversed), std::nullopt);
    EXPECT_TRUE(ui::ModalOverlay::openOverlays(win.window.get()).isEmpty());

    auto cancelled = ui::showDatePicker(win.page, QDate(2026, 1, 10), first, last);
    settle();
    QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("date_picker_cancel")),
                      Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(cancelled), std::nullopt);
}

TEST(TimePicker, TypedTimeWithinBounds) {
    Window win;
    auto task = ui::showTimePicker(win.page, QTime(9, 0), {}, QTime(8, 0), QTime(18, 0));
    settle();
    auto *edit = find<QTimeEdit>(win.window.get(), QStringLiteral("time_picker_edit"));
    ASSERT_NE(edit, nullptr);
    // Typed as a user does: the hour section first, then the minutes.
    QApplication::setActiveWindow(win.window.get());
    // The field takes the focus inside a window made active just before; typed keys are meant for
    // the section selected next.
    edit->setFocus();
    // Digits go to the selected section and replace it. From 09:00 the first two give 14:00 and,
    // once the minutes are selected, the next two give 14:30, within the bounds of 8:00 and 18:00.
    edit->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(edit, QStringLiteral("14"));
    edit->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(edit, QStringLiteral("30"));
    EXPECT_EQ(edit->time(), QTime(14, 30));
    QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("time_picker_ok")),
                      Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(task), std::optional<QTime>(QTime(14, 30)));
}

TEST(TimePicker, StepButtonsBesideTheFieldKeepToTheBounds) {
    Window win;
    auto task = ui::showTimePicker(win.page, QTime(17, 0), {}, QTime(8, 0), QTime(18, 0));
    settle();
    auto *edit = find<QTimeEdit>(win.window.get(), QStringLiteral("time_picker_edit"));
    auto *up = find<QAbstractButton>(win.window.get(), QStringLiteral("time_picker_up"));
    auto *down = find<QAbstractButton>(win.window.get(), QStringLiteral("time_picker_down"));
    // The buttons are widgets of their own and are looked up apart from the field, so all three
    // must exist before they are used.
    ASSERT_TRUE(edit && up && down);
    EXPECT_FALSE(up->icon().isNull());
    EXPECT_FALSE(down->icon().isNull());
    // The field and its buttons lie wholly inside the dialog.
    QWidget *panel = win.window->findChild<QWidget *>(QStringLiteral("time_picker"));
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (QWidget *w :
         {static_cast<QWidget *>(edit), static_cast<QWidget *>(up), static_cast<QWidget *>(down)}) {
        // A widget's own geometry is relative to its parent, which need not be the panel. mapTo()
        // brings the three into the panel's coordinates so that they can be compared with its
        // rectangle.
        const QRect r(w->mapTo(panel, QPoint(0, 0)), w->size());
        EXPECT_TRUE(panel->rect().contains(r)) << w->objectName().toStdString();
    }
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    // One step is an hour: 17:00 goes to 18:00, and the second click stops at the upper bound
    // instead of passing or wrapping. Three steps down from there give 15:00; a hidden overshoot
    // would show as a different final time.
    EXPECT_EQ(edit->time(), QTime(18, 0));
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(win.window.get(), QStringLiteral("time_picker_ok")),
                      Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(task), std::optional<QTime>(QTime(15, 0)));
}

TEST(DatePicker, TheHeaderKeepsTheDialogsRoundedTopCorners) {
    Window win;
    // Passed in explicitly, so the colour compared below is the one the header was given, whatever
    // the defaults are.
    const ui::DatePickerLook look;
    auto task = ui::showDatePicker(win.page, QDate(2026, 12, 14), QDate(1970, 1, 1),
                                   QDate(2100, 1, 1), look);
    settle();
    QWidget *header = win.window->findChild<QWidget *>(QStringLiteral("date_picker_header_box"));
    ASSERT_NE(header, nullptr);
    // Widget positions are used below as pixel positions in the picture, which holds at a device
    // pixel ratio of 1.
    const QImage shot = win.window->grab().toImage();
    const QPoint corner = header->mapTo(win.window.get(), QPoint(0, 0));
    // Two pixels in from the top corners the rounding must have cut the header away; on the right,
    // width - 3 mirrors 2 on the left. The middle of the top edge and the lower left corner must
    // be painted, or a header missing altogether would pass.
    EXPECT_NE(shot.pixelColor(corner + QPoint(2, 2)), look.headerBackground);
    EXPECT_NE(shot.pixelColor(corner + QPoint(header->width() - 3, 2)), look.headerBackground);
    EXPECT_EQ(shot.pixelColor(corner + QPoint(header->width() / 2, 2)), look.headerBackground);
    EXPECT_EQ(shot.pixelColor(corner + QPoint(2, header->height() - 2)), look.headerBackground);
    ui::ModalOverlay::openOverlays(win.window.get()).first()->dismiss();
    QCoro::waitFor(task);
}

TEST(AutoSizeLabel, ShrinksToTheMinimumThenEllipsis) {
    // The size set here is the largest the label may use. The smallest is not set by the test,
    // which expects 12. The label is not shown either, so its answers must be right without a
    // paint.
    QFont f;
    f.setPixelSize(20);
    ui::AutoSizeLabel label(QStringLiteral("Corto"));
    label.setTextFont(f);
    label.resize(300, 30);
    EXPECT_EQ(label.fittedPixelSize(), 20);
    EXPECT_EQ(label.shownText(), QStringLiteral("Corto"));

    label.setText(QStringLiteral("Un testo piuttosto lungo per questa etichetta"));
    label.resize(350, 30);
    const int fitted = label.fittedPixelSize();
    EXPECT_LT(fitted, 20);
    EXPECT_GT(fitted, 12);
    // Measures with the same font at the size found and at one more. The first must fit in 350 and
    // the second must not, so the label took the largest size that fits and not just a small
    // enough one.
    QFont at = f;
    at.setPixelSize(fitted);
    EXPECT_LE(QFontMetricsF(at).horizontalAdvance(label.text()), 350);
    at.setPixelSize(fitted + 1);
    EXPECT_GT(QFontMetricsF(at).horizontalAdvance(label.text()), 350);
    EXPECT_EQ(label.shownText(), label.text());

    label.resize(60, 30);
    // At the smallest size the text is still wider than 60, so it is cut and ends in the ellipsis
    // character, U+2026.
    EXPECT_EQ(label.fittedPixelSize(), 12);
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
}

TEST(Highlight, EveryOccurrenceRegardlessOfCase) {
    // The spans joined together give the text back, with its own letter case and not the term's.
    // Matches do not overlap: in "aaa" the search for "aa" goes on after the second letter, which
    // leaves a single "a" unmatched. A term that is not found gives one unmatched span.
    struct Row {
        QString text, term;
        QList<ui::TextSpan> spans;
    };
    const QList<Row> rows = {
        {QStringLiteral("Rossi Mario"),
         QStringLiteral("ros"),
         {{QStringLiteral("Ros"), true}, {QStringLiteral("si Mario"), false}}},
        {QStringLiteral("Anna Annarosa"),
         QStringLiteral("ANNA"),
         {{QStringLiteral("Anna"), true},
          {QStringLiteral(" "), false},
          {QStringLiteral("Anna"), true},
          {QStringLiteral("rosa"), false}}},
        {QStringLiteral("Bianchi"), QString(), {{QStringLiteral("Bianchi"), false}}},
        {QStringLiteral("Verdi"), QStringLiteral("xyz"), {{QStringLiteral("Verdi"), false}}},
        {QStringLiteral("aaa"),
         QStringLiteral("aa"),
         {{QStringLiteral("aa"), true}, {QStringLiteral("a"), false}}},
    };
    for (const Row &row : rows) {
        const auto spans = ui::highlightSpans(row.text, row.term);
        // The loop below indexes both lists by the same number, so a different length has to stop
        // the test first.
        ASSERT_EQ(spans.size(), row.spans.size()) << row.text.toStdString();
        for (qsizetype i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, row.spans[i].text) << row.text.toStdString();
            EXPECT_EQ(spans[i].match, row.spans[i].match) << row.text.toStdString();
        }
    }
    // Rich text escapes the text itself.
    const QString html =
        ui::highlightHtml(QStringLiteral("<b>Rosa</b>"), QStringLiteral("rosa"), {}, {});
    // The match begins after the tag, so the escaped tag is in one piece and can be searched for
    // as a whole.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;")));
}

namespace {

// A tiny animation: one square moving across a 40 × 40 box in 30 frames.
const char kMovingSquare[] =
    R"({"v":"5.7.4","fr":30,"ip":0,"op":30,"w":40,"h":40,"ddd":0,"assets":[],
"layers":[{"ddd":0,"ind":1,"ty":4,"nm":"q","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},
"p":{"a":1,"k":[{"t":0,"s":[5,20,0],"i":{"x":[0.5],"y":[0.5]},"o":{"x":[0.5],"y":[0.5]}},{"t":30,"s":[35,20,0]}]},
"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,"shapes":[{"ty":"gr","it":[
{"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[8,8]},"r":{"a":0,"k":0},"d":1},
{"ty":"fl","c":{"a":0,"k":[0,0,0,1]},"o":{"a":0,"k":100},"r":1},
{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}],
"ip":0,"op":30,"st":0,"bm":0}]})";

} // namespace

TEST(LottiePlayer, FramesFollowThePlatformClockAndLoop) {
    core::ScopedClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("square.json"));
    {
        // The inner scope closes the file, which writes out what is buffered, before the player
        // opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kMovingSquare);
    }
    ui::LottiePlayer player(path);
    ASSERT_TRUE(player.isValid());
    player.resize(40, 40);
    // The animation runs from frame 0 to 30 at 30 frames a second, so one round lasts a second of
    // the test clock.
    EXPECT_EQ(player.totalFrames(), 30);
    EXPECT_EQ(player.currentFrame(), 0);
    const QImage first = player.currentImage();
    clock.advance(500ms);
    // Half a second at 30 frames a second is frame 15, where the square has moved on, so the
    // picture must differ from the first.
    EXPECT_EQ(player.currentFrame(), 15);
    EXPECT_NE(player.currentImage(), first);
    // Past the end it starts again.
    clock.advance(600ms);
    // 500 and 600 ms make 1100 ms, or 33 frames: the second round has reached frame 3.
    EXPECT_EQ(player.currentFrame(), 33 % 30);

    ui::LottiePlayer broken(dir.filePath(QStringLiteral("missing.json")));
    // A file that cannot be read gives a player that reports itself invalid, so callers have to
    // ask isValid().
    EXPECT_FALSE(broken.isValid());
}

TEST(FlipCard, TurnsToTheOtherFace) {
    auto *front = new QLabel(QStringLiteral("Fronte"));
    auto *back = new QLabel(QStringLiteral("Retro"));
    ui::FlipCard card(front, back);
    card.resize(120, 60);
    card.setFlipOnTouch(true);
    card.show();
    // Connected before the click so that the first turn is counted.
    QSignalSpy flipped(&card, &ui::FlipCard::flipped);
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_TRUE(card.isFlipping());
    // Brings the running animation to its end at once, so the test does not have to wait for it.
    // Until then the card reports that it is flipping.
    card.finishFlip();
    EXPECT_FALSE(card.isFrontShown());
    EXPECT_TRUE(back->isVisible());
    EXPECT_FALSE(front->isVisible());
    ASSERT_EQ(flipped.size(), 1);
    // The signal's argument tells whether the front is now the shown face, so it is false after
    // the first turn.
    EXPECT_FALSE(flipped.first().first().toBool());
    card.flip();
    card.finishFlip();
    EXPECT_TRUE(card.isFrontShown());
}

// A list of labels over a filter on the values' "!" when `soloEsclamativi`.
struct ListaDiProva {
    // The chain goes from the model through the filter to the view. Members are destroyed in
    // reverse order, so the view goes before the filter and the filter before the model. The
    // lambdas below hold `this`, so they are tied to this one object.
    ui::KeyedListModel<QString> modello;
    ui::RowFilter filtro;
    ui::LongListView vista;
    bool soloEsclamativi = false;
    int fatti = 0;

    ListaDiProva() {
        filtro.setSourceModel(&modello);
        // The predicate gets a row of the source model, so it can read the value without mapping.
        // It also reads `soloEsclamativi`, and a change of that flag has no effect until
        // refilter() is called.
        filtro.setPredicate([this](int r) {
            return !soloEsclamativi || modello.value(r).endsWith(QLatin1Char('!'));
        });
        // The index belongs to the filter, whose rows are not the model's once something is
        // filtered out: with the first row hidden, filter row 0 is model row 1. Hence the
        // mapToSource() before the value is read.
        vista.setRowFactory([this](const QModelIndex &i, QWidget *parent) {
            // Counts the widgets made, which is how the tests see whether an update reused the
            // ones it had.
            ++fatti;
            auto *l = new QLabel(modello.value(filtro.mapToSource(i).row()), parent);
            l->setFixedHeight(30);
            return l;
        });
        // Rewrites the label in place and returns true to say that the widget can stay, so a
        // changed value costs no new widget.
        vista.setRowUpdater([this](QWidget *w, const QModelIndex &i) {
            static_cast<QLabel *>(w)->setText(modello.value(filtro.mapToSource(i).row()));
            return true;
        });
        vista.setModel(&filtro);
        vista.resize(300, 600);
        vista.show();
    }
    QStringList testi() const {
        QStringList out;
        for (QWidget *w : vista.rowWidgets())
            out << static_cast<QLabel *>(w)->text();
        return out;
    }
};

TEST(LongList, AnUpdateTouchesOnlyTheRowsItChangesAndKeepsTheOtherWidgets) {
    ListaDiProva l;
    QStringList chiavi;
    QStringList valori;
    // Eight rows of 30 with gaps of 6 take 282 of the view's 600, so they fit without scrolling
    // and testi() can be compared with the full list.
    for (int i = 0; i < 8; ++i) {
        chiavi << QStringLiteral("k%1").arg(i);
        valori << QStringLiteral("v%1").arg(i);
    }
    l.modello.update(chiavi, valori, {});
    settle();
    ASSERT_EQ(l.testi(), valori);

    // `cambiate` holds the keys whose values differ, and is handed to the model as well as used
    // for the check. `strutturale` says whether rows are added, removed or moved in the model
    // itself, not in the filter.
    struct Caso {
        const char *nome;
        QStringList chiavi;
        QStringList valori;
        QSet<QString> cambiate;
        bool soloEsclamativi;
        QStringList mostrati;
        int fatti; // widgets made by the update
        bool strutturale;
    };
    // The cases run in turn on the same list, so one starts from what the one before left. In the
    // second, k5 goes, kN comes in after k1 and k6 moves to the front: the new row needs a widget
    // and the moved one keeps its own. Changing the order or dropping a case would change the
    // expected counts.
    const Caso casi[] = {
        {"one value changed",
         chiavi,
         {"v0", "v1", "v2", "v3 nuovo", "v4", "v5", "v6", "v7"},
         {"k3"},
         false,
         {"v0", "v1", "v2", "v3 nuovo", "v4", "v5", "v6", "v7"},
         0,
         false},
        {"one removed, one added, one moved",
         {"k6", "k0", "k1", "kN", "k2", "k3", "k4", "k7"},
         {"v6", "v0", "v1", "vN", "v2", "v3 nuovo", "v4", "v7"},
         {},
         false,
         {"v6", "v0", "v1", "vN", "v2", "v3 nuovo", "v4", "v7"},
         1,
         true},
        // Filtered: a row that comes to pass the filter is shown, one that
        // stops passing goes.
        {"two values come to pass the filter",
         {"k6", "k0", "k1", "kN", "k2", "k3", "k4", "k7"},
         {"v6!", "v0", "v1!", "vN", "v2", "v3 nuovo", "v4", "v7"},
         {"k6", "k1"},
         true,
         {"v6!", "v1!"},
         2,
         false},
        {"one value passes the filter, another stops",
         {"k6", "k0", "k1", "kN", "k2", "k3", "k4", "k7"},
         {"v6!", "v0", "v1", "vN", "v2", "v3 nuovo", "v4!", "v7"},
         {"k1", "k4"},
         true,
         {"v6!", "v4!"},
         1,
         false},
    };
    for (const Caso &c : casi) {
        // The filter is switched and settled before the spies and the count are set up, so the
        // widgets it removes or makes are not put down to the update. When it comes on, no value
        // ends in "!" yet and the list is empty.
        if (l.soloEsclamativi != c.soloEsclamativi) {
            l.soloEsclamativi = c.soloEsclamativi;
            l.filtro.refilter();
            settle();
        }
        // A row that is not shown gives a null widget, and a widget deleted by the update turns
        // its QPointer null. Both are skipped in the comparison at the end.
        QHash<QString, QPointer<QWidget>> prima;
        for (const QString &k : c.chiavi)
            prima.insert(k, l.vista.rowWidget(k));
        QSignalSpy cambiati(&l.modello, &QAbstractItemModel::dataChanged);
        QSignalSpy inseriti(&l.modello, &QAbstractItemModel::rowsInserted);
        QSignalSpy tolti(&l.modello, &QAbstractItemModel::rowsRemoved);
        QSignalSpy riordinati(&l.modello, &QAbstractItemModel::layoutChanged);
        // Every row the model signals holds its new value by then.
        QHash<QString, QString> atteso;
        for (int i = 0; i < c.chiavi.size(); ++i)
            atteso.insert(c.chiavi[i], c.valori[i]);
        // Runs while the signal is being sent, because a view may read a new row right then.
        // Checking after the update would miss a value that is filled in too late.
        const auto controlla = [&](const QModelIndex &, int primo, int ultimo) {
            for (int r = primo; r <= ultimo; ++r)
                EXPECT_EQ(l.modello.value(r), atteso.value(l.modello.key(r))) << c.nome;
        };
        // The view serves as context object so that the disconnect below can name a receiver, as a
        // lambda has no slot to name. The lambda refers to locals of this pass, so it has to be
        // disconnected before the pass ends.
        QObject::connect(&l.modello, &QAbstractItemModel::rowsInserted, &l.vista, controlla);
        const int fattiPrima = l.fatti;
        l.modello.update(c.chiavi, c.valori, c.cambiate);
        settle();
        QObject::disconnect(&l.modello, &QAbstractItemModel::rowsInserted, &l.vista, nullptr);

        EXPECT_EQ(l.modello.values(), c.valori) << c.nome;
        EXPECT_EQ(l.testi(), c.mostrati) << c.nome;
        EXPECT_EQ(l.filtro.rowCount(), c.mostrati.size()) << c.nome;
        // One dataChanged signal is expected for a changed key. The keys that change together here
        // are not next to each other in the list.
        EXPECT_EQ(cambiati.size(), c.cambiate.size()) << c.nome;
        // A change of value must not be reported as a change of rows, even when it makes the
        // filter show or hide something; a real change of rows may use whichever of the three
        // signals suits it.
        EXPECT_EQ(!inseriti.isEmpty() || !tolti.isEmpty() || !riordinati.isEmpty(), c.strutturale)
            << c.nome;
        EXPECT_EQ(l.fatti - fattiPrima, c.fatti) << c.nome;
        // A row shown before and after keeps its widget.
        for (auto it = prima.cbegin(); it != prima.cend(); ++it) {
            // Both sides must exist: a row that was not shown before, or is not shown now, has no
            // widget that could have been kept.
            if (it.value() && l.vista.rowWidget(it.key())) {
                EXPECT_EQ(l.vista.rowWidget(it.key()), it.value().data())
                    << c.nome << " " << it.key().toStdString();
            }
        }
    }
}

TEST(LongList, ARowInsertedAboveIsSeenAtTheTopAndAnchoredElsewhere) {
    struct Caso {
        const char *nome;
        int scorrimento; // where the view stands before the insertion
        QString primoInVista;
        int yPrimo;  // where that row's widget stands after
        bool inCima; // the view stays at its top
    };
    // Rows are 30 high with 6 between them: row 10 starts at 360.
    const Caso casi[] = {
        {"at the top: the new first row is in view", 0, "nuova", 0, true},
        {"scrolled: the rows in view stay put", 360, "v10", 0, false},
        {"scrolled into a row: the same part of it stays at the top", 370, "v10", -10, false},
    };
    for (const Caso &c : casi) {
        ListaDiProva l;
        QStringList chiavi;
        QStringList valori;
        for (int i = 0; i < 60; ++i) {
            chiavi << QStringLiteral("k%1").arg(i);
            valori << QStringLiteral("v%1").arg(i);
        }
        l.modello.update(chiavi, valori, {});
        settle();
        // Sixty rows take 2154, which leaves 1554 to scroll in a 600 high view, so the positions
        // up to 370 can be reached. The ASSERT below makes sure the view really stands there.
        l.vista.verticalScrollBar()->setValue(c.scorrimento);
        settle();
        ASSERT_EQ(l.vista.verticalScrollBar()->value(), c.scorrimento) << c.nome;

        chiavi.prepend(QStringLiteral("kN"));
        valori.prepend(QStringLiteral("nuova"));
        // The new row takes 36 with its gap. To keep v10 in place the scroll position has to grow
        // by as much, from 370 to 406 in the last case, while at the top it stays 0 and the new
        // row comes into view.
        l.modello.update(chiavi, valori, {});
        settle();

        EXPECT_EQ(l.vista.verticalScrollBar()->value() == 0, c.inCima) << c.nome;
        // The row whose widget covers the view's top line.
        QString inVista;
        int y = 0;
        for (QWidget *w : l.vista.rowWidgets()) {
            if (w->isVisible() && w->geometry().top() <= 0 && w->geometry().bottom() >= 0) {
                inVista = static_cast<QLabel *>(w)->text();
                y = w->y();
            }
        }
        EXPECT_EQ(inVista, c.primoInVista) << c.nome;
        EXPECT_EQ(y, c.yPrimo) << c.nome;
    }
}

// A restored place (a page built again after it was let go) holds while the
// rows it makes are measured short for a moment, as rows whose parts are shown
// a turn later are; scrolling, or its row leaving the list, gives it up.
TEST(LongList, ARestoredPlaceHoldsWhileRowsAreMeasuredShortForAMoment) {
    struct Caso {
        const char *nome;
        bool scorreDopo; // the user scrolls before the rows grow
        bool rigaTolta;  // the anchored row leaves the list, then comes back
        bool tenuto;     // the view ends on k50, 10 into it
    };
    const Caso casi[] = {
        {"held until the rows have their height", false, false, true},
        {"the user's scroll gives it up", true, false, false},
        {"its row gone and back: not gone back to", false, true, false},
    };
    for (const Caso &c : casi) {
        ui::KeyedListModel<QString> modello;
        ui::LongListView vista;
        // Rows 90 high, made 30 high: they grow at the next turn.
        vista.setRowFactory([&](const QModelIndex &i, QWidget *parent) {
            auto *l = new QLabel(modello.value(i.row()), parent);
            l->setFixedHeight(30);
            // The label is the timer's context, so nothing happens if it is deleted before the
            // next turn of the event loop.
            QTimer::singleShot(0, l, [l] { l->setFixedHeight(90); });
            return l;
        });
        // Matches the height the rows end up with, so the rows that have no widget yet are counted
        // at their true size.
        vista.setEstimatedRowHeight(90);
        vista.setModel(&modello);
        vista.resize(300, 600);
        vista.show();
        QStringList chiavi;
        for (int i = 0; i < 60; ++i)
            chiavi << QStringLiteral("k%1").arg(i);
        modello.update(chiavi, chiavi, {});
        settle();

        // Ten rows from k50 to the end: 954 high once grown, 354 while short.
        vista.restoreAnchor({QStringLiteral("k50"), 10});
        // While the ten rows are short they do not fill the view's 600, so the scroll bar cannot
        // go far enough to put k50 at the top. The view has to keep the wanted place and reach it
        // when the rows have grown.
        if (c.scorreDopo) {
            // Makes the rows at once, before the event loop can run the timers that let them grow.
            // The scroll by one pixel therefore falls in the short moment in which the place is
            // still held.
            vista.layoutNow();
            vista.verticalScrollBar()->setValue(vista.verticalScrollBar()->value() - 1);
        }
        settle();
        if (c.rigaTolta) {
            QStringList senza = chiavi;
            senza.removeAll(QStringLiteral("k50"));
            modello.update(senza, senza, {});
            settle();
            // The held place must be dropped when its row leaves. Otherwise the same key coming
            // back below would pull the view to it again.
            EXPECT_FALSE(vista.pendingAnchor()) << c.nome;
            modello.update(chiavi, chiavi, {});
            settle();
        }
        QWidget *riga = vista.rowWidget(QStringLiteral("k50"));
        // The row may have no widget when the view is elsewhere, hence the null check. Being 10
        // into the row means that its widget starts 10 above the view's top, so y is -10 where the
        // anchor's offset is 10.
        EXPECT_EQ(riga && riga->y() == -10, c.tenuto) << c.nome << " " << (riga ? riga->y() : 0);
        EXPECT_EQ(vista.anchor().key == QStringLiteral("k50") && vista.anchor().offset == 10,
                  c.tenuto)
            << c.nome;
    }
}

TEST(Effects, CombinedFrameAtEachMoment) {
    // Start time and length come first, in milliseconds. The fade ends at 100, the move runs from
    // 100 to 200 and the scale from 0 to 200, so the whole lasts until the latest end, 200.
    const std::vector<ui::Effect> effects = {
        ui::Effect::fade(0, 100, 0, 1, QEasingCurve::Linear),
        ui::Effect::move(100, 100, {0, 20}, {0, 0}, QEasingCurve::Linear),
        ui::Effect::scale(0, 200, {0.5, 0.5}, {1, 1}, QEasingCurve::Linear),
    };
    EXPECT_EQ(ui::effectsDuration(effects), 200);
    struct Row {
        int at;
        qreal opacity, dy, scale;
    };
    // An effect gives its first value before it starts and its last one after it ends: at 50 the
    // move has not begun and the offset is 20, and at 500 the frame is the same as at 200. In
    // between the effects are independent: at 50 the fade is at 0.5 and the scale at 0.5 + 0.5 ×
    // 50 / 200 = 0.625.
    for (const Row &r : {Row{0, 0, 20, 0.5}, Row{50, 0.5, 20, 0.625}, Row{150, 1, 10, 0.875},
                         Row{200, 1, 0, 1}, Row{500, 1, 0, 1}}) {
        const ui::EffectFrame f = ui::effectFrameAt(effects, r.at);
        EXPECT_DOUBLE_EQ(f.opacity, r.opacity) << r.at;
        EXPECT_DOUBLE_EQ(f.offset.y(), r.dy) << r.at;
        EXPECT_DOUBLE_EQ(f.scale.x(), r.scale) << r.at;
    }
}

TEST(TabController, MovesAndTellsListeners) {
    ui::TabController c(3);
    QSignalSpy spy(&c, &ui::TabController::indexChanged);
    c.animateTo(2);
    // Going to the tab already shown sends no signal and leaves the previous index at 0. The same
    // must hold for 5, which is past the last index, 2.
    c.animateTo(2);
    c.animateTo(5);
    EXPECT_EQ(c.index(), 2);
    EXPECT_EQ(c.previousIndex(), 0);
    EXPECT_EQ(spy.size(), 1);
}

TEST(Tooltip, ShowsTheWidgetsText) {
    Window win;
    auto *b = new QPushButton(QStringLiteral("?"), win.page);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    b->show();
    ui::setTooltip(b, QStringLiteral("Aggiorna"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Aggiorna"));
    EXPECT_TRUE(ui::showTooltip(b));
    // The page was given no text, so there is nothing to show and the call says so.
    EXPECT_FALSE(ui::showTooltip(win.page));
}

// Saves one picture for an element and closes it before the next is opened, so that the pictures
// do not overlap. Nothing is compared: a change in looks does not fail this test.
TEST(Render, ToolkitElementsForReview) {
    core::ScopedClock clock;
    Window win;
    win.page->setAutoFillBackground(true);
    auto *text = new QLabel(QStringLiteral("Pagina"), win.page);
    text->move(20, 20);

    auto sheet = ui::showBottomSheet(win.page, sheetContent(1));
    settle();
    save(win.window.get(), QStringLiteral("ui_bottom_sheet"));
    // Dismissing and then waiting ends the task before the next element reuses the page.
    ui::ModalOverlay::openOverlays(win.window.get()).first()->dismiss();
    QCoro::waitFor(sheet);

    auto confirm =
        ui::showConfirm(win.page, QStringLiteral("Conferma"), QStringLiteral("Procedere?"));
    settle();
    save(win.window.get(), QStringLiteral("ui_confirm"));
    ui::ModalOverlay::openOverlays(win.window.get()).first()->dismiss();
    QCoro::waitFor(confirm);

    auto date =
        ui::showDatePicker(win.page, QDate(2026, 12, 14), QDate(1970, 1, 1), QDate(2100, 1, 1));
    settle();
    save(win.window.get(), QStringLiteral("ui_date_picker"));
    ui::ModalOverlay::openOverlays(win.window.get()).first()->dismiss();
    QCoro::waitFor(date);

    auto time = ui::showTimePicker(win.page, QTime(8, 30));
    settle();
    save(win.window.get(), QStringLiteral("ui_time_picker"));
    ui::ModalOverlay::openOverlays(win.window.get()).first()->dismiss();
    QCoro::waitFor(time);
    settle();

    ui::showMessage(win.page, QStringLiteral("Richiesta inviata"));
    settle();
    save(win.window.get(), QStringLiteral("ui_message"));
    ui::hideCurrentMessage(win.page);

    QFont f;
    f.setPixelSize(24);
    ui::AutoSizeLabel label(QStringLiteral("Un titolo molto lungo che si restringe"));
    label.setTextFont(f);
    label.resize(200, 30);
    // grab() lays out and paints a widget even when it was not shown, so the label needs no
    // window; the same goes for the two elements below.
    save(&label, QStringLiteral("ui_auto_size_label"));

    QLabel highlighted;
    // The term is found in "Rossi" and in "Rossini" but not in "Rosa", so the picture shows
    // matched and unmatched text side by side.
    highlighted.setText(ui::highlightHtml(QStringLiteral("Mario Rossi, Rosa Rossini"),
                                          QStringLiteral("ross"), {},
                                          {QFont(), QColor(0xE5, 0x39, 0x35)}));
    highlighted.adjustSize();
    save(&highlighted, QStringLiteral("ui_highlight"));

    ui::FlipCard card(new QLabel(QStringLiteral("Fronte")), new QLabel(QStringLiteral("Retro")));
    card.resize(120, 40);
    card.setFrontShown(false);
    save(&card, QStringLiteral("ui_flip_card_back"));
    SUCCEED();
}
