/*
 * Checks what the streams built on the embedded accounts deliver, and when: the signed-in user,
 * the users record, the token, and a widget that rebuilds on the record. The manual clock makes
 * the one-second hold on a signed-out start exact to the millisecond, and settle() lets database
 * changes arrive. The tests compare what listeners received with the process-wide current user and
 * record, which must already be up to date when a listener runs.
 */
#include "session_fixture.h"

#include "auth/auth_user_stream_widget.h"

#include <QLabel>

namespace orv::test {
namespace {

using namespace std::chrono_literals;

const QString kAnna = QStringLiteral("anna@example.com");

// What a listener of the signed-in-user stream saw, with loggedIn() at that time.
struct Seen {
    bool loggedIn;
    QString uid;
    // True when currentUser() was already the very object delivered, so a listener may rely on the
    // global while it runs.
    bool currentUserMatches;
};

class UserStreamsTest : public SessionTest {
protected:
    void listen() {
        m_subscription = orvantoFirebaseUserStream().subscribe([this](const BaseAuthUserPtr &u) {
            m_seen.push_back({u->loggedIn(), u->uid().value_or(QString()), currentUser() == u});
        });
    }
    void TearDown() override {
        // The callback writes to m_seen through this, so it is cut off before the base takes the
        // accounts away.
        m_subscription.reset();
        SessionTest::TearDown();
    }

    core::Subscription m_subscription;
    std::vector<Seen> m_seen;
};

TEST_F(UserStreamsTest, SignedOutStartPassesAfterOneSecond) {
    listen();
    // The hold ends at exactly 1000 ms: nothing after 999, one event after one more. Until then
    // currentUser() stays empty as well.
    m_clock.advance(999ms);
    EXPECT_TRUE(m_seen.empty());
    EXPECT_FALSE(currentUser());
    m_clock.advance(1ms);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_FALSE(m_seen[0].loggedIn);
    EXPECT_TRUE(m_seen[0].currentUserMatches);
    EXPECT_FALSE(loggedIn());
}

TEST_F(UserStreamsTest, RestoredAccountWithinOneSecondHidesTheSignedOutStart) {
    const QString uid = createAccount(kAnna);
    listen();
    m_clock.advance(400ms);
    ASSERT_TRUE(
        run(m_auth->signInWithEmailAndPassword(kAnna, QString::fromLatin1(kPassword))).ok());
    // Runs well past the moment the held signed-out state was due. A single event shows that it
    // was dropped and not merely delayed.
    m_clock.advance(2s);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_TRUE(m_seen[0].loggedIn);
    EXPECT_EQ(m_seen[0].uid, uid);
    EXPECT_TRUE(m_seen[0].currentUserMatches);
}

TEST_F(UserStreamsTest, SignOutPassesAtOnceAndAnotherSignedOutStateWaitsAgain) {
    createAccount(kAnna);
    ASSERT_TRUE(
        run(m_auth->signInWithEmailAndPassword(kAnna, QString::fromLatin1(kPassword))).ok());
    listen();
    // The clock has not moved since listen(), so a signed-in state is delivered on subscribing,
    // without the hold.
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_TRUE(loggedIn());

    run(authManager().signOut());
    // Again without moving the clock: a sign-out that follows a signed-in state is not held back.
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_FALSE(m_seen[1].loggedIn);
    EXPECT_FALSE(loggedIn());

    // A second listener starts from the signed-out state: nobody is logged in,
    // so it waits its second.
    std::vector<bool> second;
    core::Subscription other = orvantoFirebaseUserStream().subscribe(
        [&](const BaseAuthUserPtr &u) { second.push_back(u->loggedIn()); });
    m_clock.advance(999ms);
    EXPECT_TRUE(second.empty());
    m_clock.advance(1ms);
    EXPECT_EQ(second, std::vector<bool>{false});
}

TEST_F(UserStreamsTest, SignOutReachesEveryListenerAtOnce) {
    createAccount(kAnna);
    ASSERT_TRUE(
        run(m_auth->signInWithEmailAndPassword(kAnna, QString::fromLatin1(kPassword))).ok());
    // The root and the shared components each listen; the first to hear the
    // sign-out clears the current user before the second hears it.
    listen();
    std::vector<bool> second;
    core::Subscription other = orvantoFirebaseUserStream().subscribe(
        [&](const BaseAuthUserPtr &u) { second.push_back(u->loggedIn()); });
    // Both listeners must have seen the signed-in state first, since only a sign-out coming after
    // it passes at once.
    ASSERT_EQ(second, std::vector<bool>{true});

    run(authManager().signOut());
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_FALSE(m_seen[1].loggedIn);
    // Whether to hold back must be decided for each listener from what it saw itself. Judged by
    // the global user, already cleared by the first listener, this one would wait a second.
    EXPECT_EQ(second, (std::vector<bool>{true, false}));
}

TEST_F(UserStreamsTest, AuthenticatedUserStreamFollowsTheUsersDocument) {
    const QString uid = createAccount(kAnna);
    std::vector<std::optional<QString>> names;
    bool storedBeforeDelivery = true;
    ConsoleCapture console;
    core::Subscription first =
        authenticatedUserStream().subscribe([&](const std::optional<UsersRecord> &record) {
            // Gathers over all deliveries, so one record delivered before it was stored makes the
            // final check fail.
            storedBeforeDelivery =
                storedBeforeDelivery && currentUserRecord().has_value() == record.has_value();
            names.push_back(record ? std::optional<QString>(record->displayName()) : std::nullopt);
        });
    int secondEvents = 0;
    core::Subscription second =
        authenticatedUserStream().subscribe([&](const auto &) { ++secondEvents; });
    // Nobody is signed in, and that is itself an event: one delivery without a record.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_FALSE(names[0]);

    // Signed in without a users document: one console line, nothing delivered.
    ASSERT_TRUE(
        run(m_auth->signInWithEmailAndPassword(kAnna, QString::fromLatin1(kPassword))).ok());
    settle();
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(console.count(
                  QStringLiteral("authenticatedUserStream: doc utente non leggibile/parsabile: ")),
              1)
        << "two listeners share one database subscription";

    const db::Map data =
        createUsersRecordData({.email = kAnna, .displayName = QStringLiteral("Anna")});
    ASSERT_TRUE(run(firestore().set(UsersRecord::collection().doc(uid), data)).ok());
    settle();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], QStringLiteral("Anna"));
    EXPECT_EQ(currentUserRecord()->displayName(), QStringLiteral("Anna"));

    // A value of the wrong kind: a console line, the last record stays.
    const db::Map broken{{QStringLiteral("grado"), db::Value(QStringLiteral("tre"))}};
    ASSERT_TRUE(run(firestore().update(UsersRecord::collection().doc(uid), broken)).ok());
    settle();
    EXPECT_EQ(names.size(), 2u);
    // Counts over the whole test: one line for the missing document, one for the unreadable one.
    EXPECT_EQ(console.count(QStringLiteral("doc utente non leggibile/parsabile")), 2);
    EXPECT_EQ(currentUserRecord()->displayName(), QStringLiteral("Anna"));

    run(m_auth->signOut());
    settle();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_FALSE(names[2]);
    EXPECT_FALSE(currentUserRecord());
    EXPECT_TRUE(storedBeforeDelivery);
    // No record, Anna, no record: three events for the second listener too, the two unreadable
    // states having delivered nothing.
    EXPECT_EQ(secondEvents, 3);
}

TEST_F(UserStreamsTest, AuthUserStreamWidgetRebuildsOnEveryRecord) {
    const QString uid = createAccount(kAnna);
    const db::Map data =
        createUsersRecordData({.email = kAnna, .displayName = QStringLiteral("Anna")});
    ASSERT_TRUE(run(firestore().set(UsersRecord::collection().doc(uid), data)).ok());

    auto *widget = new AuthUserStreamWidget(
        [](QWidget *) { return new QLabel(QStringLiteral("Ciao ") + currentUserDisplayName()); },
        m_page);
    // Looks up the child on each call, because a rebuild may put a new label in place of the old
    // one.
    auto text = [&] { return qobject_cast<QLabel *>(widget->child())->text(); };
    // Built once straight away, before any account is signed in, hence the greeting with an empty
    // name.
    EXPECT_EQ(widget->buildCount(), 1);
    EXPECT_EQ(text(), QStringLiteral("Ciao "));

    ASSERT_TRUE(
        run(m_auth->signInWithEmailAndPassword(kAnna, QString::fromLatin1(kPassword))).ok());
    settle();
    EXPECT_EQ(text(), QStringLiteral("Ciao Anna"));
    const db::Map renamed = createUsersRecordData({.displayName = QStringLiteral("Anna Rossi")});
    ASSERT_TRUE(run(firestore().update(UsersRecord::collection().doc(uid), renamed)).ok());
    settle();
    EXPECT_EQ(text(), QStringLiteral("Ciao Anna Rossi"));
    // Read before the delete, as the widget is gone afterwards. The count is 3: the first build,
    // the sign-in and the new name.
    const int builds = widget->buildCount();
    delete widget;
    // Changes the record once more with the widget deleted; its subscription must have ended with
    // it, or this would call into a destroyed object.
    ASSERT_TRUE(run(firestore().update(UsersRecord::collection().doc(uid), data)).ok());
    settle();
    EXPECT_EQ(builds, 3);
}

TEST_F(UserStreamsTest, TokenStreamFollowsTheAccount) {
    createAccount(kAnna);
    std::vector<std::optional<QString>> tokens;
    core::Subscription subscription = jwtTokenStream().subscribe(
        [&](const std::optional<QString> &token) { tokens.push_back(token); });
    settle();
    // The signed-out state counts as an event without a token, so the full sequence is none, a
    // token, none.
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_FALSE(tokens[0]);
    ASSERT_TRUE(
        run(m_auth->signInWithEmailAndPassword(kAnna, QString::fromLatin1(kPassword))).ok());
    settle();
    ASSERT_EQ(tokens.size(), 2u);
    ASSERT_TRUE(tokens[1]);
    EXPECT_FALSE(tokens[1]->isEmpty());
    run(m_auth->signOut());
    settle();
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_FALSE(tokens[2]);
}

} // namespace
} // namespace orv::test
