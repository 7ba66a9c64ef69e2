/*
 * Drives the week calendar and the date menu with simulated mouse and key events and checks what
 * they report. The helpers build a calendar inside a test window and collect its callbacks in a
 * Reports, so a test compares lists of what arrived and in which order. In the calendar tests time
 * comes from a ScopedClock set before the calendar is built, which fixes "today" and lets a
 * waiting chooser be released by advancing it. The first report arrives once settle() has run, so
 * settle() has to come before reports are counted or days are clicked.
 */
#include "platform/core/clock.h"
#include "platform/core/delay.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/widgets/picker_looks.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"
#include "tests/app/theme_widgets/widgets_test_util.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

// Builds a time in the Rome zone, at midnight when no hour is given. The clock takes UTC, so 15:30
// on 14 December is set as 14:30 UTC.
QDateTime rome(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), core::romeTimeZone());
}

struct Reports {
    QList<DateTimeRange> ranges;
    QList<QSet<QDate>> sets;
};

// The calendar belongs to parent. Its callbacks keep a reference to reports, which must stay alive
// as long as the calendar can report. Both callbacks are set in either mode, so a test can also
// check that the one not in use stays silent.
TesselFlowCalendar *makeCalendar(QWidget *parent, Reports &reports, bool multiDay = false,
                                 DateChooser chooser = {}) {
    TesselFlowCalendar::Settings s;
    s.color = QColor::fromRgba(0xFF1A9DD9);
    s.onChange = [&reports](const DateTimeRange &r) { reports.ranges << r; };
    s.multiDay = multiDay;
    s.onMultiDayChanged = [&reports](const QSet<QDate> &d) { reports.sets << d; };
    s.dateChooser = std::move(chooser);
    auto *c = new TesselFlowCalendar(s, parent);
    c->resize(400, 140);
    c->show();
    return c;
}

// Searches by object name and returns null if there is no match, so the key must equal the name
// the widget gives its button.
QPushButton *headerButton(TesselFlowCalendar *c, const char *key) {
    return c->findChild<QPushButton *>(QString::fromLatin1(key));
}

} // namespace

TEST(TesselFlowCalendar, SingleDayReportsTodayOnceThenEachNewDay) {
    core::ScopedClock clock(rome(2026, 12, 14, 15, 30).toUTC());
    TestWindow win;
    Reports reports;
    TesselFlowCalendar *cal = makeCalendar(win.get(), reports);
    // Neither the constructor nor show() reports from inside the call; the owner hears of today
    // once events are processed.
    EXPECT_TRUE(reports.ranges.isEmpty());
    settle();
    ASSERT_EQ(reports.ranges.size(), 1);
    // A day's range ends at 23:59 and not at the next midnight, so both ends carry the same date.
    EXPECT_EQ(reports.ranges[0], (DateTimeRange{rome(2026, 12, 14), rome(2026, 12, 14, 23, 59)}));
    EXPECT_EQ(cal->title(), QStringLiteral("dicembre 2026"));
    EXPECT_EQ(cal->shownWeek().first(), QDate(2026, 12, 14));
    EXPECT_TRUE(cal->isDrawnChosen(QDate(2026, 12, 14)));

    // Tapping the chosen day again does nothing at all.
    QTest::mouseClick(cal->dayButton(QDate(2026, 12, 14)), Qt::LeftButton);
    EXPECT_EQ(reports.ranges.size(), 1);

    QTest::mouseClick(cal->dayButton(QDate(2026, 12, 17)), Qt::LeftButton);
    ASSERT_EQ(reports.ranges.size(), 2);
    EXPECT_EQ(reports.ranges[1], (DateTimeRange{rome(2026, 12, 17), rome(2026, 12, 17, 23, 59)}));
    EXPECT_EQ(cal->focusedDay().date(), QDate(2026, 12, 17));
    EXPECT_FALSE(cal->isDrawnChosen(QDate(2026, 12, 14)));

    // "Oggi" at 15:30 reports today's whole day and keeps the time chosen.
    QTest::mouseClick(headerButton(cal, "calendar_today"), Qt::LeftButton);
    ASSERT_EQ(reports.ranges.size(), 3);
    EXPECT_EQ(reports.ranges[2], (DateTimeRange{rome(2026, 12, 14), rome(2026, 12, 14, 23, 59)}));
    // The range starts at midnight, but the selected day itself keeps the clock's time of day.
    EXPECT_EQ(cal->selectedDay().time(), QTime(15, 30));
    // Unlike a tap on the chosen day, "Oggi" reports again when nothing has changed: the count
    // goes from 3 to 4.
    QTest::mouseClick(headerButton(cal, "calendar_today"), Qt::LeftButton);
    EXPECT_EQ(reports.ranges.size(), 4);

    // Without a date chooser the calendar icon behaves like "Oggi".
    QTest::mouseClick(headerButton(cal, "calendar_pick"), Qt::LeftButton);
    EXPECT_EQ(reports.ranges.size(), 5);
}

TEST(TesselFlowCalendar, MultiDayTogglesTapsAndJumpsOnlyAdd) {
    core::ScopedClock clock(rome(2026, 12, 14, 9, 0).toUTC());
    TestWindow win;
    Reports reports;
    TesselFlowCalendar *cal = makeCalendar(win.get(), reports, true);
    settle();
    ASSERT_EQ(reports.sets.size(), 1);
    // Multi-day mode makes a first report too, but with an empty set: today is not chosen in
    // advance.
    EXPECT_TRUE(reports.sets[0].isEmpty());
    EXPECT_TRUE(reports.ranges.isEmpty());

    QTest::mouseClick(cal->dayButton(QDate(2026, 12, 16)), Qt::LeftButton);
    QTest::mouseClick(cal->dayButton(QDate(2026, 12, 18)), Qt::LeftButton);
    EXPECT_EQ(reports.sets.last(), (QSet<QDate>{QDate(2026, 12, 16), QDate(2026, 12, 18)}));
    QTest::mouseClick(cal->dayButton(QDate(2026, 12, 16)), Qt::LeftButton);
    EXPECT_EQ(reports.sets.last(), QSet<QDate>{QDate(2026, 12, 18)});
    EXPECT_TRUE(cal->isDrawnChosen(QDate(2026, 12, 18)));
    EXPECT_FALSE(cal->isDrawnChosen(QDate(2026, 12, 16)));

    // "Oggi" twice adds today once and never removes it.
    QTest::mouseClick(headerButton(cal, "calendar_today"), Qt::LeftButton);
    QTest::mouseClick(headerButton(cal, "calendar_today"), Qt::LeftButton);
    // The 18th, chosen by a tap, survives the jump, since a jump adds to the set and does not
    // replace it.
    EXPECT_EQ(reports.sets.last(), (QSet<QDate>{QDate(2026, 12, 14), QDate(2026, 12, 18)}));
    EXPECT_TRUE(reports.ranges.isEmpty());
}

TEST(TesselFlowCalendar, WeekStepsAreCalendarWeeksAcrossDaylightSaving) {
    struct Row {
        const char *name;
        QDateTime now;
        int steps; // negative: back
        QDate firstShown;
    };
    // Close to midnight, a step of 7 × 24 hours over the spring change would
    // skip the week that holds it, and over the autumn change would show the
    // same week again.
    const Row rows[] = {
        {"spring back", rome(2026, 3, 30, 0, 30), -1, QDate(2026, 3, 23)},
        {"spring back twice", rome(2026, 3, 30, 0, 30), -2, QDate(2026, 3, 16)},
        {"spring forward", rome(2026, 3, 22, 23, 30), 1, QDate(2026, 3, 23)},
        {"autumn forward", rome(2026, 10, 19, 0, 30), 1, QDate(2026, 10, 26)},
        {"autumn back", rome(2026, 10, 25, 23, 30), -1, QDate(2026, 10, 12)},
    };
    // Worked through for "spring back": 00:30 on 30 March is 22:30 UTC on the 29th. Going back 168
    // hours gives 22:30 UTC on the 22nd, still winter time, so 23:30 on Sunday 22 March. That
    // would show the week of the 16th instead of the week of the 23rd.
    for (const Row &r : rows) {
        core::ScopedClock clock(r.now.toUTC());
        TestWindow win;
        Reports reports;
        TesselFlowCalendar *cal = makeCalendar(win.get(), reports);
        settle();
        for (int i = 0; i < std::abs(r.steps); ++i)
            QTest::mouseClick(
                headerButton(cal, r.steps < 0 ? "calendar_prev_week" : "calendar_next_week"),
                Qt::LeftButton);
        EXPECT_EQ(cal->shownWeek().first(), r.firstShown) << r.name;
        EXPECT_EQ(cal->focusedDay().time(), r.now.time()) << r.name;
        // Stepping changes the week on show, not the chosen day.
        EXPECT_EQ(reports.ranges.size(), 1) << r.name;
    }
}

TEST(TesselFlowCalendar, SwipingTheDaysChangesTheWeek) {
    core::ScopedClock clock(rome(2026, 12, 14, 9, 0).toUTC());
    TestWindow win;
    Reports reports;
    TesselFlowCalendar *cal = makeCalendar(win.get(), reports);
    settle();
    QWidget *day = cal->dayButton(QDate(2026, 12, 16));
    QTest::mousePress(day, Qt::LeftButton, {}, QPoint(50, 20));
    // The release is 110 pixels left of the press and outside the button, so it must count as a
    // swipe to the next week and not as a tap on the 16th; the single range reported stays the
    // first one.
    QTest::mouseRelease(day, Qt::LeftButton, {}, QPoint(-60, 20));
    EXPECT_EQ(cal->shownWeek().first(), QDate(2026, 12, 21));
    EXPECT_EQ(reports.ranges.size(), 1);
}

TEST(TesselFlowCalendar, DateChooserJumpsAndIgnoresLateOrNoAnswers) {
    core::ScopedClock clock(rome(2026, 12, 14, 9, 0).toUTC());
    TestWindow win;
    Reports reports;
    std::optional<QDateTime> answer = rome(2027, 2, 3);
    QDateTime askedWith;
    // Waits 100 ms on the test clock before answering. The answer is read after the wait, so what
    // counts is its value when the clock is advanced.
    DateChooser chooser = [&](QWidget *,
                              QDateTime initial) -> QCoro::Task<std::optional<QDateTime>> {
        askedWith = initial;
        co_await core::delay(100ms);
        co_return answer;
    };
    TesselFlowCalendar *cal = makeCalendar(win.get(), reports, false, chooser);
    settle();
    QTest::mouseClick(headerButton(cal, "calendar_pick"), Qt::LeftButton);
    // Checked before the clock moves: the chooser has already run up to its delay within the
    // click, and it was given the focused day to start from.
    EXPECT_EQ(askedWith, cal->focusedDay());
    clock.advance(100ms);
    ASSERT_EQ(reports.ranges.size(), 2);
    EXPECT_EQ(reports.ranges[1].start, rome(2027, 2, 3));
    EXPECT_EQ(cal->title(), QStringLiteral("febbraio 2027"));

    // An empty answer is a chooser closed without a choice; the calendar must then report nothing.
    answer.reset();
    QTest::mouseClick(headerButton(cal, "calendar_pick"), Qt::LeftButton);
    clock.advance(100ms);
    EXPECT_EQ(reports.ranges.size(), 2);

    // A day chosen after the calendar went away is dropped.
    answer = rome(2027, 5, 1);
    QTest::mouseClick(headerButton(cal, "calendar_pick"), Qt::LeftButton);
    delete cal;
    clock.advance(100ms);
    settle();
    EXPECT_EQ(reports.ranges.size(), 2);
}

TEST(ScegliDataMenu, PicksADayAtMidnightWithinTheCalendarBounds) {
    TestWindow win;
    // The task is kept because the menu is operated first and its result collected afterwards with
    // waitFor.
    auto task = scegliDataMenu(win.get(), rome(2026, 12, 14, 15, 30));
    settle();
    auto *calendar =
        win.get()->findChild<QCalendarWidget *>(QStringLiteral("date_picker_calendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), QDate(1970, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 14));
    // The key goes to the grid inside the calendar widget. Down moves one week, from the 14th to
    // the 21st, and the 15:30 passed in is dropped, so the result is midnight.
    QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Down);
    QTest::mouseClick(win.get()->findChild<QPushButton *>(QStringLiteral("date_picker_ok")),
                      Qt::LeftButton);
    const auto picked = QCoro::waitFor(task);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, rome(2026, 12, 21));

    auto dismissed = scegliDataMenu(win.get(), rome(2026, 12, 14));
    settle();
    // Dismissing the overlay has to end the task as well, with no value; otherwise waitFor would
    // go on waiting.
    ui::ModalOverlay::openOverlays(win.get()).first()->dismiss();
    EXPECT_EQ(QCoro::waitFor(dismissed), std::nullopt);
}
