#pragma once

#include <QVariant>

#include <coroutine>
#include <memory>
#include <optional>

namespace orv::ui {

namespace detail {
struct PendingState {
    bool done = false;
    QVariant result;
    std::coroutine_handle<> waiter;
};
} // namespace detail

// The result of an overlay (sheet, dialog, picker) that one coroutine awaits.
// The overlay finishes it exactly once, with a value or, when it goes away
// without one, with an invalid QVariant. The awaiting coroutine is resumed
// from the event loop, never from inside the overlay's own destructor, so it
// can safely look at its page again.
class PendingResult {
public:
    PendingResult()
        : m_state(std::make_shared<detail::PendingState>()) {}

    void finish(QVariant result = {});
    bool isFinished() const { return m_state->done; }

    struct Awaiter {
        std::shared_ptr<detail::PendingState> state;
        std::coroutine_handle<> handle;

        Awaiter(std::shared_ptr<detail::PendingState> s)
            : state(std::move(s)) {}
        Awaiter(const Awaiter &) = delete;
        Awaiter &operator=(const Awaiter &) = delete;
        // A coroutine destroyed while suspended here must not be resumed.
        ~Awaiter() {
            if (state && handle && state->waiter == handle)
                state->waiter = {};
        }
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept {
            handle = h;
            state->waiter = h;
        }
        QVariant await_resume() const { return state->result; }
    };

    Awaiter operator co_await() const { return Awaiter(m_state); }

private:
    std::shared_ptr<detail::PendingState> m_state;
};

} // namespace orv::ui
