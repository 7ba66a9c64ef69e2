/*
 * Checks a wait that ends with the first user record or after fifteen seconds, whichever comes
 * first. Events come from a hand-fed stream and time from a test clock, and each ending must leave
 * the stream without listeners.
 */
#include "time_utenti/attesa_identita.h"

#include "platform/core/clock.h"
#include "tests/support/test_support.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace orv;
using namespace std::chrono_literals;

namespace {

UsersRecord record() {
    return UsersRecord(db::DocumentReference(QStringLiteral("users/u1")),
                       QVariantMap{{QStringLiteral("email"), QStringLiteral("a@example.com")}});
}

// Starts the wait and tells when it has returned.
struct Attesa {
    // Must stay declared before the task: the coroutine starts during construction and may set
    // this to true at once, and a later initialiser would put it back to false.
    bool finita = false;
    QCoro::Task<void> task;
    Attesa(std::optional<UsersRecord> r, core::Stream<std::optional<UsersRecord>> s)
        : task(avvia(std::move(r), std::move(s))) {}
    QCoro::Task<void> avvia(std::optional<UsersRecord> r,
                            core::Stream<std::optional<UsersRecord>> s) {
        co_await attesaIdentita(std::move(r), std::move(s));
        finita = true;
    }
};

TEST(AttesaIdentita, RecordGiaPresenteTornaSubito) {
    core::ScopedClock clock;
    core::Subject<std::optional<UsersRecord>> utenti;
    Attesa a(record(), utenti.stream());
    // No settling is needed here, because a record already present ends the wait without
    // suspending.
    EXPECT_TRUE(a.finita);
    EXPECT_EQ(utenti.listenerCount(), 0);
}

TEST(AttesaIdentita, SaltaGliEventiSenzaRecord) {
    core::ScopedClock clock;
    core::Subject<std::optional<UsersRecord>> utenti;
    Attesa a(std::nullopt, utenti.stream());
    utenti.add(std::nullopt);
    test::settle();
    EXPECT_FALSE(a.finita);
    utenti.add(record());
    test::settle();
    EXPECT_TRUE(a.finita);
    EXPECT_EQ(utenti.listenerCount(), 0);
}

TEST(AttesaIdentita, DopoQuindiciSecondiVaAvanti) {
    core::ScopedClock clock;
    core::Subject<std::optional<UsersRecord>> utenti;
    Attesa a(std::nullopt, utenti.stream());
    clock.advance(14999ms);
    test::settle();
    // 14999 ms is one short of the limit, so the next millisecond decides.
    EXPECT_FALSE(a.finita);
    clock.advance(1ms);
    test::settle();
    EXPECT_TRUE(a.finita);
    EXPECT_EQ(utenti.listenerCount(), 0);
}

} // namespace
