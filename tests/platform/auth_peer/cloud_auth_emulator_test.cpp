/*
 * Runs CloudAuthService against a Firebase Auth emulator: account creation, sign-in, error codes,
 * mailed codes, token refresh and session restore. One emulator instance serves the whole suite,
 * and its accounts are wiped before each test, so tests share the process but not their users.
 * Services keep their session in a Keyring, by default the fixture's fake one, which is how a
 * second service can take over from the first. Steps outside the service, such as disabling a user
 * or reading a mailed code, go to the emulator over HTTP. Token expiry comes from moving the
 * fixture's virtual clock, while the emulator stays on real time.
 */
#include "platform/auth/cloud_auth_service.h"
#include "platform/core/clock.h"
#include "tests/peers/firebase_emulator.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using orv::auth::AuthUser;
using orv::auth::CloudAuthOptions;
using orv::auth::CloudAuthService;
using orv::auth::MaybeUser;
using orv::test::run;

namespace {

const QString kPassword = QStringLiteral("segreta-1");

// Calls the emulator's own administration endpoints.
QCoro::Task<QJsonObject> emulatorCall(QByteArray verb, QUrl url, QJsonObject body) {
    // The arguments are taken by value because they must live in the coroutine frame across the
    // co_await. The manager lives there too, and the reply, declared later, is destroyed before
    // it.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Only the project-wide endpoints act as the owner; the others as a user.
    if (url.path().contains(QLatin1String("/projects/")))
        request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer owner"));
    QByteArray data;
    // Only POST sends the body; for GET and DELETE the argument is ignored and data stays empty.
    if (verb == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        data = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb, data));
    co_await reply.get();
    // An answer that is empty or not a JSON object becomes an empty QJsonObject, so callers see
    // missing keys instead of a parse error.
    co_return QJsonDocument::fromJson(reply->readAll()).object();
}

// GoogleTest builds a new fixture object for each test, so clock and keyring start afresh, while
// the static emulator lasts for the suite.
class CloudAuthEmulatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Ownership passes to the raw static pointer, which TearDownTestSuite deletes. A failed
        // start leaves it null, and SetUp reports that.
        emulator = orv::test::FirebaseEmulator::start({QStringLiteral("auth")}).release();
    }
    static void TearDownTestSuite() {
        delete emulator;
        emulator = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the helpers and tests
        // may use emulator without checking it again.
        if (!emulator)
            FAIL() << orv::test::FirebaseEmulator::lastError().toStdString();
        run(emulatorCall("DELETE", adminUrl(QStringLiteral("/accounts")), {}));
    }

    static QUrl adminUrl(const QString &path) {
        // The "/projects/" segment in this address is what makes emulatorCall() add the owner
        // header.
        return QUrl(QStringLiteral("http://%1/emulator/v1/projects/%2%3")
                        .arg(emulator->hostPort("auth"), emulator->projectId(), path));
    }
    std::unique_ptr<CloudAuthService> service(std::shared_ptr<orv::auth::Keyring> ring = nullptr) {
        // Services built without an argument share the fixture's keyring and so one stored
        // session; a test that needs two separate machines passes a second ring.
        return std::make_unique<CloudAuthService>(
            CloudAuthOptions{QStringLiteral("demo-key"), emulator->hostPort("auth")},
            ring ? ring : keyring);
    }
    QJsonArray oobCodes() {
        return run(emulatorCall("GET", adminUrl(QStringLiteral("/oobCodes")), {}))
            .value(QStringLiteral("oobCodes"))
            .toArray();
    }
    void applyCode(const QString &code) {
        // Has no "/projects/" segment, so the call carries no owner header and the code alone
        // authorises it, as when a user follows the mailed link.
        const QUrl url(
            QStringLiteral(
                "http://%1/identitytoolkit.googleapis.com/v1/accounts:update?key=demo-key")
                .arg(emulator->hostPort("auth")));
        run(emulatorCall("POST", url, QJsonObject{{QStringLiteral("oobCode"), code}}));
    }
    void disable(const QString &uid) {
        // The project-wide address brings the owner header, so an account can be changed by its
        // uid without that user's token.
        const QUrl url(
            QStringLiteral(
                "http://%1/identitytoolkit.googleapis.com/v1/projects/%2/accounts:update")
                .arg(emulator->hostPort("auth"), emulator->projectId()));
        run(emulatorCall(
            "POST", url,
            QJsonObject{{QStringLiteral("localId"), uid}, {QStringLiteral("disableUser"), true}}));
    }

    static inline orv::test::FirebaseEmulator *emulator = nullptr;
    orv::core::ScopedClock clock;
    std::shared_ptr<orv::test::FakeKeyring> keyring = std::make_shared<orv::test::FakeKeyring>();
};

TEST_F(CloudAuthEmulatorTest, CreateSignInAndStreams) {
    auto auth = service();
    std::vector<MaybeUser> states;
    auto sub = auth->authStateChanges().subscribe([&](const MaybeUser &u) { states.push_back(u); });

    auto created =
        run(auth->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword));
    ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
    EXPECT_EQ(created->email, QStringLiteral("anna@example.com"));
    EXPECT_FALSE(created->uid.isEmpty());
    EXPECT_TRUE(created->lastSignInTime.isValid());
    ASSERT_FALSE(created->providers.isEmpty());
    EXPECT_EQ(created->providers[0].providerId, QStringLiteral("password"));

    run(auth->signOut());
    auto user =
        run(auth->signInWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword));
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user->uid, created->uid);
    // The states are: nobody yet, created (which also signs in), signed out, signed in again. The
    // size is asserted first because the lines below index up to 3.
    ASSERT_EQ(states.size(), 4u);
    EXPECT_FALSE(states[0]);
    EXPECT_EQ(states[1]->uid, created->uid);
    EXPECT_FALSE(states[2]);
    EXPECT_EQ(states[3]->uid, created->uid);
}

TEST_F(CloudAuthEmulatorTest, ErrorCodes) {
    auto auth = service();
    ASSERT_TRUE(
        run(auth->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword))
            .ok());
    ASSERT_TRUE(
        run(auth->createUserWithEmailAndPassword(QStringLiteral("spento@example.com"), kPassword))
            .ok());
    disable(auth->currentUser()->uid);
    run(auth->signOut());

    struct Row {
        const char *name;
        // Holds a callable and not a task, because a QCoro task starts running as soon as it is
        // created; this way each request starts in its own row's turn.
        std::function<QCoro::Task<orv::core::Result<AuthUser>>()> call;
        const char *code;
    };
    CloudAuthService &a = *auth;
    const std::vector<Row> rows = {
        {"wrong password",
         [&] { return a.signInWithEmailAndPassword("anna@example.com", "sbagliata"); },
         "invalid-credential"},
        {"unknown e-mail",
         [&] { return a.signInWithEmailAndPassword("nessuno@example.com", kPassword); },
         "invalid-credential"},
        {"malformed e-mail",
         [&] { return a.signInWithEmailAndPassword("anna.example.com", kPassword); },
         "invalid-email"},
        {"disabled", [&] { return a.signInWithEmailAndPassword("spento@example.com", kPassword); },
         "user-disabled"},
        {"taken e-mail",
         [&] { return a.createUserWithEmailAndPassword("anna@example.com", kPassword); },
         "email-already-in-use"},
        {"weak password",
         [&] { return a.createUserWithEmailAndPassword("bea@example.com", "123"); },
         "weak-password"},
    };
    for (const Row &row : rows) {
        auto result = run(row.call());
        EXPECT_EQ(result.errorCode(), QString::fromLatin1(row.code)) << row.name;
        // error() is read only on failure, so a row that wrongly succeeds is reported by the check
        // above and the loop carries on.
        if (!result.ok()) {
            EXPECT_FALSE(result.error().message.isEmpty()) << row.name;
        }
        // Matters for the two creation rows as well, since a successful creation would have signed
        // the new user in.
        EXPECT_FALSE(auth->currentUser()) << row.name;
    }
    EXPECT_EQ(run(auth->sendEmailVerification()).errorCode(), "no-current-user");
}

TEST_F(CloudAuthEmulatorTest, EmailsAndCodes) {
    auto auth = service();
    ASSERT_TRUE(
        run(auth->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword))
            .ok());
    std::vector<MaybeUser> changes;
    auto sub = auth->userChanges().subscribe([&](const MaybeUser &u) { changes.push_back(u); });

    ASSERT_TRUE(run(auth->sendEmailVerification()).ok());
    ASSERT_TRUE(run(auth->sendPasswordResetEmail(QStringLiteral("anna@example.com"))).ok());
    ASSERT_TRUE(run(auth->verifyBeforeUpdateEmail(QStringLiteral("nuova@example.com"))).ok());
    const QJsonArray codes = oobCodes();
    QStringList kinds;
    QString verifyCode;
    for (const QJsonValue &v : codes) {
        const QJsonObject c = v.toObject();
        kinds << c.value(QStringLiteral("requestType")).toString();
        if (kinds.last() == QStringLiteral("VERIFY_EMAIL"))
            verifyCode = c.value(QStringLiteral("oobCode")).toString();
    }
    // The emulator lists the codes in the order they were requested. Only the first is applied
    // below, so the pending address change never takes effect and updateEmail() starts from the
    // old address.
    EXPECT_EQ(kinds, (QStringList{"VERIFY_EMAIL", "PASSWORD_RESET", "VERIFY_AND_CHANGE_EMAIL"}));

    applyCode(verifyCode);
    // Applying the code changes the account on the server only; the service's copy of the user
    // stays unverified until reload() fetches it.
    EXPECT_FALSE(auth->currentUser()->emailVerified);
    ASSERT_TRUE(run(auth->reload()).ok());
    EXPECT_TRUE(auth->currentUser()->emailVerified);

    ASSERT_TRUE(run(auth->updateEmail(QStringLiteral("diretta@example.com"))).ok());
    EXPECT_EQ(auth->currentUser()->email, QStringLiteral("diretta@example.com"));
    // The verified flag turns true only with the reload, so changes[1] is the reload's entry and
    // changes[0] came before it. The address change supplies the last entry.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_TRUE(changes[1]->emailVerified);
    EXPECT_EQ(changes.back()->email, QStringLiteral("diretta@example.com"));

    ASSERT_TRUE(run(auth->updatePassword(QStringLiteral("altra-password"))).ok());
    run(auth->signOut());
    // Signing in with both new values shows that address and password reached the server, not just
    // the local user.
    EXPECT_TRUE(run(auth->signInWithEmailAndPassword(QStringLiteral("diretta@example.com"),
                                                     QStringLiteral("altra-password")))
                    .ok());
}

TEST_F(CloudAuthEmulatorTest, TokenIsRefreshedWhenExpired) {
    auto auth = service();
    ASSERT_TRUE(
        run(auth->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword))
            .ok());
    int tokenEvents = 0;
    auto sub = auth->idTokenChanges().subscribe([&](const MaybeUser &) { ++tokenEvents; });
    const QString first = run(auth->idToken()).value();
    EXPECT_EQ(run(auth->idToken()).value(), first);
    // The single event belongs to the subscription: two idToken() calls within the token's
    // lifetime return the same string and add none.
    EXPECT_EQ(tokenEvents, 1);
    // A Firebase ID token lasts one hour, so this step makes the held one expire for the service.
    // The refresh shows as a second event.
    clock.advance(1h);
    auto second = run(auth->idToken());
    ASSERT_TRUE(second.ok()) << second.error().message.toStdString();
    EXPECT_EQ(tokenEvents, 2);
    EXPECT_EQ(auth->currentUser()->email, QStringLiteral("anna@example.com"));
}

// A password changed on another machine ends this machine's session at its
// next token refresh, even where the service still refreshes the token.
TEST_F(CloudAuthEmulatorTest, ASessionEndedElsewhereIsSignedOutAtTheNextRefresh) {
    auto here = service();
    ASSERT_TRUE(
        run(here->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword))
            .ok());
    // A keyring of its own keeps this sign-in from overwriting the session that the first service
    // stored.
    auto elsewhere = service(std::make_shared<orv::test::FakeKeyring>());
    ASSERT_TRUE(
        run(elsewhere->signInWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword))
            .ok());
    // The service counts sessions in whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(run(elsewhere->updatePassword(QStringLiteral("un'altra-password"))).ok());

    clock.advance(1h);
    const auto token = run(here->idToken());
    EXPECT_FALSE(token.ok());
    // The failed refresh must also clear the user, not merely return an error.
    EXPECT_FALSE(here->currentUser());
    // Where the password was changed the session goes on.
    const auto own = run(elsewhere->idToken());
    EXPECT_TRUE(own.ok()) << (own.ok() ? "" : own.error().message.toStdString());
    EXPECT_TRUE(elsewhere->currentUser());
}

TEST_F(CloudAuthEmulatorTest, SessionSurvivesRestartOnlyWithAKeyring) {
    QString uid;
    {
        // Leaving the block destroys the service without signing out, as a program exit does, so
        // the session stays in the keyring.
        auto auth = service();
        uid =
            run(auth->createUserWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword))
                ->uid;
    }
    ASSERT_EQ(keyring->values.size(), 1);
    auto restarted = service();
    run(restarted->restoreSession());
    ASSERT_TRUE(restarted->currentUser());
    EXPECT_EQ(restarted->currentUser()->uid, uid);
    run(restarted->signOut());
    // Signing out must erase the stored entry too, or the next start would bring the user back.
    EXPECT_TRUE(keyring->values.isEmpty());

    auto dead = std::make_shared<orv::test::DeadKeyring>();
    {
        auto auth = service(dead);
        // Sign-in has to succeed even though this keyring retains nothing; the cost appears only
        // at the next start, when no session is found.
        ASSERT_TRUE(
            run(auth->signInWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword))
                .ok());
    }
    auto again = service(dead);
    run(again->restoreSession());
    EXPECT_FALSE(again->currentUser());
}

} // namespace
