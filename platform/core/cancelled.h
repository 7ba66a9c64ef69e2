#pragma once

// moc reads this header through Q_OBJECT headers and fails on <coroutine>
// unless <version> comes first.
#include <version>

#include <coroutine>
#include <memory>
#include <utility>

namespace orv::core {

// Thrown out of a co_await whose source went away without answering (a clock
// destroyed while a wait on it was pending): the waiting coroutines unwind,
// their frames are freed, and none of their code after the await runs. Not a
// std::exception, so handlers that show a failure do not take it for one.
struct Cancelled {};

namespace detail {

// One suspended coroutine, shared by its awaiter and the source that is to
// resume it. The awaiter clears the handle when its frame is destroyed.
struct ResumeState {
    std::coroutine_handle<> handle;
    bool cancelled = false;
};

// The source's side: resume() answers; dropping it unanswered resumes the
// coroutine cancelled, so a source that dies does not strand the frames.
class Resumer {
public:
    explicit Resumer(std::shared_ptr<ResumeState> state)
        : m_state(std::move(state)) {}
    Resumer(const Resumer &) = delete;
    Resumer &operator=(const Resumer &) = delete;
    ~Resumer() {
        if (auto handle = std::exchange(m_state->handle, {})) {
            m_state->cancelled = true;
            handle.resume();
        }
    }

    void resume() {
        if (auto handle = std::exchange(m_state->handle, {}))
            handle.resume();
    }

private:
    std::shared_ptr<ResumeState> m_state;
};

} // namespace detail

} // namespace orv::core
