/*
 * Turns the account and token events of the sign-in service into three streams: the signed-in
 * user, that account's live users record, and its ID token. The user stream keeps its waiting
 * state per listener, while the other two are shared and replayed, with a new stream when the
 * service changes. A record read survives failures by reopening its listener after growing delays,
 * and a token answer is discarded when a newer event has overtaken it. currentUser() and
 * currentUserRecord() are set before the listeners are called.
 */
#include "auth/firebase_user_provider.h"

#include "auth/firebase_auth_manager.h"
#include "backend/lettura_record_utente.h"
#include "platform/core/clock.h"
#include "platform/core/stream_ops.h"

#include <QDebug>

#include <algorithm>
#include <chrono>

namespace orv {

namespace {

using MaybeRecord = std::optional<UsersRecord>;
using MaybeToken = std::optional<QString>;

// One account's record read: the listener, and the retry after a failure.
struct RecordRead {
    core::Subscription listener;
    std::unique_ptr<core::TimerToken> retry;
    int delaySeconds = 1;
};

// The callbacks hold the read weakly: the read owns the listener and the timer they belong to, so
// strong references would form a cycle. Once the read is gone, a late call finds nothing to
// restart.
void listenToRecord(const std::weak_ptr<RecordRead> &weak, const db::DocumentReference &reference,
                    const core::Observer<MaybeRecord> &o) {
    const std::shared_ptr<RecordRead> read = weak.lock();
    if (!read)
        return;
    // The listener replaced may be the one whose failure led here: dropped after.
    core::Subscription old = std::move(read->listener);
    read->listener = UsersRecord::getDocument(reference).subscribe(
        [weak, o](const UsersRecord &record) {
            if (const auto r = weak.lock()) {
                // A delivered record ends the series of failures, so the next failure waits 1 s
                // again.
                r->delaySeconds = 1;
                r->retry.reset();
            }
            o.next(record);
        },
        [weak, reference, o](const core::StreamError &e) {
            const std::shared_ptr<RecordRead> r = weak.lock();
            // A missing record is still awaited by the same listener: a new
            // account's is being written.
            const QString riga =
                QStringLiteral("authenticatedUserStream: doc utente non leggibile/parsabile: ") +
                e.message;
            if (e.code == QLatin1String("not-found")) {
                qWarning().noquote() << riga;
                return;
            }
            // A held timer means that a retry is already planned. The timer callback empties this
            // slot before reopening, so that the next failure can plan another.
            if (!r || r->retry)
                return;
            qWarning().noquote() << riga +
                                        QStringLiteral(" (riprovo tra %1 s)").arg(r->delaySeconds);
            impostaLetturaRecordUtenteFallita(true);
            // Refused listeners deliver nothing more: a new one is opened,
            // after 1 s doubling up to 30 s.
            r->retry =
                core::clock().schedule(std::chrono::seconds(r->delaySeconds), [weak, reference, o] {
                    // Both clocks keep a running callback alive.
                    if (const auto rr = weak.lock())
                        rr->retry.reset();
                    listenToRecord(weak, reference, o);
                });
            // Doubled after the timer was set with the old value: the waits are 1, 2, 4, 8, 16 and
            // then 30 s, since 32 is cut to the limit.
            r->delaySeconds = std::min(r->delaySeconds * 2, 30);
        });
}

core::Stream<MaybeRecord> userRecordOf(const QString &uid) {
    // Signed out: one absent value takes the place of the previous account's record.
    if (uid.isEmpty())
        return core::Stream<MaybeRecord>::just(std::nullopt);
    const db::DocumentReference reference = UsersRecord::collection().doc(uid);
    return core::Stream<MaybeRecord>::create([reference](core::Observer<MaybeRecord> o) {
        auto read = std::make_shared<RecordRead>();
        listenToRecord(read, reference, o);
        // The strong reference that outlives this call sits in the teardown, so the read lives as
        // long as the subscription and its timer and listener end together.
        return core::Subscription([read] {
            read->retry.reset();
            read->listener.reset();
        });
    });
}

struct TokenReads {
    std::uint64_t generation = 0;
};

// Reads the token and delivers it unless a newer change came meanwhile.
QCoro::Task<void> deliverToken(std::shared_ptr<auth::AuthService> service,
                               core::Observer<MaybeToken> o, std::shared_ptr<TokenReads> reads,
                               std::uint64_t generation) {
    const core::Result<QString> token = co_await service->idToken(false);
    // If a token change raises the counter from 1 to 2 while request 1 is running, the answer to 1
    // is dropped. A slow reply therefore cannot replace a newer token or follow a sign-out.
    if (reads->generation != generation || o.closed())
        co_return;
    if (!token.ok()) {
        qWarning().noquote() << QStringLiteral("jwtTokenStream: ") + token.error().code;
        o.next(std::nullopt);
        co_return;
    }
    o.next(token.value());
}

// One shared stream per sign-in service: a service put in place of another (a
// test's next one) gets a stream of its own, so a listener still held on the
// old one can never replay the previous account to the new one's listeners.
template <typename T> class SharedPerService {
public:
    template <typename Make> const core::Stream<T> &get(Make make) {
        const std::shared_ptr<auth::AuthService> service = authService();
        // The flag is needed because an expired weak pointer also locks to null. When the stream
        // was built for a service since destroyed and none is set now, both pointers compare equal
        // as null, and only the flag, false against true, forces a new stream.
        if (!m_stream || m_builtFor.lock() != service || m_builtForNone != !service) {
            m_stream = make();
            m_builtFor = service;
            m_builtForNone = !service;
        }
        return *m_stream;
    }

private:
    std::optional<core::Stream<T>> m_stream;
    std::weak_ptr<auth::AuthService> m_builtFor;
    bool m_builtForNone = false;
};

} // namespace

core::Stream<BaseAuthUserPtr> orvantoFirebaseUserStream() {
    return core::Stream<BaseAuthUserPtr>::create(
        [](core::Observer<BaseAuthUserPtr> o) -> core::Subscription {
            const std::shared_ptr<auth::AuthService> service = authService();
            if (!service)
                return {};
            struct State {
                std::unique_ptr<core::TimerToken> waiting;
                // What this listener was last given: another listener may
                // already have cleared the shared current user.
                bool gaveLoggedIn = false;
            };
            auto state = std::make_shared<State>();
            std::weak_ptr<State> weak = state;
            auto pass = [o, weak](const auth::MaybeUser &user) {
                BaseAuthUserPtr value = OrvantoFirebaseUser::fromFirebaseUser(user);
                setCurrentUser(value);
                if (auto s = weak.lock())
                    s->gaveLoggedIn = value && value->loggedIn();
                o.next(value);
            };
            auto upstream = std::make_shared<core::Subscription>(
                service->authStateChanges().subscribe([weak, pass](const auth::MaybeUser &user) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    // A newer event cancels the waiting one: no account at 0 ms and an account at
                    // 300 ms deliver only the account.
                    s->waiting.reset();
                    // An event without account waits only if nobody was signed in. A real sign-out
                    // passes at once, and gaveLoggedIn recognises it for a second listener after
                    // the first has already set currentUser() to signed out.
                    if (!user && !loggedIn() && !s->gaveLoggedIn) {
                        s->waiting = core::clock().schedule(kSignedOutDelay, [weak, pass, user] {
                            if (weak.lock())
                                pass(user);
                        });
                        return;
                    }
                    pass(user);
                }));
            return core::Subscription([state, upstream] {
                state->waiting.reset();
                upstream->reset();
            });
        });
}

const core::Stream<MaybeRecord> &authenticatedUserStream() {
    static SharedPerService<MaybeRecord> shared;
    return shared.get([] {
        return core::shareReplay(
            core::Stream<MaybeRecord>::create([](core::Observer<MaybeRecord> o) {
                const std::shared_ptr<auth::AuthService> service = authService();
                if (!service)
                    return core::Subscription();
                const core::Stream<QString> uids =
                    core::map(service->authStateChanges(), [](const auth::MaybeUser &user) {
                        return user ? user->uid : QString();
                    });
                // switchMap leaves the previous account's read when the next uid arrives, which
                // closes its listener and cancels its retry, so an old account's record cannot
                // come in late.
                return core::switchMap(uids, &userRecordOf)
                    .subscribe([o](const MaybeRecord &record) {
                        setCurrentUserRecord(record);
                        // Also reached with the absent record of a sign-out, so one account's read
                        // failure is not carried over to the next.
                        impostaLetturaRecordUtenteFallita(false);
                        o.next(record);
                    });
            }));
    });
}

const core::Stream<MaybeToken> &jwtTokenStream() {
    static SharedPerService<MaybeToken> shared;
    return shared.get([] {
        return core::shareReplay(core::Stream<MaybeToken>::create([](core::Observer<MaybeToken> o) {
            const std::shared_ptr<auth::AuthService> service = authService();
            if (!service)
                return core::Subscription();
            auto reads = std::make_shared<TokenReads>();
            std::weak_ptr<auth::AuthService> weakService = service;
            return service->idTokenChanges().subscribe(
                [o, reads, weakService](const auth::MaybeUser &user) {
                    // Raised for sign-outs too, which makes requests still running out of date.
                    const std::uint64_t generation = ++reads->generation;
                    auto current = weakService.lock();
                    if (!user || !current) {
                        o.next(std::nullopt);
                        return;
                    }
                    // Not awaited: the coroutine owns copies of its arguments and finishes on its
                    // own.
                    deliverToken(current, o, reads, generation);
                });
        }));
    });
}

} // namespace orv
