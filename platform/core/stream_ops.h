#pragma once

#include "platform/core/cancelled.h"
#include "platform/core/clock.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// Combinators of Stream. Each one keeps per-subscription state, forwards
// upstream errors to onError without ending the stream, and cancels everything
// it subscribed to when its own subscription is cancelled.
namespace orv::core {

// Each value transformed by f.
template <typename T, typename F, typename U = std::decay_t<std::invoke_result_t<F &, const T &>>>
Stream<U> map(const Stream<T> &source, F f) {
    return Stream<U>::create([source, f = std::move(f)](Observer<U> o) {
        return source.subscribe([o, f](const T &v) { o.next(f(v)); },
                                [o](const StreamError &e) { o.error(e); });
    });
}

// For each value, the stream f(value); the previous inner stream is cancelled
// when a new value arrives.
template <typename T, typename F, typename S = std::decay_t<std::invoke_result_t<F &, const T &>>,
          typename U = typename S::value_type>
Stream<U> switchMap(const Stream<T> &source, F f) {
    return Stream<U>::create([source, f = std::move(f)](Observer<U> o) {
        struct State {
            Subscription inner;
            bool cancelled = false;
            std::uint64_t generation = 0;
        };
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weak = state;
        auto outer = std::make_shared<Subscription>(source.subscribe(
            [o, f, weak](const T &v) {
                auto s = weak.lock();
                if (!s || s->cancelled)
                    return;
                const std::uint64_t generation = ++s->generation;
                s->inner.reset();
                Subscription next = f(v).subscribe([o](const U &u) { o.next(u); },
                                                   [o](const StreamError &e) { o.error(e); });
                // Cancelled, or replaced by a newer value, while subscribing.
                if (s->cancelled || s->generation != generation)
                    return;
                s->inner = std::move(next);
            },
            [o](const StreamError &e) { o.error(e); }));
        return Subscription([state, outer] {
            state->cancelled = true;
            outer->reset();
            state->inner.reset();
        });
    });
}

// The value first, then the source's values.
template <typename T> Stream<T> startWith(const Stream<T> &source, T first) {
    return Stream<T>::create([source, first = std::move(first)](Observer<T> o) -> Subscription {
        o.next(first);
        if (o.closed())
            return {};
        return source.subscribe([o](const T &v) { o.next(v); },
                                [o](const StreamError &e) { o.error(e); });
    });
}

// Drops a value equal to the one delivered just before it.
template <typename T, typename Eq = std::equal_to<T>>
Stream<T> distinct(const Stream<T> &source, Eq equal = {}) {
    return Stream<T>::create([source, equal = std::move(equal)](Observer<T> o) {
        auto last = std::make_shared<std::optional<T>>();
        return source.subscribe(
            [o, last, equal](const T &v) {
                if (*last && equal(**last, v))
                    return;
                *last = v;
                o.next(v);
            },
            [o](const StreamError &e) { o.error(e); });
    });
}

// One upstream subscription shared by all listeners while there is at least
// one; a late listener gets the last value at once. When the last listener
// leaves, upstream is cancelled and the remembered value dropped (it would be
// stale for the next listener, who gets a fresh subscription).
template <typename T> Stream<T> shareReplay(const Stream<T> &source) {
    struct State {
        Stream<T> source;
        detail::HubState<T> hub;
        Subscription upstream;
        std::uint64_t connection = 0;
    };
    auto state = std::make_shared<State>();
    state->source = source;
    state->hub.replay = true;
    return Stream<T>::create([state](Observer<T> o) -> Subscription {
        if (state->hub.value) {
            const T current = *state->hub.value;
            o.next(current);
            if (o.closed())
                return {};
        }
        const std::uint64_t id = state->hub.nextId++;
        state->hub.observers.emplace_back(id, o);
        std::weak_ptr<State> weak = state;
        // Listeners keep the shared state alive, the shared stream object need not.
        Subscription mine([s = state, id] {
            s->hub.remove(id);
            if (s->hub.observers.empty()) {
                ++s->connection;
                s->hub.value.reset();
                s->upstream.reset();
            }
        });
        if (state->hub.observers.size() == 1 && !state->upstream.active()) {
            const std::uint64_t connection = ++state->connection;
            Subscription up = state->source.subscribe(
                [weak](const T &v) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    s->hub.value = v;
                    const std::uint64_t version = ++s->hub.version;
                    const T current = v;
                    for (const auto &obs : s->hub.snapshot()) {
                        // A newer value, delivered from inside a listener,
                        // already reached everyone.
                        if (s->hub.version != version)
                            break;
                        obs.next(current);
                    }
                },
                [weak](const StreamError &e) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    for (const auto &obs : s->hub.snapshot())
                        obs.error(e);
                });
            // Everyone left while upstream was delivering its first values.
            if (state->connection == connection)
                state->upstream = std::move(up);
        }
        return mine;
    });
}

// The latest value of every source, each time one of them delivers, once all
// have delivered. An empty list gives one empty vector.
template <typename T> Stream<std::vector<T>> combineLatest(std::vector<Stream<T>> sources) {
    using V = std::vector<T>;
    return Stream<V>::create([sources = std::move(sources)](Observer<V> o) -> Subscription {
        if (sources.empty()) {
            o.next(V{});
            return {};
        }
        struct State {
            std::vector<std::optional<T>> latest;
            std::size_t missing = 0;
            std::vector<Subscription> subs;
        };
        auto state = std::make_shared<State>();
        state->latest.resize(sources.size());
        state->missing = sources.size();
        std::weak_ptr<State> weak = state;
        for (std::size_t i = 0; i < sources.size() && !o.closed(); ++i) {
            state->subs.push_back(sources[i].subscribe(
                [o, weak, i](const T &v) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    if (!s->latest[i])
                        --s->missing;
                    s->latest[i] = v;
                    if (s->missing > 0)
                        return;
                    V out;
                    out.reserve(s->latest.size());
                    for (const auto &x : s->latest)
                        out.push_back(*x);
                    o.next(out);
                },
                [o](const StreamError &e) { o.error(e); }));
        }
        return Subscription([state] {
            auto subs = std::move(state->subs);
            subs.clear();
        });
    });
}

namespace detail {

template <typename... Ts, std::size_t... I>
Stream<std::tuple<Ts...>> combineTuple(std::tuple<Stream<Ts>...> sources,
                                       std::index_sequence<I...>) {
    using V = std::tuple<Ts...>;
    return Stream<V>::create([sources = std::move(sources)](Observer<V> o) -> Subscription {
        struct State {
            std::tuple<std::optional<Ts>...> latest;
            std::vector<Subscription> subs;
        };
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weak = state;
        auto emit = [o, weak] {
            auto s = weak.lock();
            if (!s || !(std::get<I>(s->latest).has_value() && ...))
                return;
            o.next(V(*std::get<I>(s->latest)...));
        };
        auto subscribeOne = [&](auto index) {
            constexpr std::size_t K = decltype(index)::value;
            using X = std::tuple_element_t<K, V>;
            if (o.closed())
                return;
            state->subs.push_back(std::get<K>(sources).subscribe(
                [weak, emit](const X &v) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    std::get<K>(s->latest) = v;
                    emit();
                },
                [o](const StreamError &e) { o.error(e); }));
        };
        (subscribeOne(std::integral_constant<std::size_t, I>{}), ...);
        return Subscription([state] {
            auto subs = std::move(state->subs);
            subs.clear();
        });
    });
}

} // namespace detail

template <typename A, typename B>
Stream<std::tuple<A, B>> combineLatest(const Stream<A> &a, const Stream<B> &b) {
    return detail::combineTuple<A, B>(std::make_tuple(a, b), std::index_sequence_for<A, B>{});
}

template <typename A, typename B, typename C>
Stream<std::tuple<A, B, C>> combineLatest(const Stream<A> &a, const Stream<B> &b,
                                          const Stream<C> &c) {
    return detail::combineTuple<A, B, C>(std::make_tuple(a, b, c),
                                         std::index_sequence_for<A, B, C>{});
}

// A value is delivered once the source stayed quiet for `quiet` after it (on
// clock()); a newer value replaces a pending one. Errors pass at once.
template <typename T> Stream<T> debounce(const Stream<T> &source, std::chrono::milliseconds quiet) {
    return Stream<T>::create([source, quiet](Observer<T> o) {
        struct State {
            std::optional<T> pending;
            std::unique_ptr<TimerToken> timer;
        };
        auto state = std::make_shared<State>();
        std::weak_ptr<State> weak = state;
        auto up = std::make_shared<Subscription>(source.subscribe(
            [o, weak, quiet](const T &v) {
                auto s = weak.lock();
                if (!s)
                    return;
                s->pending = v;
                s->timer = clock().schedule(quiet, [o, weak] {
                    auto s2 = weak.lock();
                    if (!s2 || !s2->pending)
                        return;
                    T value = std::move(*s2->pending);
                    s2->pending.reset();
                    s2->timer.reset();
                    o.next(value);
                });
            },
            [o](const StreamError &e) { o.error(e); }));
        return Subscription([state, up] {
            up->reset();
            state->timer.reset();
            state->pending.reset();
        });
    });
}

namespace detail {

template <typename T> struct FirstWithinAwaiter {
    FirstWithinAwaiter(Stream<T> s, std::chrono::milliseconds t)
        : source(std::move(s))
        , timeout(t) {}
    FirstWithinAwaiter(FirstWithinAwaiter &&) = default;

    Stream<T> source;
    std::chrono::milliseconds timeout;
    // Declared before the subscription and the timer, which are released
    // first when the frame goes and must find the wait already over.
    std::coroutine_handle<> handle;
    bool done = false;
    bool cancelled = false;
    std::optional<T> result;
    Subscription sub;
    std::unique_ptr<TimerToken> timer;

    ~FirstWithinAwaiter() {
        done = true;
        handle = nullptr;
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> h) {
        sub = source.subscribe([this](const T &v) { finish(v); },
                               [this](const StreamError &) { finish(std::nullopt); });
        if (done) { // answered while subscribing
            sub.reset();
            return false;
        }
        handle = h;
        // The clock may drop the timer unfired (it was destroyed): the wait
        // then ends cancelled rather than never.
        struct Dropped {
            explicit Dropped(FirstWithinAwaiter *a)
                : awaiter(a) {}
            Dropped(const Dropped &) = delete;
            Dropped &operator=(const Dropped &) = delete;
            FirstWithinAwaiter *awaiter;
            bool fired = false;
            ~Dropped() {
                if (!fired)
                    awaiter->dropped();
            }
        };
        auto guard = std::make_shared<Dropped>(this);
        timer = clock().schedule(timeout, [guard] {
            guard->fired = true;
            guard->awaiter->finish(std::nullopt);
        });
        return true;
    }

    std::optional<T> await_resume() {
        if (cancelled)
            throw Cancelled{};
        return std::move(result);
    }

    void finish(std::optional<T> value) {
        if (done)
            return;
        done = true;
        result = std::move(value);
        if (!handle)
            return; // still inside await_suspend
        sub.reset();
        timer.reset();
        // Nothing of this awaiter may be touched after resuming.
        std::exchange(handle, nullptr).resume();
    }

    void dropped() {
        if (done)
            return;
        done = true;
        cancelled = true;
        sub.reset();
        // The timer is being released by its clock: it goes with the frame.
        if (handle)
            std::exchange(handle, nullptr).resume();
    }
};

} // namespace detail

// The first value of the source within the timeout (on clock()); nullopt on
// timeout or on an error.
template <typename T>
QCoro::Task<std::optional<T>> firstWithin(Stream<T> source, std::chrono::milliseconds timeout) {
    // A named awaiter: g++ 12 mishandles aggregate temporaries inside co_await.
    detail::FirstWithinAwaiter<T> awaiter(std::move(source), timeout);
    co_return co_await std::move(awaiter);
}

} // namespace orv::core
