#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace orv::core {

// A scheduled callback; destroying the token cancels it (also from inside the
// callback itself).
class TimerToken {
public:
    virtual ~TimerToken();
};

// The one source of time: the wall clock and one-shot timers.
class Clock {
public:
    virtual ~Clock();

    // Current time in UTC, millisecond precision.
    virtual QDateTime now() const = 0;
    // The calendar date in Europe/Rome at now().
    QDate today() const;
    // Runs fn once, `after` from now, on the event loop.
    virtual std::unique_ptr<TimerToken> schedule(std::chrono::milliseconds after,
                                                 std::function<void()> fn) = 0;
};

QTimeZone romeTimeZone();
// The date in Europe/Rome of a UTC instant.
QDate romeDate(const QDateTime &instant);

namespace detail {
// The same by the EU daylight-saving rule, used where the system has no zone data.
QDate romeDateByEuRule(const QDateTime &instant);
} // namespace detail

// The process-wide clock (a SystemClock unless a test installed another one).
Clock &clock();
// Installs c as the process-wide clock; nullptr restores the system clock.
void setClock(Clock *c);

// Real time; timers are QTimers on the current thread's event loop.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    std::unique_ptr<TimerToken> schedule(std::chrono::milliseconds after,
                                         std::function<void()> fn) override;
};

// Virtual time for tests. Timers run only when advance() passes their due time.
// setNow() moves the wall clock alone (like changing the system date): timers
// keep their remaining time, as QTimer does.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start);
    ~ManualClock() override;

    QDateTime now() const override;
    std::unique_ptr<TimerToken> schedule(std::chrono::milliseconds after,
                                         std::function<void()> fn) override;

    void setNow(QDateTime t);
    // Moves time forward, running the callbacks that fall due in due order
    // (ties in scheduling order), with now() at each one's due time.
    void advance(std::chrono::milliseconds by);
    int pendingTimers() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Installs a ManualClock for the lifetime of the object (a test), then puts the
// previous clock back.
class ScopedClock {
public:
    explicit ScopedClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

    ManualClock &manual() { return m_clock; }
    ManualClock *operator->() { return &m_clock; }
    ManualClock &operator*() { return m_clock; }

    void advance(std::chrono::milliseconds by) { m_clock.advance(by); }
    void setNow(QDateTime t) { m_clock.setNow(std::move(t)); }
    QDateTime now() const { return m_clock.now(); }

private:
    ManualClock m_clock;
    Clock *m_previous;
};

} // namespace orv::core
