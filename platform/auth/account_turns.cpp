/*
 * Lets coroutines that share a key run one at a time. await_ready claims a free key by inserting
 * an empty queue, otherwise await_suspend queues the handle; the end of a Turn frees the key or
 * schedules the next waiter. m_queues has no lock, so calls must not overlap between threads.
 */
#include "platform/auth/account_turns.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace orv::auth {

// Turns hold this pointer weakly, so one that outlives the object releases nothing.
AccountTurns::AccountTurns()
    : m_self(std::make_shared<AccountTurns *>(this)) {}

AccountTurns::~AccountTurns() = default;

bool AccountTurns::Awaiter::await_ready() {
    if (m_turns.m_queues.contains(m_key))
        return false;
    m_turns.m_queues.insert(m_key, {});
    return true;
}

void AccountTurns::Awaiter::await_suspend(std::coroutine_handle<> handle) {
    m_turns.m_queues[m_key].push_back(handle);
}

void AccountTurns::release(const QString &key) {
    auto it = m_queues.find(key);
    if (it == m_queues.end())
        return;
    if (it->empty()) {
        m_queues.erase(it);
        return;
    }
    // The turn passes on at once; the waiter resumes from the event loop, not
    // inside the coroutine that is just finishing.
    const std::coroutine_handle<> next = it->front();
    // The key stays even if its queue is now empty; newcomers therefore still wait behind the
    // coroutine about to resume.
    it->pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

AccountTurns::Turn::Turn(Turn &&other) noexcept
    : m_owner(std::move(other.m_owner))
    , m_key(std::move(other.m_key)) {
    other.m_owner.reset();
}

AccountTurns::Turn &AccountTurns::Turn::operator=(Turn &&other) noexcept {
    if (this != &other) {
        release();
        m_owner = std::move(other.m_owner);
        m_key = std::move(other.m_key);
        other.m_owner.reset();
    }
    return *this;
}

AccountTurns::Turn::~Turn() {
    release();
}

void AccountTurns::Turn::release() {
    if (auto owner = m_owner.lock())
        (*owner)->release(m_key);
    m_owner.reset();
}

} // namespace orv::auth
