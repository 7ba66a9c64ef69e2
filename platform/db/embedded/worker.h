#pragma once

// The thread that runs the embedded backend's SQLite work: one job at a time,
// in the order given, on a connection no other thread touches meanwhile.

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orv::db::embedded {

// The thread runs as a batch thread (Linux SCHED_BATCH): its full share of
// the CPU, but a job handed over does not take the CPU from the thread that
// handed it over. Woken on the caller's CPU it would otherwise hold it for a
// whole time slice (milliseconds) while the caller's frame waits.
class Worker {
public:
    // onJobDone runs on the worker thread after each job, and when a job
    // says it has reached its stage; when it throws (memory short) it is run
    // again shortly. Throws std::system_error when the thread cannot start.
    explicit Worker(std::function<void()> onJobDone);
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;
    // Runs every job given so far, then stops.
    ~Worker();

    // The job's number; jobs finish in the order of their numbers.
    quint64 post(std::function<void()> job);
    bool isDone(quint64 job) const;
    // Whether the job finished before the deadline.
    bool waitUntilDone(quint64 job, std::chrono::steady_clock::time_point deadline) const;

    // Called by the running job: what it has done so far may be taken by the
    // caller (a commit's changes, written but not yet durable) while the job
    // goes on.
    void markStaged();
    // Whether the job reached its stage (or finished).
    bool isStaged(quint64 job) const;
    enum class Reached { Nothing, Stage, Done };
    Reached waitUntilStagedOrDone(quint64 job,
                                  std::chrono::steady_clock::time_point deadline) const;

    // Tests: the next `count` workers find that their thread cannot start.
    static void failThreadStarts(int count);
    // Tests: the `nth` job run from now (on any worker) fails for memory
    // before it starts, with nothing said to its caller, as a job does whose
    // memory is gone while it says why. 0: off.
    static void failJobForMemory(int nth);

private:
    void loop();
    void tell();

    // The counters change under the mutex; a look at them needs no lock.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    mutable std::condition_variable m_finished;
    std::deque<std::function<void()>> m_queue;
    std::atomic<quint64> m_posted{0};
    std::atomic<quint64> m_done{0};
    std::atomic<quint64> m_staged{0};
    std::atomic<bool> m_stopping{false};
    std::function<void()> m_onJobDone;
    std::thread m_thread;
};

// How long the worker takes per write from the start of a commit's job to its
// stage, from the commits so far (recent ones count most, each write alike, so
// a large batch outweighs single writes). A caller waits for a commit only
// when its stage is due well within the wait: a wait that cannot end with it
// only holds the caller's thread.
class StagePace {
public:
    // On the worker thread, at a commit's stage.
    void note(qint64 writes, std::chrono::nanoseconds toStage);
    // On any thread. Before any commit, at 50,000 writes a second.
    std::chrono::nanoseconds expected(qint64 writes) const;
    // Whether a wait should be spent on a commit of that many writes: its
    // stage is expected within half of it (the rest is for the wake-ups of
    // both threads and, when no listener takes the stage, the durable commit).
    bool dueWithin(qint64 writes, std::chrono::nanoseconds wait) const {
        return expected(writes) <= wait / 2;
    }

private:
    std::atomic<qint64> m_perWriteNanos{20'000};
    // The worker's decaying sums.
    double m_nanos = 0;
    double m_writes = 0;
};

} // namespace orv::db::embedded
