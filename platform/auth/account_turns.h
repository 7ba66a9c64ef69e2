#pragma once

#include <QHash>
#include <QString>

#include <coroutine>
#include <deque>
#include <memory>

namespace orv::auth {

// One operation at a time per account: sign-in attempts on the same account
// run one after the other, so that each sees the failures counted before it.
class AccountTurns {
public:
    // Held while it lives; the next waiter on the same account starts after.
    class Turn {
    public:
        Turn() = default;
        Turn(std::weak_ptr<AccountTurns *> owner, QString key)
            : m_owner(std::move(owner))
            , m_key(std::move(key)) {}
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        ~Turn();

    private:
        void release();
        std::weak_ptr<AccountTurns *> m_owner;
        QString m_key;
    };

    class Awaiter {
    public:
        Awaiter(AccountTurns &turns, QString key)
            : m_turns(turns)
            , m_key(std::move(key)) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        Turn await_resume() { return Turn(m_turns.m_self, m_key); }

    private:
        AccountTurns &m_turns;
        QString m_key;
    };

    AccountTurns();
    ~AccountTurns();
    AccountTurns(const AccountTurns &) = delete;
    AccountTurns &operator=(const AccountTurns &) = delete;

    // co_await turns.take(uid) gives the Turn once every earlier one is done.
    Awaiter take(const QString &key) { return Awaiter(*this, key); }

private:
    void release(const QString &key);

    // Waiters by key; a key is present while someone holds its turn.
    QHash<QString, std::deque<std::coroutine_handle<>>> m_queues;
    std::shared_ptr<AccountTurns *> m_self;
};

} // namespace orv::auth
