#pragma once

#include "platform/core/cancelled.h"
#include "platform/core/clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace orv::core {

namespace detail {

template <typename T> struct DeadlineRace {
    std::optional<T> result;
    bool settled = false;
    bool cancelled = false;
    std::coroutine_handle<> waiter;

    void settle() {
        if (settled)
            return;
        settled = true;
        if (waiter)
            std::exchange(waiter, {}).resume();
    }
    // The clock or the task's source went away: the waiter unwinds.
    void cancel() {
        if (!settled)
            cancelled = true;
        settle();
    }
};

// Held by the deadline's timer callback alone: a clock that drops the timer
// unfired (it was destroyed) cancels the race instead of stranding it.
template <typename T> struct DeadlineTimerHold {
    std::shared_ptr<DeadlineRace<T>> race;
    ~DeadlineTimerHold() { race->cancel(); }
};

template <typename T>
QCoro::Task<void> settleWith(QCoro::Task<T> task, std::shared_ptr<DeadlineRace<T>> race) {
    std::optional<T> value;
    try {
        value.emplace(co_await std::move(task));
    } catch (const Cancelled &) {
        // Its source went away: it will never answer.
    }
    if (!value) {
        race->cancel();
    } else if (!race->settled) {
        race->result = std::move(value);
        race->settle();
    }
}

// Waits for the race to settle; a frame destroyed while waiting is forgotten.
template <typename T> struct DeadlineRaceAwaiter {
    std::shared_ptr<DeadlineRace<T>> race;

    ~DeadlineRaceAwaiter() {
        if (race)
            race->waiter = {};
    }
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
    void await_resume() const {
        if (race->cancelled)
            throw Cancelled{};
    }
};

} // namespace detail

// The task's result, or nothing when `timeLeft` passes first on the platform
// clock. A task that loses runs on by itself; its result is dropped. When the
// clock or the task's source goes away first, the wait ends with Cancelled.
template <typename T>
QCoro::Task<std::optional<T>> withinDeadline(QCoro::Task<T> task,
                                             std::chrono::milliseconds timeLeft) {
    auto race = std::make_shared<detail::DeadlineRace<T>>();
    std::unique_ptr<TimerToken> timer;
    if (timeLeft.count() <= 0) {
        race->settled = true;
    } else {
        auto hold = std::make_shared<detail::DeadlineTimerHold<T>>(race);
        timer = clock().schedule(timeLeft, [hold] { hold->race->settle(); });
    }
    detail::settleWith(std::move(task), race);
    detail::DeadlineRaceAwaiter<T> awaiter{race};
    co_await awaiter;
    co_return std::move(race->result);
}

} // namespace orv::core
