#include "platform/core/delay.h"

#include "platform/core/cancelled.h"

#include <coroutine>
#include <memory>

namespace orv::core {

namespace detail {

// Suspends the awaiting coroutine until clock() reaches the due time. The timer
// lives in the coroutine frame, so destroying a suspended coroutine cancels it;
// a clock destroyed first resumes it with Cancelled thrown.
struct DelayAwaiter {
    explicit DelayAwaiter(std::chrono::milliseconds after)
        : after(after) {}
    DelayAwaiter(DelayAwaiter &&) = default;
    ~DelayAwaiter() {
        // The frame is going away: the timer must not resume it.
        if (state)
            state->handle = {};
    }

    std::chrono::milliseconds after;
    std::shared_ptr<ResumeState> state = std::make_shared<ResumeState>();
    std::unique_ptr<TimerToken> token;

    bool await_ready() const noexcept { return after.count() <= 0; }
    void await_suspend(std::coroutine_handle<> handle) {
        state->handle = handle;
        auto resumer = std::make_shared<Resumer>(state);
        token = clock().schedule(after, [resumer] { resumer->resume(); });
    }
    void await_resume() const {
        if (state && state->cancelled)
            throw Cancelled{};
    }
};

} // namespace detail

QCoro::Task<> delay(std::chrono::milliseconds after) {
    // A named awaiter: g++ 12 mishandles aggregate temporaries inside co_await.
    detail::DelayAwaiter awaiter(after);
    co_await std::move(awaiter);
}

Timer::Timer(QObject *parent)
    : QObject(parent) {}

Timer::~Timer() = default;

void Timer::start(std::chrono::milliseconds interval, std::function<void()> callback) {
    m_interval = interval;
    m_callback = std::move(callback);
    arm();
}

void Timer::stop() {
    m_token.reset();
}

void Timer::arm() {
    // A repeating zero interval would spin the manual clock forever.
    const auto interval =
        (!m_singleShot && m_interval.count() <= 0) ? std::chrono::milliseconds(1) : m_interval;
    m_token = clock().schedule(interval, [this] { fire(); });
}

void Timer::fire() {
    if (m_singleShot)
        m_token.reset();
    else
        arm();
    // Copy: the callback may destroy this timer or start it with another callback.
    auto callback = m_callback;
    if (callback)
        callback();
}

} // namespace orv::core
