#include "platform/db/embedded/worker.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace orv::db::embedded {

namespace {

std::atomic<int> g_failStarts{0};
std::atomic<int> g_failJobAt{0};

// Takes one from the count when it is above zero; whether it did.
bool takeOne(std::atomic<int> &count) {
    int left = count.load();
    while (left > 0 && !count.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

template <typename F> std::thread launch(F &&run) {
    if (takeOne(g_failStarts))
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::forward<F>(run));
}

} // namespace

void Worker::failThreadStarts(int count) {
    g_failStarts = count;
}

void Worker::failJobForMemory(int nth) {
    g_failJobAt = nth;
}

Worker::Worker(std::function<void()> onJobDone)
    : m_onJobDone(std::move(onJobDone))
    , m_thread(launch([this] { loop(); })) {}

Worker::~Worker() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

quint64 Worker::post(std::function<void()> job) {
    quint64 number;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        number = ++m_posted;
    }
    m_wake.notify_one();
    return number;
}

bool Worker::isDone(quint64 job) const {
    return m_done.load(std::memory_order_acquire) >= job;
}

bool Worker::waitUntilDone(quint64 job, std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(m_mutex);
    return m_finished.wait_until(lock, deadline, [&] { return m_done >= job; });
}

void Worker::markStaged() {
    {
        const std::lock_guard lock(m_mutex);
        m_staged = m_done + 1; // jobs run one at a time, in order
    }
    m_finished.notify_all();
    tell();
}

void Worker::tell() {
    if (!m_onJobDone)
        return;
    // Telling allocates (an event posted to the caller's thread). Short of
    // memory it is tried again shortly: neither the end of the program nor a
    // caller left waiting.
    for (int pause = 1;; pause = std::min(pause * 2, 50)) {
        try {
            m_onJobDone();
            return;
        } catch (...) {
        }
        if (m_stopping)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
}

bool Worker::isStaged(quint64 job) const {
    return m_staged.load(std::memory_order_acquire) >= job || isDone(job);
}

Worker::Reached
Worker::waitUntilStagedOrDone(quint64 job, std::chrono::steady_clock::time_point deadline) const {
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait_until(lock, deadline, [&] { return m_staged >= job || m_done >= job; });
    }
    if (isDone(job))
        return Reached::Done;
    return isStaged(job) ? Reached::Stage : Reached::Nothing;
}

void Worker::loop() {
#ifdef __linux__
    const sched_param none{};
    if (const int rc = pthread_setschedparam(pthread_self(), SCHED_BATCH, &none); rc != 0)
        qWarning("Database: thread del database senza SCHED_BATCH (%d)", rc);
#endif
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and everything given has run
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A job answers its caller itself, failures included; what still
        // escapes it (memory short while it said why) is noted without
        // allocating anything more, and the caller gets the job as failed.
        try {
            if (g_failJobAt.load(std::memory_order_relaxed) > 0 && g_failJobAt.fetch_sub(1) == 1)
                throw std::bad_alloc();
            job();
        } catch (...) {
            std::fputs("Database: il lavoro del thread del database si è interrotto\n", stderr);
        }
        job = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            ++m_done;
        }
        m_finished.notify_all();
        tell();
    }
}

void StagePace::note(qint64 writes, std::chrono::nanoseconds toStage) {
    if (writes <= 0)
        return;
    // Each commit halves the weight of those before it.
    m_nanos = m_nanos / 2 + double(toStage.count());
    m_writes = m_writes / 2 + double(writes);
    m_perWriteNanos.store(qint64(m_nanos / m_writes), std::memory_order_relaxed);
}

std::chrono::nanoseconds StagePace::expected(qint64 writes) const {
    return std::chrono::nanoseconds(writes * m_perWriteNanos.load(std::memory_order_relaxed));
}

} // namespace orv::db::embedded
