// The worker thread beside the UI thread: it runs as a batch thread, so a job
// handed over does not take the caller's CPU, and a commit is waited for only
// when its stage is due within the caller's wait.

#include "platform/db/embedded/worker.h"

#include <QList>

#include <gtest/gtest.h>

#include <sched.h>

#include <utility>
#include <vector>

namespace orv::db::test {
namespace {

using namespace std::chrono_literals;
using embedded::StagePace;
using embedded::Worker;

// Woken on the caller's CPU, a normal thread would take it for a whole time
// slice while the caller's frame waits.
TEST(DbWorker, RunsAsABatchThreadAndLeavesTheCallersPolicyAlone) {
    const int callerBefore = sched_getscheduler(0);
    Worker worker({});
    int policy = -1;
    const quint64 job = worker.post([&] { policy = sched_getscheduler(0); });
    ASSERT_TRUE(worker.waitUntilDone(job, std::chrono::steady_clock::now() + 10s));
    EXPECT_EQ(policy, SCHED_BATCH);
    EXPECT_EQ(sched_getscheduler(0), callerBefore);
}

struct PaceCase {
    const char *name;
    std::vector<std::pair<qint64, std::chrono::microseconds>> commits; // writes, time to stage
    qint64 writes;
    std::chrono::microseconds expected;
    bool waitedFor; // by a caller that waits 6 ms
};

TEST(DbWorker, StagePaceFollowsRecentCommitsWeighedByTheirWrites) {
    using Commits = std::vector<std::pair<qint64, std::chrono::microseconds>>;
    const Commits import{{500, 30ms}};
    Commits singlesAfterImport = import;
    for (int i = 0; i < 20; ++i)
        singlesAfterImport.push_back({1, 300us});
    const QList<PaceCase> cases{
        {"a single write before any commit", {}, 1, 20us, true},
        {"an import batch before any commit", {}, 500, 10ms, false},
        {"a batch of 150 before any commit", {}, 150, 3ms, true},
        {"a commit without writes", {{0, 5ms}}, 1, 20us, true},
        {"an import batch after one", import, 500, 30ms, false},
        {"a single write after an import batch", import, 1, 60us, true},
        {"an import batch on a fast disk", {{500, 5ms}}, 500, 5ms, false},
        // 15.3 ms over 251 writes: the slow single write hardly counts.
        {"an import batch after an import and a slow single write",
         {{500, 30ms}, {1, 300us}},
         500,
         30478us,
         false},
        // The import's weight halves with each commit.
        {"a batch of 30 after twenty single writes of 0.3 ms", singlesAfterImport, 30, 9ms, false},
        {"a batch of 5 after twenty single writes of 0.3 ms", singlesAfterImport, 5, 1500us, true},
    };
    for (const PaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        StagePace pace;
        for (const auto &[writes, took] : c.commits)
            pace.note(writes, took);
        const double expected = double(std::chrono::nanoseconds(c.expected).count());
        EXPECT_NEAR(double(pace.expected(c.writes).count()), expected, expected / 100);
        EXPECT_EQ(pace.dueWithin(c.writes, 6ms), c.waitedFor);
    }
}

} // namespace
} // namespace orv::db::test
