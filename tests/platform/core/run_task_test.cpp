/*
 * Checks that orv::test::run waits for a suspended task, then returns its value or rethrows its
 * exception. The helper tasks first wait on a 1 ms timer, so their outcome comes after a
 * suspension.
 */
#include "tests/support/run_task.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Without a default constructor, so run must carry the result without default-constructing one.
struct NoDefault {
    explicit NoDefault(int v)
        : value(v) {}
    int value;
};

QCoro::Task<NoDefault> later(int v) {
    QTimer timer;
    timer.start(1);
    co_await timer;
    co_return NoDefault(v);
}

QCoro::Task<int> failsLater() {
    QTimer timer;
    timer.start(1);
    co_await timer;
    throw std::runtime_error("rotto");
}

QCoro::Task<void> voidFailsLater() {
    QTimer timer;
    timer.start(1);
    co_await timer;
    throw std::runtime_error("rotto");
}

} // namespace

TEST(RunTask, GivesTheValueAndThrowsTheTasksExceptionInsteadOfWaitingForever) {
    EXPECT_EQ(orv::test::run(later(7)).value, 7);
    EXPECT_THROW(orv::test::run(failsLater()), std::runtime_error);
    EXPECT_THROW(orv::test::run(voidFailsLater()), std::runtime_error);
}
