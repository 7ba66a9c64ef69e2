#include "platform/core/clock.h"
#include "platform/core/delay.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace orv::core {
namespace {

TEST(ManualClock, TenMinuteDelayCompletesInVirtualTime) {
    ScopedClock clock;
    const QDateTime start = clock.now();
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        co_await delay(10min);
        done = true;
    }();
    clock.advance(9min + 59s);
    EXPECT_FALSE(done);
    clock.advance(1s);
    EXPECT_TRUE(done);
    EXPECT_EQ(clock.now(), start.addSecs(600));
}

} // namespace
} // namespace orv::core
