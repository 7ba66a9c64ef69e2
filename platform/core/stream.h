#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orv::core {

// An error event of a stream, by code name ("permission-denied", ...).
struct StreamError {
    QString code;
    QString message;

    bool operator==(const StreamError &) const = default;
};

// The handle of one listener. Destroying it or calling reset() stops the
// listening; both are safe from inside the listener's own callbacks.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription &operator=(Subscription &&other) noexcept {
        if (this != &other) {
            reset();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (!m_cancel)
            return;
        auto cancel = std::exchange(m_cancel, nullptr);
        cancel();
    }
    bool active() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

namespace detail {

inline void warnUnhandled(const StreamError &error) {
    qWarning("Stream error without a handler: %s: %s", qPrintable(error.code),
             qPrintable(error.message));
}

// One listener's callbacks. Closing stops delivery; the callbacks are released
// once no delivery is running (a callback may close its own listener).
template <typename T> struct ObserverState {
    std::function<void(const T &)> onValue;
    std::function<void(const StreamError &)> onError;
    bool open = true;
    int delivering = 0;

    void close() {
        open = false;
        if (delivering == 0)
            release();
    }
    void release() {
        onValue = nullptr;
        onError = nullptr;
    }
};

} // namespace detail

// The sending side of one subscription, handed to a stream's source.
template <typename T> class Observer {
public:
    Observer() = default;
    explicit Observer(std::shared_ptr<detail::ObserverState<T>> state)
        : m_state(std::move(state)) {}

    void next(const T &value) const {
        auto state = m_state; // the listener may drop itself while running
        if (!state || !state->open || !state->onValue)
            return;
        ++state->delivering;
        auto guard = releaseGuard(state);
        state->onValue(value);
    }
    void error(const StreamError &err) const {
        auto state = m_state;
        if (!state || !state->open)
            return;
        if (!state->onError) {
            detail::warnUnhandled(err);
            return;
        }
        ++state->delivering;
        auto guard = releaseGuard(state);
        state->onError(err);
    }
    bool closed() const { return !m_state || !m_state->open; }

private:
    struct Guard {
        detail::ObserverState<T> *state;
        ~Guard() {
            if (--state->delivering == 0 && !state->open)
                state->release();
        }
    };
    static Guard releaseGuard(const std::shared_ptr<detail::ObserverState<T>> &state) {
        return Guard{state.get()};
    }

    std::shared_ptr<detail::ObserverState<T>> m_state;
};

// A cold stream: every subscribe runs the source anew for that listener.
template <typename T> class Stream {
public:
    using value_type = T;
    using Source = std::function<Subscription(Observer<T>)>;

    // A stream that never delivers anything.
    Stream() = default;

    static Stream create(Source source) {
        Stream s;
        s.m_source = std::make_shared<const Source>(std::move(source));
        return s;
    }
    static Stream just(T value) {
        return create([value = std::move(value)](Observer<T> o) {
            o.next(value);
            return Subscription();
        });
    }
    static Stream never() { return Stream(); }
    static Stream fail(StreamError error) {
        return create([error = std::move(error)](Observer<T> o) {
            o.error(error);
            return Subscription();
        });
    }

    // Values may arrive before subscribe() returns. An error without onError is
    // printed to the console.
    Subscription subscribe(std::function<void(const T &)> onValue,
                           std::function<void(const StreamError &)> onError = {}) const {
        auto state = std::make_shared<detail::ObserverState<T>>();
        state->onValue = std::move(onValue);
        state->onError = std::move(onError);
        if (!m_source)
            return Subscription([state] { state->close(); });
        auto source = m_source; // the stream object may go away during delivery
        auto upstream = std::make_shared<Subscription>((*source)(Observer<T>(state)));
        return Subscription([state, upstream] {
            state->close();
            upstream->reset();
        });
    }

private:
    std::shared_ptr<const Source> m_source;
};

namespace detail {

template <typename T> struct HubState {
    std::vector<std::pair<std::uint64_t, Observer<T>>> observers;
    std::uint64_t nextId = 0;
    std::optional<T> value;
    std::uint64_t version = 0; // bumped by every new value
    bool replay = false;

    // A snapshot: listeners added during delivery do not get this event, and
    // removed ones are skipped by their closed state.
    std::vector<Observer<T>> snapshot() const {
        std::vector<Observer<T>> out;
        out.reserve(observers.size());
        for (const auto &entry : observers)
            out.push_back(entry.second);
        return out;
    }
    void remove(std::uint64_t id) {
        observers.erase(std::remove_if(observers.begin(), observers.end(),
                                       [id](const auto &e) { return e.first == id; }),
                        observers.end());
    }
};

template <typename T> Stream<T> hubStream(std::weak_ptr<HubState<T>> weak) {
    return Stream<T>::create([weak](Observer<T> o) -> Subscription {
        auto state = weak.lock();
        if (!state)
            return {};
        if (state->replay && state->value) {
            const T current = *state->value;
            o.next(current);
            if (o.closed())
                return {};
        }
        const std::uint64_t id = state->nextId++;
        state->observers.emplace_back(id, o);
        return Subscription([weak, id] {
            if (auto s = weak.lock())
                s->remove(id);
        });
    });
}

} // namespace detail

// A hot source: add() delivers to the current listeners only. Destroying the
// subject (also from a listener) stops deliveries.
template <typename T> class Subject {
public:
    Subject()
        : m_state(std::make_shared<detail::HubState<T>>()) {}
    Subject(const Subject &) = delete;
    Subject &operator=(const Subject &) = delete;

    void add(const T &value) {
        auto state = m_state;
        for (const auto &o : state->snapshot())
            o.next(value);
    }
    void addError(const StreamError &error) {
        auto state = m_state;
        for (const auto &o : state->snapshot())
            o.error(error);
    }
    Stream<T> stream() const { return detail::hubStream<T>(m_state); }
    int listenerCount() const { return static_cast<int>(m_state->observers.size()); }

protected:
    std::shared_ptr<detail::HubState<T>> m_state;
};

// A subject that remembers its last value and gives it at once to each new
// listener.
template <typename T> class BehaviorSubject {
public:
    BehaviorSubject()
        : m_state(std::make_shared<detail::HubState<T>>()) {
        m_state->replay = true;
    }
    explicit BehaviorSubject(T initial)
        : BehaviorSubject() {
        m_state->value = std::move(initial);
    }
    BehaviorSubject(const BehaviorSubject &) = delete;
    BehaviorSubject &operator=(const BehaviorSubject &) = delete;

    // A listener that adds a newer value while this one is delivered has
    // already given the newer value to everyone, so the older one stops there.
    void add(const T &value) {
        auto state = m_state;
        state->value = value;
        const std::uint64_t version = ++state->version;
        const T current = value;
        for (const auto &o : state->snapshot()) {
            if (state->version != version)
                break;
            o.next(current);
        }
    }
    void addError(const StreamError &error) {
        auto state = m_state;
        for (const auto &o : state->snapshot())
            o.error(error);
    }
    Stream<T> stream() const { return detail::hubStream<T>(m_state); }
    bool hasValue() const { return m_state->value.has_value(); }
    // The current value; only valid when hasValue().
    const T &value() const { return *m_state->value; }
    int listenerCount() const { return static_cast<int>(m_state->observers.size()); }

private:
    std::shared_ptr<detail::HubState<T>> m_state;
};

} // namespace orv::core
