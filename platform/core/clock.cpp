#include "platform/core/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <vector>

namespace orv::core {

TimerToken::~TimerToken() = default;
Clock::~Clock() = default;

namespace {

// Europe/Rome by the EU rule (CET, CEST from the last Sunday of March to the
// last Sunday of October, switching at 01:00 UTC), for systems without tzdata.
QDateTime lastSundayUtc(int year, int month) {
    QDate d(year, month, QDate(year, month, 1).daysInMonth());
    while (d.dayOfWeek() != Qt::Sunday)
        d = d.addDays(-1);
    return QDateTime(d, QTime(1, 0), Qt::UTC);
}

} // namespace

QDate detail::romeDateByEuRule(const QDateTime &instant) {
    const QDateTime utc = instant.toUTC();
    const int year = utc.date().year();
    const bool summer = utc >= lastSundayUtc(year, 3) && utc < lastSundayUtc(year, 10);
    return utc.addSecs(summer ? 7200 : 3600).date();
}

QTimeZone romeTimeZone() {
    static const QTimeZone zone(QByteArrayLiteral("Europe/Rome"));
    return zone;
}

QDate romeDate(const QDateTime &instant) {
    const QTimeZone zone = romeTimeZone();
    if (!zone.isValid())
        return detail::romeDateByEuRule(instant);
    return instant.toTimeZone(zone).date();
}

QDate Clock::today() const {
    return romeDate(now());
}

// --- process-wide clock ---

namespace {
SystemClock &systemClock() {
    static SystemClock instance;
    return instance;
}
Clock *g_clock = nullptr;
} // namespace

Clock &clock() {
    return g_clock ? *g_clock : systemClock();
}

void setClock(Clock *c) {
    g_clock = c;
}

// --- SystemClock ---

namespace {

// The application owns the timers it runs: one still pending when it ends is
// deleted with it, and what waits on it is released (cancelled) instead of
// left suspended for ever.
QObject *timerOwner() {
    QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread() ? app : nullptr;
}

class QtTimerToken : public TimerToken {
public:
    QtTimerToken(std::chrono::milliseconds after, std::function<void()> fn)
        : m_timer(new QTimer(timerOwner())) {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        auto firing = m_firing;
        // Held by the connection alone: deleting the timer drops the callback.
        auto callback = std::make_shared<std::function<void()>>(std::move(fn));
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [firing, callback] {
            *firing = true;
            // Copy: the token (and its timer) may be destroyed by the callback.
            auto keep = callback;
            (*keep)();
            *firing = false;
        });
        m_timer->start(std::max<qint64>(0, after.count()));
    }

    ~QtTimerToken() override {
        if (!m_timer) // deleted with the application
            return;
        m_timer->stop();
        // Deleting a timer from inside its own timeout slot is unsafe.
        if (*m_firing)
            m_timer->deleteLater();
        else
            delete m_timer;
    }

private:
    QPointer<QTimer> m_timer;
    std::shared_ptr<bool> m_firing = std::make_shared<bool>(false);
};

} // namespace

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<TimerToken> SystemClock::schedule(std::chrono::milliseconds after,
                                                  std::function<void()> fn) {
    return std::make_unique<QtTimerToken>(after, std::move(fn));
}

// --- ManualClock ---

struct ManualClock::State {
    QDateTime now;
    qint64 elapsed = 0; // virtual monotonic time, ms
    std::uint64_t nextId = 0;
    // (due, id) -> callback; id keeps scheduling order among equal due times.
    std::map<std::pair<qint64, std::uint64_t>, std::function<void()>> timers;
    std::map<std::uint64_t, qint64> dueById;
};

namespace {

class ManualTimerToken : public TimerToken {
public:
    ManualTimerToken(std::weak_ptr<ManualClock::State> state, std::uint64_t id)
        : m_state(std::move(state))
        , m_id(id) {}
    ~ManualTimerToken() override {
        auto state = m_state.lock();
        if (!state)
            return;
        auto it = state->dueById.find(m_id);
        if (it == state->dueById.end())
            return;
        state->timers.erase({it->second, m_id});
        state->dueById.erase(it);
    }

private:
    std::weak_ptr<ManualClock::State> m_state;
    std::uint64_t m_id;
};

} // namespace

ManualClock::ManualClock(QDateTime start)
    : m_state(std::make_shared<State>()) {
    m_state->now = start.toUTC();
}

ManualClock::~ManualClock() {
    // Dropping a pending callback may resume what waits on it as cancelled,
    // and that unwinding cancels or schedules other timers: each is dropped
    // outside the maps, until none is left.
    auto state = m_state;
    for (int round = 0; round < 64 && !state->timers.empty(); ++round) {
        auto timers = std::move(state->timers);
        state->timers.clear();
        state->dueById.clear();
        while (!timers.empty()) {
            std::function<void()> fn = std::move(timers.begin()->second);
            timers.erase(timers.begin());
            fn = nullptr;
        }
    }
}

QDateTime ManualClock::now() const {
    return m_state->now;
}

std::unique_ptr<TimerToken> ManualClock::schedule(std::chrono::milliseconds after,
                                                  std::function<void()> fn) {
    const qint64 due = m_state->elapsed + std::max<qint64>(0, after.count());
    const std::uint64_t id = m_state->nextId++;
    m_state->timers.emplace(std::make_pair(due, id), std::move(fn));
    m_state->dueById.emplace(id, due);
    return std::make_unique<ManualTimerToken>(m_state, id);
}

void ManualClock::setNow(QDateTime t) {
    m_state->now = t.toUTC();
}

void ManualClock::advance(std::chrono::milliseconds by) {
    auto state = m_state; // callbacks may destroy this clock
    const qint64 target = state->elapsed + std::max<qint64>(0, by.count());
    while (!state->timers.empty()) {
        auto it = state->timers.begin();
        const qint64 due = it->first.first;
        if (due > target)
            break;
        std::function<void()> fn = std::move(it->second);
        state->dueById.erase(it->first.second);
        state->timers.erase(it);
        if (due > state->elapsed) {
            state->now = state->now.addMSecs(due - state->elapsed);
            state->elapsed = due;
        }
        if (fn)
            fn();
    }
    if (target > state->elapsed) {
        state->now = state->now.addMSecs(target - state->elapsed);
        state->elapsed = target;
    }
}

int ManualClock::pendingTimers() const {
    return static_cast<int>(m_state->timers.size());
}

// --- ScopedClock ---

ScopedClock::ScopedClock(QDateTime start)
    : m_clock(std::move(start))
    , m_previous(g_clock) {
    setClock(&m_clock);
}

ScopedClock::~ScopedClock() {
    setClock(m_previous);
}

} // namespace orv::core
