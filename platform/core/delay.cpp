#include "platform/core/delay.h"

namespace orv::core {

QCoro::Task<> delay(std::chrono::milliseconds after) {
    // A named awaiter: g++ 12 mishandles aggregate temporaries inside co_await.
    detail::DelayAwaiter awaiter{after, nullptr};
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
