/*
 * Checks the clocks and what waits on them: timers, delay(), withinDeadline() and the current date
 * in Rome. A ScopedClock puts a ManualClock behind clock(), and advance() then runs due callbacks
 * synchronously, so long waits cost no real time. The SystemClock tests use the event loop and
 * real milliseconds instead. The coroutine tests write to a log both when a body runs on and when
 * its frame is freed, because a wait whose clock or source is destroyed must unwind without
 * running on.
 */
#include "platform/core/cancelled.h"
#include "platform/core/clock.h"
#include "platform/core/delay.h"
#include "platform/core/within_deadline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace orv::core {
namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    // Qt::UTC gives the instants the "Z" suffix that the expected log strings contain.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

QCoro::Task<> waitThenLog(std::chrono::milliseconds after, QString name, QStringList *log) {
    // The task runs up to this point as soon as it is called. The time logged afterwards is read
    // on resumption, so it shows when the wait ended.
    co_await delay(after);
    log->append(name + QLatin1Char('@') + clock().now().toString(Qt::ISODate));
}

TEST(ManualClock, RunsDueCallbacksInDueOrderWithNowAtEachDueTime) {
    ManualClock c(utc(2026, 5, 4, 10, 0));
    QStringList log;
    auto record = [&](const char *name) {
        // Captures name by value because record()'s parameter is gone by the time the callback
        // runs.
        return [&log, &c, name] {
            log.append(QLatin1String(name) + QLatin1Char('@') + c.now().toString(Qt::ISODate));
        };
    };
    // Scheduled out of order on purpose. The tokens must be kept, since destroying one cancels its
    // callback. Advancing 5 s runs a and b at 10:00:01 and c at 10:00:03, then leaves the clock at
    // 10:00:05 with only the 9 s timer pending.
    auto t3 = c.schedule(3s, record("c"));
    auto t1 = c.schedule(1s, record("a"));
    auto t1b = c.schedule(1s, record("b")); // same due time: scheduling order
    auto t9 = c.schedule(9s, record("late"));
    EXPECT_EQ(c.pendingTimers(), 4);

    c.advance(5s);
    EXPECT_EQ(log, (QStringList{"a@2026-05-04T10:00:01Z", "b@2026-05-04T10:00:01Z",
                                "c@2026-05-04T10:00:03Z"}));
    EXPECT_EQ(c.now(), utc(2026, 5, 4, 10, 0, 5));
    EXPECT_EQ(c.pendingTimers(), 1);
}

TEST(ManualClock, CallbacksMayScheduleAndCancelDuringAdvance) {
    ManualClock c(utc(2026, 1, 1, 0, 0));
    QStringList log;
    std::unique_ptr<TimerToken> chained, victim, self;
    // Timeline: "first" runs at 1 s, cancels "victim" (due at 2 s) and schedules "chained" 1 s
    // after the virtual now, also for 2 s; "self" runs in between at 1.5 s. The tokens are
    // captured by reference, so "first" sees the victim assigned after it.
    auto first = c.schedule(1s, [&] {
        log << "first";
        // Falls due within the same advance.
        chained = c.schedule(1s, [&] { log << "chained"; });
        victim.reset();
    });
    victim = c.schedule(2s, [&] { log << "victim"; });
    self = c.schedule(1500ms, [&] {
        log << "self";
        self.reset(); // destroying one's own token while running
    });
    c.advance(3s);
    EXPECT_EQ(log, (QStringList{"first", "self", "chained"}));
    EXPECT_EQ(c.pendingTimers(), 0);
}

TEST(ManualClock, DestroyedTokenNeverRunsAndTokenMayOutliveClock) {
    // Declared outside the block so that it is destroyed after the clock; resetting it then must
    // not touch the clock.
    std::unique_ptr<TimerToken> outliving;
    bool ran = false;
    {
        ManualClock c(utc(2026, 1, 1, 0, 0));
        auto token = c.schedule(1s, [&] { ran = true; });
        token.reset();
        EXPECT_EQ(c.pendingTimers(), 0);
        outliving = c.schedule(1s, [&] { ran = true; });
        // Half of the 1 s wait, so the timer is still pending when the clock goes, and going must
        // not run it.
        c.advance(500ms);
    }
    outliving.reset();
    EXPECT_FALSE(ran);
}

TEST(ManualClock, SetNowMovesTheWallClockButNotTheTimers) {
    ManualClock c(utc(2026, 1, 1, 0, 0));
    bool ran = false;
    auto token = c.schedule(10s, [&] { ran = true; });
    // The wall clock jumps five months, yet the timer still needs its full 10 s of advance(): 9 s
    // are not enough and the next one fires it, at 12:00:10.
    c.setNow(utc(2026, 6, 1, 12, 0));
    EXPECT_EQ(c.now(), utc(2026, 6, 1, 12, 0));
    EXPECT_FALSE(ran);
    c.advance(9s);
    EXPECT_FALSE(ran);
    c.advance(1s);
    EXPECT_TRUE(ran);
    EXPECT_EQ(c.now(), utc(2026, 6, 1, 12, 0, 10));
}

TEST(Delay, TenMinuteWaitCompletesInstantlyInVirtualTime) {
    ScopedClock clock(utc(2026, 3, 2, 8, 0));
    QStringList log;
    QElapsedTimer wall;
    wall.start();
    auto longWait = waitThenLog(10min, "retry", &log);
    auto shortWait = waitThenLog(30s, "short", &log);
    auto zero = waitThenLog(0ms, "zero", &log); // no wait at all
    // A zero delay does not suspend, so its line is there before any advance().
    EXPECT_EQ(log, QStringList{"zero@2026-03-02T08:00:00Z"});
    clock.advance(9min);
    EXPECT_EQ(log.size(), 2);
    clock.advance(1min);
    EXPECT_EQ(log, (QStringList{"zero@2026-03-02T08:00:00Z", "short@2026-03-02T08:00:30Z",
                                "retry@2026-03-02T08:10:00Z"}));
    EXPECT_TRUE(longWait.isReady());
    EXPECT_LT(wall.elapsed(), 1000);
}

TEST(Timer, RepeatingSingleShotStopAndSelfDestruction) {
    ScopedClock clock(utc(2026, 3, 2, 8, 0));
    int ticks = 0;
    Timer repeating;
    // One second would hold ten ticks of 100 ms; stopping inside the third must also cancel those
    // still due in the same advance().
    repeating.start(100ms, [&] {
        if (++ticks == 3)
            repeating.stop();
    });
    EXPECT_TRUE(repeating.isActive());
    clock.advance(1s);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(repeating.isActive());

    int shots = 0;
    Timer single;
    single.setSingleShot(true);
    single.start(50ms, [&] { ++shots; });
    clock.advance(1s);
    EXPECT_EQ(shots, 1);
    EXPECT_FALSE(single.isActive());

    // Restarting postpones; a timer may destroy itself from its callback.
    auto *owned = new Timer;
    int ownedTicks = 0;
    auto selfDestruct = [&] {
        ++ownedTicks;
        // Deletes the timer whose callback is running, so the timer must not use its own members
        // after the callback returns.
        delete owned;
        owned = nullptr;
    };
    owned->start(100ms, selfDestruct);
    clock.advance(60ms);
    // Restarted at 60 ms, the timer is due at 160 ms instead of 100. Nothing has run at 120 ms,
    // and the step to 180 ms fires it once.
    owned->start(100ms, selfDestruct);
    clock.advance(60ms);
    EXPECT_EQ(ownedTicks, 0);
    clock.advance(60ms);
    EXPECT_EQ(ownedTicks, 1);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(ScopedClock, InstallsAndRestoresTheProcessClock) {
    Clock *system = &clock();
    {
        ScopedClock outer(utc(2026, 1, 1, 0, 0));
        EXPECT_EQ(&clock(), &outer.manual());
        {
            ScopedClock inner(utc(2027, 1, 1, 0, 0));
            EXPECT_EQ(clock().now(), utc(2027, 1, 1, 0, 0));
        }
        // Destroying the inner scope brings back the outer clock, not the system one, so nested
        // scopes have to end in reverse order.
        EXPECT_EQ(&clock(), &outer.manual());
    }
    EXPECT_EQ(&clock(), system);
    // Two separate readings cannot match exactly, so a few seconds' difference is accepted.
    const qint64 skew = std::abs(clock().now().msecsTo(QDateTime::currentDateTimeUtc()));
    EXPECT_LT(skew, 5000);
    EXPECT_EQ(clock().now().timeSpec(), Qt::UTC);
}

TEST(SystemClock, TimerRunsOnTheEventLoopAndCancelsOnDestruction) {
    SystemClock c;
    bool fired = false, cancelled = false;
    std::unique_ptr<TimerToken> self;
    auto token = c.schedule(5ms, [&] { fired = true; });
    auto dropped = c.schedule(5ms, [&] { cancelled = true; });
    self = c.schedule(5ms, [&] { self.reset(); });
    // Dropped before the event loop has had a chance to run, so its callback must never set the
    // flag.
    dropped.reset();
    EXPECT_FALSE(fired); // never synchronously
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired && !self; }, 2000));
    // One more pass over the event loop gives a timer that wrongly survived its token the chance
    // to show itself.
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelled);
}

// Records when the frame holding it is freed.
struct FrameFreedMark {
    QStringList *log;
    QString name;
    // Runs when the coroutine's locals are destroyed, whether the body finished or an exception
    // unwound it, so the log shows the end of both kinds.
    ~FrameFreedMark() { log->append(name + QStringLiteral(" freed")); }
};

QCoro::Task<> waitInnerDelay(std::chrono::milliseconds after, QStringList *log) {
    FrameFreedMark mark{log, QStringLiteral("inner")};
    co_await delay(after);
    log->append(QStringLiteral("inner ran on"));
}

// A fire-and-forget chain, as a widget starts one: nobody keeps its task.
QCoro::Task<> waitOuterChain(QStringList *log) {
    FrameFreedMark mark{log, QStringLiteral("outer")};
    // Stands for a caller's ordinary error handling. Cancellation must pass it by, so the expected
    // log lacks "taken for a failure".
    try {
        co_await waitInnerDelay(1min, log);
    } catch (const std::exception &) {
        log->append(QStringLiteral("taken for a failure"));
    }
    log->append(QStringLiteral("outer ran on"));
}

TEST(Delay, ClockDestroyedFirstFreesTheWaitingChainWithoutRunningIt) {
    // Outlives the clock's block because the frames write to it while the clock is being
    // destroyed.
    QStringList log;
    {
        ScopedClock clock(utc(2026, 3, 2, 8, 0));
        waitOuterChain(&log);
        clock.advance(30s);
        EXPECT_TRUE(log.isEmpty());
    }
    // Inner first: it unwinds, then hands the cancellation to the outer frame.
    EXPECT_EQ(log, (QStringList{"inner freed", "outer freed"}));
}

// An answer given only when told, as a held server call's: dropped
// unanswered, it resumes its waiter cancelled.
struct HeldAnswer {
    // Shared by the awaiter, which stores its handle here and reads the cancelled flag, and the
    // Resumer, which wakes it.
    std::shared_ptr<detail::ResumeState> state = std::make_shared<detail::ResumeState>();
    // Null until something waits. Calling resume() on it gives the answer; resetting it without
    // that drops the answer.
    std::unique_ptr<detail::Resumer> resumer;
};

struct HeldAnswerAwaiter {
    HeldAnswer *held;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // The handle goes in first, so the state is complete before a Resumer exists that could
        // use it.
        held->state->handle = handle;
        held->resumer = std::make_unique<detail::Resumer>(held->state);
    }
    int await_resume() const {
        // Throwing on resumption makes the waiting coroutine unwind instead of carrying on with a
        // made-up answer. The 7 is never compared; the waiter logs only that a value came.
        if (held->state->cancelled)
            throw Cancelled{};
        return 7;
    }
};

QCoro::Task<int> heldAnswerOf(HeldAnswer *held) {
    HeldAnswerAwaiter awaiter{held};
    co_return co_await awaiter;
}

QCoro::Task<> waitWithinDeadline(HeldAnswer *held, QStringList *log) {
    FrameFreedMark mark{log, QStringLiteral("waiter")};
    auto raced = withinDeadline(heldAnswerOf(held), 1s);
    // An empty optional means that the second ran out first. A cancelled wait throws here instead,
    // so neither line is logged and only the mark's entry appears.
    const std::optional<int> answer = co_await std::move(raced);
    log->append(answer ? QStringLiteral("answered") : QStringLiteral("timed out"));
}

TEST(WithinDeadline, ClockDestroyedWhileWaitingFreesTheWaitWithoutRunningOn) {
    QStringList log;
    // Declared outside the clock's block so that the answer's source is still alive when the clock
    // goes, leaving the clock as the only cause of cancellation.
    HeldAnswer held;
    {
        ScopedClock clock(utc(2026, 3, 2, 8, 0));
        waitWithinDeadline(&held, &log); // nobody keeps the task
        clock.advance(500ms);
        EXPECT_TRUE(log.isEmpty());
    }
    EXPECT_EQ(log, QStringList{QStringLiteral("waiter freed")});
    // The task that lost the race goes when its own source does.
    held.resumer.reset();
    // Ending the losing task later must not reach the waiter again, whose frame is already gone.
    EXPECT_EQ(log, QStringList{QStringLiteral("waiter freed")});
}

TEST(WithinDeadline, ATaskWhoseSourceGoesEndsTheWaitAtOnceAndReleasesTheTimer) {
    ScopedClock clock(utc(2026, 3, 2, 8, 0));
    QStringList log;
    HeldAnswer answered;
    waitWithinDeadline(&answered, &log);
    // Resumes the waiter synchronously, through to its end, so the log can be checked on the next
    // line.
    answered.resumer->resume();
    EXPECT_EQ(log, (QStringList{"answered", "waiter freed"}));

    log.clear();
    HeldAnswer dropped;
    waitWithinDeadline(&dropped, &log);
    // The one timer is the new wait's deadline, which shows that the answered wait above has
    // already released its own.
    EXPECT_EQ(clock->pendingTimers(), 1);
    dropped.resumer.reset();
    EXPECT_EQ(log, QStringList{QStringLiteral("waiter freed")});
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(SystemClock, DelayAndTimerRunOnTheRealClock) {
    QElapsedTimer wall;
    wall.start();
    QCoro::waitFor(delay(20ms));
    // One millisecond below the delay, leaving room for rounding between the two time sources.
    EXPECT_GE(wall.elapsed(), 19);

    int ticks = 0;
    Timer timer;
    timer.start(5ms, [&] {
        if (++ticks == 3)
            timer.stop();
    });
    // The 2000 ms are an upper limit; the wait ends as soon as the timer has stopped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer.isActive(); }, 2000));
    EXPECT_EQ(ticks, 3);
}

TEST(RomeDate, FallbackRuleAgreesWithTheZoneDatabaseHourByHour) {
    if (!romeTimeZone().isValid())
        GTEST_SKIP() << "no zone data on this system";
    int checked = 0;
    // Samples at half past each hour over four years, one of them a leap year: 1461 days of 24
    // hours make 35064 checks. The count below guards against a loop that ends early.
    for (QDateTime t = utc(2025, 1, 1, 0, 30); t < utc(2029, 1, 1, 0, 0); t = t.addSecs(3600)) {
        ASSERT_EQ(detail::romeDateByEuRule(t), t.toTimeZone(romeTimeZone()).date())
            << t.toString(Qt::ISODate).toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 35000);
}

struct RomeDateCase {
    const char *name;
    QDateTime instant;
    QDate expected;
};
// The row's name in test names and failures, not a dump of its bytes.
void PrintTo(const RomeDateCase &row, std::ostream *os) {
    *os << row.name;
}

class RomeToday : public ::testing::TestWithParam<RomeDateCase> {};

TEST_P(RomeToday, GivesTheDateInRome) {
    const auto &row = GetParam();
    ScopedClock clock(row.instant);
    EXPECT_EQ(clock->today(), row.expected) << row.name;
    // Checks the rule directly as well, so it is covered whichever way today() finds the date on
    // this machine.
    EXPECT_EQ(detail::romeDateByEuRule(row.instant), row.expected) << row.name;
}

// Midnight in Rome is 23:00 UTC in winter and 22:00 UTC in summer, and the rows sit on either side
// of it. The day clocks go forward therefore lasts 23 hours, from 23:00 on 28 March to 22:00 on
// the 29th, and the autumn one 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, RomeToday,
    ::testing::Values(
        RomeDateCase{"winter before midnight", utc(2026, 1, 15, 22, 59, 59), QDate(2026, 1, 15)},
        RomeDateCase{"winter midnight", utc(2026, 1, 15, 23, 0), QDate(2026, 1, 16)},
        RomeDateCase{"winter utc midnight", utc(2026, 1, 16, 0, 0), QDate(2026, 1, 16)},
        RomeDateCase{"summer before midnight", utc(2026, 7, 15, 21, 59, 59), QDate(2026, 7, 15)},
        RomeDateCase{"summer midnight", utc(2026, 7, 15, 22, 0), QDate(2026, 7, 16)},
        RomeDateCase{"year end", utc(2026, 12, 31, 23, 0), QDate(2027, 1, 1)},
        // Clocks go forward on 29 March 2026 at 01:00 UTC.
        RomeDateCase{"spring day starts", utc(2026, 3, 28, 23, 0), QDate(2026, 3, 29)},
        RomeDateCase{"spring eve", utc(2026, 3, 28, 22, 59, 59), QDate(2026, 3, 28)},
        RomeDateCase{"spring day ends", utc(2026, 3, 29, 21, 59, 59), QDate(2026, 3, 29)},
        RomeDateCase{"after spring day", utc(2026, 3, 29, 22, 0), QDate(2026, 3, 30)},
        // Clocks go back on 25 October 2026 at 01:00 UTC.
        RomeDateCase{"autumn day starts", utc(2026, 10, 24, 22, 0), QDate(2026, 10, 25)},
        RomeDateCase{"autumn eve", utc(2026, 10, 24, 21, 59, 59), QDate(2026, 10, 24)},
        RomeDateCase{"autumn day ends", utc(2026, 10, 25, 22, 59, 59), QDate(2026, 10, 25)},
        RomeDateCase{"after autumn day", utc(2026, 10, 25, 23, 0), QDate(2026, 10, 26)}),
    [](const auto &info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, so "winter midnight"
        // becomes "winter_midnight". Row names must stay distinct after this replacement.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
} // namespace orv::core
