/*
 * Exercises the account service against a real database file in a temporary directory, with a fake
 * keyring and a clock that moves only when a test advances it. Coroutine calls are driven to their
 * result by run(), and mail is never awaited: codes are read back from the service's outbox and
 * applied directly. Several services may be open on the same file at once, and this is how the
 * tests imitate a restart, another device or another client; a bare AccountStore or a real second
 * process makes changes behind a running service's back. Creating an account also signs it in, so
 * tests about signing in sign out first.
 */
#include "platform/auth/embedded_auth_service.h"
#include "platform/core/clock.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using orv::auth::ActionKind;
using orv::auth::AuthUser;
using orv::auth::EmbeddedAuthOptions;
using orv::auth::EmbeddedAuthService;
using orv::auth::MaybeUser;
using orv::test::run;

namespace {

// Shared by create(), the sign-in checks and the second process, which must agree on it. One test
// searches the raw database bytes for this text, so it has to stay distinctive enough not to turn
// up there by chance.
const QString kPassword = QStringLiteral("segreta-1");

// Every value a stream delivered, in order.
struct Recorder {
    // The callback captures this, so a Recorder has to stay where it was built: after a copy or a
    // move the subscription would still write to the old object.
    explicit Recorder(const orv::core::Stream<MaybeUser> &stream)
        : sub(stream.subscribe([this](const MaybeUser &u) { values.push_back(u); })) {}
    // Must stay declared before sub. Members are initialised in this order, and the stream
    // delivers its current value during subscribe(), so the vector has to exist by then; on
    // destruction the subscription ends first.
    std::vector<MaybeUser> values;
    orv::core::Subscription sub;
};

// googletest builds a new fixture for each test, so each starts with an empty directory, its own
// clock and an empty keyring. Inside one test everything opened through open() shares the same
// file.
class EmbeddedAuthTest : public ::testing::Test {
protected:
    // Each call gives an independent service on the same database file, with nothing in common in
    // memory. Without a keyring argument it uses the fixture's own, so opening twice in a row
    // behaves like a restart of the program. Hashing runs at the minimum cost to keep the many
    // sign-ins quick.
    std::unique_ptr<EmbeddedAuthService> open(std::shared_ptr<orv::auth::Keyring> keyring = nullptr,
                                              bool allowDirect = false) {
        EmbeddedAuthOptions options;
        options.databasePath = dbPath();
        options.allowDirectEmailChange = allowDirect;
        options.hashCost = orv::auth::PasswordHashCost::minimum();
        auto service = EmbeddedAuthService::open(options, keyring ? keyring : this->keyring);
        // EXPECT instead of ASSERT, because the ASSERT macros return without a value and this
        // function has to return one. The same holds for the helpers below.
        EXPECT_TRUE(service.ok());
        return std::move(service).value();
    }
    QString dbPath() const { return dir.filePath(QStringLiteral("data.sqlite")); }

    // Leaves the new account signed in on the service it was given, with a sign-in time of now, so
    // changes that need a recent sign-in are allowed straight afterwards.
    AuthUser create(EmbeddedAuthService &auth,
                    const QString &email = QStringLiteral("anna@example.com")) {
        auto user = run(auth.createUserWithEmailAndPassword(email, kPassword));
        EXPECT_TRUE(user.ok()) << user.errorCode().toStdString();
        return user.value();
    }
    // Keeps the error code and drops the user. When the sign-in succeeds the service stays signed
    // in, so callers sign out before a case that needs nobody signed in.
    QString signInCode(EmbeddedAuthService &auth, const QString &email, const QString &password) {
        return run(auth.signInWithEmailAndPassword(email, password)).errorCode();
    }
    // Entries come oldest first: tests take [0] for the first mail and back() for the latest. The
    // list is a snapshot, so it must be fetched again to see appliedAt change after a code is
    // used.
    QList<orv::auth::OutboxEntry> outbox(EmbeddedAuthService &auth) {
        auto list = auth.outbox();
        EXPECT_TRUE(list.ok());
        return list.value();
    }

    QTemporaryDir dir;
    // Tests rely on time standing still between calls to advance(). That is why sign-in times can
    // be compared for equality and limits probed to the millisecond, such as 5min + 1ms.
    orv::core::ScopedClock clock;
    std::shared_ptr<orv::test::FakeKeyring> keyring = std::make_shared<orv::test::FakeKeyring>();
};

TEST_F(EmbeddedAuthTest, CreateSignOutSignInAndToken) {
    auto auth = open();
    // Mixed case on purpose: the address is kept in lower case, and the later sign-in with other
    // capitals has to find the same account.
    const AuthUser created = create(*auth, QStringLiteral("Anna@Example.com"));
    EXPECT_EQ(created.email, QStringLiteral("anna@example.com"));
    EXPECT_EQ(created.uid.size(), 28);
    EXPECT_FALSE(created.emailVerified);
    EXPECT_EQ(created.lastSignInTime, clock.now());
    ASSERT_EQ(created.providers.size(), 1);
    EXPECT_EQ(created.providers[0].providerId, QStringLiteral("password"));
    EXPECT_EQ(auth->currentUser(), created);

    run(auth->signOut());
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(run(auth->idToken()).errorCode(), QStringLiteral("no-current-user"));

    // Moves the clock so that the second sign-in time differs from the creation time; otherwise
    // the lastSignInTime check below would pass even if signing in did not update it.
    clock.advance(10min);
    auto user =
        run(auth->signInWithEmailAndPassword(QStringLiteral("ANNA@example.com"), kPassword));
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user->uid, created.uid);
    EXPECT_EQ(user->lastSignInTime, clock.now());

    auto token = run(auth->idToken());
    ASSERT_TRUE(token.ok());
    // A JSON Web Token is three parts joined by dots: header, claims and signature. The claims are
    // base64url text without padding, hence the decoding option below.
    const auto parts = token->split(QLatin1Char('.'));
    ASSERT_EQ(parts.size(), 3);
    const auto claims =
        QJsonDocument::fromJson(
            QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
            .object();
    EXPECT_EQ(claims.value(QStringLiteral("sub")).toString(), created.uid);
    EXPECT_EQ(claims.value(QStringLiteral("email")).toString(), QStringLiteral("anna@example.com"));
    // Both claims are in seconds, so a token lives for one hour. The renewal tests depend on this
    // number when they advance the clock by 59 minutes or by an hour.
    EXPECT_EQ(claims.value(QStringLiteral("exp")).toInteger() -
                  claims.value(QStringLiteral("iat")).toInteger(),
              3600);
}

TEST_F(EmbeddedAuthTest, PasswordIsStoredOnlyAsArgon2idHash) {
    auto auth = open();
    create(*auth);
    // A second connection to the same file reads the stored record directly, since the service
    // does not hand out the hash.
    auto store = orv::auth::AccountStore::open(dbPath());
    ASSERT_TRUE(store.ok());
    auto accounts = store.value()->accounts();
    ASSERT_TRUE(accounts.ok());
    ASSERT_EQ(accounts->size(), 1);
    EXPECT_TRUE(accounts->at(0).passwordHash.startsWith(QStringLiteral("$argon2id$")));
    // Both connections are closed before the files are read, so what they wrote is on disk by
    // then.
    store.value().reset();
    auth.reset();
    // SQLite may hold recent pages in the write-ahead log and not in the main file, so both are
    // searched. The log can be gone once the last connection closes, which is why a file that does
    // not open is passed over.
    for (const QString &file : {dbPath(), dbPath() + QStringLiteral("-wal")}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains(kPassword.toUtf8())) << file.toStdString();
        }
    }
}

TEST_F(EmbeddedAuthTest, ErrorCodes) {
    auto auth = open();
    create(*auth);
    {
        // A disabled account, written by another connection to the same file.
        auto store = orv::auth::AccountStore::open(dbPath());
        orv::auth::AccountRecord off;
        off.uid = QStringLiteral("disabled-uid");
        off.email = QStringLiteral("spento@example.com");
        // A genuine hash of kPassword, so that the refusal expected below comes from the disabled
        // flag and not from a failed password check.
        off.passwordHash =
            orv::auth::hashPassword(kPassword, orv::auth::PasswordHashCost::minimum()).value();
        off.disabled = true;
        ASSERT_TRUE(store.value()->insert(off).ok());
    }
    // Needed twice over: the last two rows expect nobody to be signed in, and the loop checks
    // after each row that no call has signed anyone in.
    run(auth->signOut());

    struct Row {
        const char *name;
        std::function<QString()> run;
        const char *code;
    };
    EmbeddedAuthService &a = *auth;
    // Blanks are never trimmed. One in front of the address makes it malformed, while one behind
    // the password just makes it a wrong password. An unknown address and a wrong password share
    // one code, so the answer does not tell whether an account exists.
    const std::vector<Row> rows = {
        {"sign-in malformed e-mail", [&] { return signInCode(a, "anna.example.com", kPassword); },
         "invalid-email"},
        {"sign-in e-mail with blanks",
         [&] { return signInCode(a, " anna@example.com", kPassword); }, "invalid-email"},
        {"sign-in unknown e-mail", [&] { return signInCode(a, "nessuno@example.com", kPassword); },
         "invalid-credential"},
        {"sign-in wrong password", [&] { return signInCode(a, "anna@example.com", "sbagliata"); },
         "invalid-credential"},
        {"sign-in password with blank",
         [&] { return signInCode(a, "anna@example.com", kPassword + " "); }, "invalid-credential"},
        {"sign-in disabled", [&] { return signInCode(a, "spento@example.com", kPassword); },
         "user-disabled"},
        {"create taken e-mail",
         [&] {
             return run(a.createUserWithEmailAndPassword("ANNA@example.com", kPassword))
                 .errorCode();
         },
         "email-already-in-use"},
        {"create weak password",
         [&] {
             return run(a.createUserWithEmailAndPassword("bea@example.com", "12345")).errorCode();
         },
         "weak-password"},
        {"create malformed e-mail",
         [&] { return run(a.createUserWithEmailAndPassword("bea@", kPassword)).errorCode(); },
         "invalid-email"},
        {"reset unknown e-mail answers as a known one",
         [&] { return run(a.sendPasswordResetEmail("nessuno@example.com")).errorCode(); }, ""},
        {"reset malformed e-mail", [&] { return run(a.sendPasswordResetEmail("x")).errorCode(); },
         "invalid-email"},
        {"verification signed out", [&] { return run(a.sendEmailVerification()).errorCode(); },
         "no-current-user"},
        {"e-mail change signed out",
         [&] { return run(a.verifyBeforeUpdateEmail("b@example.com")).errorCode(); },
         "no-current-user"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.run(), QString::fromLatin1(row.code)) << row.name;
        EXPECT_FALSE(auth->currentUser()) << row.name;
    }
    // The reset for an unknown address reported no error, yet it must not have queued a mail, and
    // neither may any refused request.
    EXPECT_TRUE(outbox(*auth).isEmpty());
}

TEST_F(EmbeddedAuthTest, TooManyWrongPasswordsLockTheAccountForOneMinute) {
    auto auth = open();
    create(*auth);
    run(auth->signOut());
    const QString email = QStringLiteral("anna@example.com");

    // Four wrong ones, then the window passes: the fifth starts a new count.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(signInCode(*auth, email, "sbagliata"), "invalid-credential");
        clock.advance(1min);
    }
    // The failures so far fall at minutes 0, 1, 2 and 3, and the clock stands at 4. This moves it
    // to 16, so the first failure is more than 15 minutes old when the next one is made and no
    // five share one window.
    clock.advance(12min);
    EXPECT_EQ(signInCode(*auth, email, "sbagliata"), "invalid-credential");
    EXPECT_EQ(signInCode(*auth, email, kPassword), "") << "only 4 failures inside 15 minutes";
    run(auth->signOut());

    // Five inside 15 minutes lock the account, even for the right password.
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            clock.advance(2min);
        // The fifth failure is still answered as a wrong password; the lock shows from the next
        // attempt on. This also proves that the successful sign-in cleared the count: with the
        // failure at minute 16 still in it, the lock would arrive one guess early and the last
        // round would answer too-many-requests.
        EXPECT_EQ(signInCode(*auth, email, "sbagliata"), "invalid-credential") << i;
    }
    EXPECT_EQ(signInCode(*auth, email, kPassword), "too-many-requests");
    // While locked, a right and a wrong password get the same answer, so guessing on during the
    // lock reveals nothing.
    EXPECT_EQ(signInCode(*auth, email, "sbagliata"), "too-many-requests");
    EXPECT_FALSE(auth->currentUser());
    clock.advance(60s);
    EXPECT_EQ(signInCode(*auth, email, kPassword), "");
}

TEST_F(EmbeddedAuthTest, LockLastsSixtySecondsFromTheFifthFailure) {
    auto auth = open();
    create(*auth);
    create(*auth, QStringLiteral("bea@example.com"));
    run(auth->signOut());
    const QString email = QStringLiteral("anna@example.com");
    // All five failures happen at the same instant, so the lock's end can be computed exactly: 60
    // seconds from here.
    for (int i = 0; i < 5; ++i)
        signInCode(*auth, email, "sbagliata");
    clock.advance(59s);
    EXPECT_EQ(signInCode(*auth, email, kPassword), "too-many-requests");
    EXPECT_EQ(signInCode(*auth, "bea@example.com", kPassword), "")
        << "other accounts are not locked";
    run(auth->signOut());
    // Completes the 60 seconds. The refused attempt at second 59 must not have started the lock
    // again, or this sign-in would still be turned away.
    clock.advance(1s);
    EXPECT_EQ(signInCode(*auth, email, kPassword), "");
}

TEST_F(EmbeddedAuthTest, ChangesNeedARecentSignIn) {
    // Each change takes the service as a parameter because every row opens its own.
    struct Row {
        const char *name;
        std::function<QCoro::Task<orv::core::Status>(EmbeddedAuthService &)> change;
    };
    const std::vector<Row> rows = {
        {"direct e-mail change",
         [](auto &a) { return a.updateEmail(QStringLiteral("nuova1@example.com")); }},
        {"verify-before-change",
         [](auto &a) { return a.verifyBeforeUpdateEmail(QStringLiteral("nuova2@example.com")); }},
        {"password change",
         [](auto &a) { return a.updatePassword(QStringLiteral("altra-password")); }},
    };
    // All rows share one database file, so each needs an address of its own: u1, u2 and u3. The
    // new addresses in the table differ for the same reason.
    int n = 0;
    for (const Row &row : rows) {
        auto auth = open(nullptr, /*allowDirect=*/true);
        const QString email = QStringLiteral("u%1@example.com").arg(++n);
        create(*auth, email);
        // One millisecond past the limit. Together with the check at exactly 5 minutes below, this
        // pins the boundary as inclusive.
        clock.advance(5min + 1ms);
        EXPECT_EQ(run(row.change(*auth)).errorCode(), "requires-recent-login") << row.name;
        // A session restored later still counts from the sign-in itself.
        clock.advance(1h);
        EXPECT_EQ(run(row.change(*auth)).errorCode(), "requires-recent-login") << row.name;
        // Only a sign-in with the password makes the session recent again; the refused changes
        // before it altered nothing, so the old password and address still work.
        EXPECT_EQ(signInCode(*auth, email, kPassword), "");
        clock.advance(5min);
        EXPECT_TRUE(run(row.change(*auth)).ok()) << row.name << " at exactly 5 minutes";
    }
}

TEST_F(EmbeddedAuthTest, DirectEmailChangeIsRefusedUnlessAllowed) {
    auto auth = open();
    const AuthUser user = create(*auth);
    EXPECT_EQ(run(auth->updateEmail(QStringLiteral("nuova@example.com"))).errorCode(),
              "operation-not-allowed");
    EXPECT_EQ(auth->currentUser()->email, user.email);

    // Permission for direct changes belongs to the service's options and not to the database, so a
    // second service on the same file may do what the first one refuses.
    auto allowed = open(nullptr, /*allowDirect=*/true);
    create(*allowed, QStringLiteral("bea@example.com"));
    // The address was registered through the other service, so the conflict has to be found in the
    // shared database.
    EXPECT_EQ(run(allowed->updateEmail(QStringLiteral("anna@example.com"))).errorCode(),
              "email-already-in-use");
    EXPECT_EQ(run(allowed->updateEmail(QStringLiteral("bad"))).errorCode(), "invalid-email");
    // The new address goes through the same lower-casing as at creation.
    ASSERT_TRUE(run(allowed->updateEmail(QStringLiteral("Bea.Nuova@example.com"))).ok());
    EXPECT_EQ(allowed->currentUser()->email, QStringLiteral("bea.nuova@example.com"));
    run(allowed->signOut());
    EXPECT_EQ(signInCode(*allowed, QStringLiteral("bea.nuova@example.com"), kPassword), "");
}

TEST_F(EmbeddedAuthTest, PasswordResetThroughTheOutbox) {
    auto auth = open();
    const AuthUser user = create(*auth);
    run(auth->signOut());
    ASSERT_TRUE(run(auth->sendPasswordResetEmail(QStringLiteral("Anna@example.com"))).ok());
    const auto mails = outbox(*auth);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].kind, ActionKind::PasswordReset);
    // The request spelled the address with a capital; the mail goes to the address as the account
    // stores it.
    EXPECT_EQ(mails[0].recipient, user.email);
    EXPECT_EQ(mails[0].uid, user.uid);
    EXPECT_FALSE(mails[0].appliedAt);
    const QString code = mails[0].code;

    // A weak password is turned down before the code is used up: the same code still succeeds
    // below.
    EXPECT_EQ(run(auth->applyActionCode(code, QStringLiteral("corta"))).errorCode(),
              "weak-password");
    EXPECT_EQ(
        run(auth->applyActionCode(QStringLiteral("inventato"), QStringLiteral("nuova-password")))
            .errorCode(),
        "invalid-action-code");
    auto applied = run(auth->applyActionCode(code, QStringLiteral("nuova-password")));
    ASSERT_TRUE(applied.ok());
    EXPECT_EQ(applied->entry.kind, ActionKind::PasswordReset);
    EXPECT_EQ(run(auth->applyActionCode(code, QStringLiteral("terza-password"))).errorCode(),
              "invalid-action-code")
        << "a code works once";
    // Fetched again, because the list in mails was taken before the code was applied.
    EXPECT_TRUE(outbox(*auth)[0].appliedAt);

    EXPECT_EQ(signInCode(*auth, user.email, kPassword), "invalid-credential");
    EXPECT_EQ(signInCode(*auth, user.email, QStringLiteral("nuova-password")), "");
}

TEST_F(EmbeddedAuthTest, PasswordResetLiftsALock) {
    auto auth = open();
    const AuthUser user = create(*auth);
    run(auth->signOut());
    // Five failures lock the account for 60 seconds. The clock is not advanced afterwards, so the
    // final sign-in can succeed only if applying the reset removed the lock.
    for (int i = 0; i < 5; ++i)
        signInCode(*auth, user.email, "sbagliata");
    ASSERT_TRUE(run(auth->sendPasswordResetEmail(user.email)).ok());
    ASSERT_TRUE(
        run(auth->applyActionCode(outbox(*auth)[0].code, QStringLiteral("nuova-password"))).ok());
    EXPECT_EQ(signInCode(*auth, user.email, QStringLiteral("nuova-password")), "");
}

TEST_F(EmbeddedAuthTest, VerificationAndEmailChangeCodes) {
    auto auth = open();
    const AuthUser user = create(*auth);
    // Subscribed after the account was created, so the first value recorded is the signed-in user
    // and not a signed-out state.
    Recorder changes(auth->userChanges());
    ASSERT_TRUE(run(auth->sendEmailVerification()).ok());
    ASSERT_TRUE(run(auth->verifyBeforeUpdateEmail(QStringLiteral("Nuova@example.com"))).ok());
    EXPECT_EQ(run(auth->verifyBeforeUpdateEmail(QStringLiteral("x@"))).errorCode(),
              "invalid-email");
    auto mails = outbox(*auth);
    // The malformed address above must not have queued anything, so exactly the two accepted
    // requests are listed, in the order they were made.
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].kind, ActionKind::VerifyEmail);
    EXPECT_EQ(mails[0].recipient, user.email);
    EXPECT_EQ(mails[1].kind, ActionKind::VerifyAndChangeEmail);
    // The code for a change goes to the new address, which is the one whose ownership has to be
    // shown.
    EXPECT_EQ(mails[1].recipient, QStringLiteral("nuova@example.com"));
    EXPECT_EQ(auth->currentUser()->email, user.email)
        << "nothing changes before the link is followed";

    // Applied by another process (the admin tool): seen after reload.
    {
        auto store = orv::auth::AccountStore::open(dbPath());
        // Calls the free function on a store of its own, so the running service has no part in it
        // and learns nothing.
        ASSERT_TRUE(orv::auth::applyActionCode(*store.value(), mails[0].code, {}, 0).ok());
    }
    // The service answers from its own copy of the user until reload() reads the account again.
    EXPECT_FALSE(auth->currentUser()->emailVerified);
    ASSERT_TRUE(run(auth->reload()).ok());
    EXPECT_TRUE(auth->currentUser()->emailVerified);

    // Applied through this service: the change shows at once.
    ASSERT_TRUE(run(auth->applyActionCode(mails[1].code)).ok());
    // This code was sent before the address was verified and still works, so verifying the current
    // address does not void a pending change.
    EXPECT_EQ(auth->currentUser()->email, QStringLiteral("nuova@example.com"));
    EXPECT_TRUE(auth->currentUser()->emailVerified);

    // One value on subscribing, one for the reload and one for the applied change. Sending mails,
    // the refused address and the store's own update produced no event.
    ASSERT_EQ(changes.values.size(), 3u);
    EXPECT_FALSE(changes.values[0]->emailVerified);
    EXPECT_TRUE(changes.values[1]->emailVerified);
    EXPECT_EQ(changes.values[2]->email, QStringLiteral("nuova@example.com"));

    run(auth->signOut());
    EXPECT_EQ(signInCode(*auth, QStringLiteral("nuova@example.com"), kPassword), "");
}

TEST_F(EmbeddedAuthTest, EmailChangeCodeFailsWhenTheAddressWasTakenMeanwhile) {
    auto auth = open();
    create(*auth);
    ASSERT_TRUE(run(auth->verifyBeforeUpdateEmail(QStringLiteral("bea@example.com"))).ok());
    // An old verification link does not verify an address the account no longer has.
    ASSERT_TRUE(run(auth->sendEmailVerification()).ok());
    run(auth->signOut());
    // Registers the wanted address after the change code was sent, so the conflict can only be
    // noticed when the code is applied.
    create(*auth, QStringLiteral("bea@example.com"));
    const auto mails = outbox(*auth);
    // The first mail is anna's change code, applied here while bea is signed in: a code acts on
    // the account it was issued for, whoever is signed in.
    EXPECT_EQ(run(auth->applyActionCode(mails[0].code)).errorCode(), "email-already-in-use");
    // A failed application must not mark the entry as applied.
    EXPECT_FALSE(outbox(*auth)[0].appliedAt);
    // When the address is already taken at the time of asking, the request fails at once and no
    // code is sent.
    EXPECT_EQ(run(auth->verifyBeforeUpdateEmail(QStringLiteral("anna@example.com"))).errorCode(),
              "email-already-in-use");
}

TEST_F(EmbeddedAuthTest, StreamsGiveTheCurrentStateThenEachChange) {
    auto auth = open();
    Recorder state(auth->authStateChanges());
    Recorder tokens(auth->idTokenChanges());
    Recorder changes(auth->userChanges());
    ASSERT_EQ(state.values.size(), 1u);
    EXPECT_FALSE(state.values[0]);

    const AuthUser user = create(*auth);
    // A subscriber who comes late gets the current state first, not the history: one value, the
    // signed-in user.
    Recorder late(auth->authStateChanges());
    ASSERT_EQ(late.values.size(), 1u);
    EXPECT_EQ(late.values[0], user);

    // The token is kept until it expires, then refreshed with a token event.
    const QString first = run(auth->idToken()).value();
    clock.advance(59min);
    EXPECT_EQ(run(auth->idToken()).value(), first);
    // Two values so far: the signed-out state on subscribing and the token from creating the
    // account. Fetching a token that is still valid adds none.
    EXPECT_EQ(tokens.values.size(), 2u);
    // Exactly one hour after issue the token already counts as expired, so the next call has to
    // renew it.
    clock.advance(1min);
    const QString second = run(auth->idToken()).value();
    EXPECT_NE(second, first);
    EXPECT_EQ(tokens.values.size(), 3u);
    EXPECT_TRUE(run(auth->idToken(/*forceRefresh=*/true)).ok());
    EXPECT_EQ(tokens.values.size(), 4u);

    // A reload without change tells nobody.
    ASSERT_TRUE(run(auth->reload()).ok());
    run(auth->signOut());

    // Token renewals do not reach this stream; it changes only when somebody signs in or out.
    EXPECT_EQ(state.values, (std::vector<MaybeUser>{std::nullopt, user, std::nullopt}));
    EXPECT_EQ(tokens.values.size(), 5u);
    EXPECT_FALSE(tokens.values.back());
    // This stream also reports token renewals: the start, the creation, two renewals and the
    // sign-out make five. The reload in between added nothing.
    EXPECT_EQ(changes.values.size(), 5u);
    EXPECT_EQ(late.values.size(), 2u);
}

TEST_F(EmbeddedAuthTest, DisabledOrDeletedAccountIsSignedOutAtTokenRefresh) {
    auto auth = open();
    const AuthUser user = create(*auth);
    auto store = orv::auth::AccountStore::open(dbPath());
    // Removes the account behind the service's back, so the service still holds a user and a valid
    // token.
    ASSERT_TRUE(store.value()->remove(user.uid).ok());
    // One token lifetime. The next idToken() cannot answer from the token it holds and has to look
    // the account up.
    clock.advance(1h);
    EXPECT_EQ(run(auth->idToken()).errorCode(), "user-not-found");
    EXPECT_FALSE(auth->currentUser());
}

TEST_F(EmbeddedAuthTest, SessionIsRestoredFromTheKeyring) {
    QString uid;
    {
        // The service goes out of scope without signing out, as when a program is closed, so its
        // secret must stay in the keyring.
        auto auth = open();
        uid = create(*auth).uid;
    }
    ASSERT_EQ(keyring->values.size(), 1);
    const QString secret = keyring->values.begin().value();

    // The database keeps only a hash of the secret.
    {
        QFile db(dbPath());
        ASSERT_TRUE(db.open(QIODevice::ReadOnly));
        // Collects the main file and, if there is one, the write-ahead log, as fresh session data
        // may be in either.
        QByteArray bytes = db.readAll();
        QFile wal(dbPath() + QStringLiteral("-wal"));
        if (wal.open(QIODevice::ReadOnly))
            bytes += wal.readAll();
        EXPECT_FALSE(bytes.contains(secret.toUtf8()));
    }

    // Longer than a token lives and longer than a sign-in counts as recent, so the checks below
    // show that restoring brings back the session but not the freshness of the sign-in.
    clock.advance(2h);
    auto restarted = open();
    // Subscribed before the restore, to see both steps: signed out first, then the restored user.
    Recorder state(restarted->authStateChanges());
    run(restarted->restoreSession());
    ASSERT_TRUE(restarted->currentUser());
    EXPECT_EQ(restarted->currentUser()->uid, uid);
    ASSERT_EQ(state.values.size(), 2u);
    EXPECT_FALSE(state.values[0]);
    EXPECT_TRUE(run(restarted->idToken()).ok());
    // Recency is counted from the sign-in two hours ago, not from the restore.
    EXPECT_EQ(run(restarted->verifyBeforeUpdateEmail(QStringLiteral("b@example.com"))).errorCode(),
              "requires-recent-login");

    run(restarted->signOut());
    // Signing out also removes the secret from the keyring, so the next start finds nothing to
    // restore.
    EXPECT_TRUE(keyring->values.isEmpty());
    auto again = open();
    run(again->restoreSession());
    EXPECT_FALSE(again->currentUser());
}

TEST_F(EmbeddedAuthTest, NothingIsKeptWithoutAKeyring) {
    auto dead = std::make_shared<orv::test::DeadKeyring>();
    {
        auto auth = open(dead);
        create(*auth);
        // The secret is offered to the keyring once. create() still succeeds, so an unusable
        // keyring costs the session its life beyond this process and not the sign-in itself.
        EXPECT_EQ(dead->writes, 1);
    }
    auto restarted = open(dead);
    run(restarted->restoreSession());
    EXPECT_FALSE(restarted->currentUser());
    // The same file with a working keyring finds no session either.
    auto other = open(keyring);
    run(other->restoreSession());
    EXPECT_FALSE(other->currentUser());
}

TEST_F(EmbeddedAuthTest, StaleSecretRestoresNothingAndIsForgotten) {
    {
        auto auth = open();
        create(*auth);
    }
    // Replaces the secret but keeps its key, so the service finds an entry that matches no session
    // in the database.
    keyring->values.begin().value() = QStringLiteral("altro-segreto");
    auto restarted = open();
    run(restarted->restoreSession());
    EXPECT_FALSE(restarted->currentUser());
    // The useless secret is deleted, so later starts do not try it again.
    EXPECT_TRUE(keyring->values.isEmpty());
}

TEST_F(EmbeddedAuthTest, ActionCodesExpireStayBoundAndEndWithLaterChanges) {
    using Auth = EmbeddedAuthService;
    struct Row {
        const char *name;
        ActionKind kind;
        // What happens between sending the code and following its link.
        std::function<void(Auth &)> meanwhile;
        const char *code; // of applying it
    };
    // Sends and applies a second code of its own, the latest in the outbox, so the code under test
    // was issued while the account still had its old address.
    const auto changeEmailVerified = [this](Auth &a) {
        ASSERT_TRUE(run(a.verifyBeforeUpdateEmail(QStringLiteral("nuova@example.com"))).ok());
        const auto mails = outbox(a);
        ASSERT_TRUE(run(a.applyActionCode(mails.back().code)).ok());
    };
    // Lifetimes are inclusive: a reset code works at exactly 1h and a change code at exactly 72h,
    // and both fail one millisecond later. The other rows show that a code is tied to the state it
    // was issued for, so a later change of password or address voids it before its time.
    const std::vector<Row> rows = {
        {"reset within the hour", ActionKind::PasswordReset, [this](Auth &) { clock.advance(1h); },
         ""},
        {"reset after the hour", ActionKind::PasswordReset,
         [this](Auth &) { clock.advance(1h + 1ms); }, "invalid-action-code"},
        {"verification after the hour", ActionKind::VerifyEmail,
         [this](Auth &) { clock.advance(1h + 1ms); }, "invalid-action-code"},
        {"e-mail change within three days", ActionKind::VerifyAndChangeEmail,
         [this](Auth &) { clock.advance(72h); }, ""},
        {"e-mail change after three days", ActionKind::VerifyAndChangeEmail,
         [this](Auth &) { clock.advance(72h + 1ms); }, "invalid-action-code"},
        {"reset to the old address after a verified change", ActionKind::PasswordReset,
         changeEmailVerified, "invalid-action-code"},
        {"reset after a password change", ActionKind::PasswordReset,
         [](Auth &a) { ASSERT_TRUE(run(a.updatePassword(QStringLiteral("cambiata-1"))).ok()); },
         "invalid-action-code"},
        {"e-mail change after a password change", ActionKind::VerifyAndChangeEmail,
         [](Auth &a) { ASSERT_TRUE(run(a.updatePassword(QStringLiteral("cambiata-1"))).ok()); },
         "invalid-action-code"},
        {"verification after a direct e-mail change", ActionKind::VerifyEmail,
         [](Auth &a) { ASSERT_TRUE(run(a.updateEmail(QStringLiteral("altra@example.com"))).ok()); },
         "invalid-action-code"},
    };
    // The rows share one file, so each gets its own account and target address: r1 and dopo1, r2
    // and dopo2, and so on.
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto auth = open(nullptr, /*allowDirect=*/true);
        const QString email = QStringLiteral("r%1@example.com").arg(++n);
        create(*auth, email);
        switch (row.kind) {
        case ActionKind::PasswordReset:
            ASSERT_TRUE(run(auth->sendPasswordResetEmail(email)).ok());
            break;
        case ActionKind::VerifyEmail:
            ASSERT_TRUE(run(auth->sendEmailVerification()).ok());
            break;
        case ActionKind::VerifyAndChangeEmail:
            ASSERT_TRUE(
                run(auth->verifyBeforeUpdateEmail(QStringLiteral("dopo%1@example.com").arg(n)))
                    .ok());
            break;
        }
        // Read before meanwhile runs, because that step may add mails of its own and back() would
        // then be the wrong one.
        const QString code = outbox(*auth).back().code;
        row.meanwhile(*auth);
        // The password is passed for each kind to keep the call uniform; codes for verifying or
        // changing an address work without one.
        EXPECT_EQ(run(auth->applyActionCode(code, QStringLiteral("presa-1"))).errorCode(),
                  QString::fromLatin1(row.code));
        // A refused reset leaves the password as it was.
        if (*row.code && row.kind == ActionKind::PasswordReset) {
            run(auth->signOut());
            EXPECT_EQ(signInCode(*auth, email, QStringLiteral("presa-1")), "invalid-credential");
            // After a verified change the account is found under this address, so trying the old
            // one alone would not show that the password was left alone.
            EXPECT_EQ(
                signInCode(*auth, QStringLiteral("nuova@example.com"), QStringLiteral("presa-1")),
                "invalid-credential");
        }
    }
}

TEST_F(EmbeddedAuthTest, PasswordChangeOrResetEndsTheOtherSessions) {
    struct Row {
        const char *name;
        std::function<void(EmbeddedAuthService &)> change;
        // A password change spares the session that made it, while a reset ends the account's
        // sessions without exception.
        bool changerKeepsItsSession;
    };
    const std::vector<Row> rows = {
        {"password change",
         [](auto &a) { ASSERT_TRUE(run(a.updatePassword(QStringLiteral("cambiata-1"))).ok()); },
         true},
        {"password reset",
         [this](auto &a) {
             ASSERT_TRUE(run(a.sendPasswordResetEmail(QStringLiteral("anna@example.com"))).ok());
             ASSERT_TRUE(
                 run(a.applyActionCode(outbox(a).back().code, QStringLiteral("cambiata-1"))).ok());
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(dbPath());
        QFile::remove(dbPath() + QStringLiteral("-wal"));
        QFile::remove(dbPath() + QStringLiteral("-shm"));
        // Two separate keyrings stand for two devices, each holding the secret of its own session
        // in the one shared database.
        auto elsewhere = std::make_shared<orv::test::FakeKeyring>();
        auto here = std::make_shared<orv::test::FakeKeyring>();
        {
            auto first = open(elsewhere);
            create(*first);
            auto second = open(here);
            ASSERT_EQ(signInCode(*second, QStringLiteral("anna@example.com"), kPassword), "");
            // The change is made from the second service, so the first one's session counts as one
            // of the others.
            row.change(*second);
        }
        // Both services were closed without signing out, so the secrets still in the keyrings are
        // tried against the database, which alone decides which session is alive.
        auto restoredElsewhere = open(elsewhere);
        run(restoredElsewhere->restoreSession());
        EXPECT_FALSE(restoredElsewhere->currentUser());
        auto restoredHere = open(here);
        run(restoredHere->restoreSession());
        EXPECT_EQ(restoredHere->currentUser().has_value(), row.changerKeepsItsSession);
    }
}

// Run by the test below as a second process on the same file: signs the
// account in and changes its password, which ends the account's other sessions.
TEST(EmbeddedAuthSecondProcess, DISABLED_ChangesThePassword) {
    // The DISABLED_ prefix keeps ordinary runs away from this test. This variable guards the case
    // where someone runs disabled tests by hand and no database was handed over.
    const QString path = qEnvironmentVariable("ORV_TEST_SECOND_PROCESS_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "only as the second process of a test";
    EmbeddedAuthOptions options;
    options.databasePath = path;
    options.hashCost = orv::auth::PasswordHashCost::minimum();
    // No keyring is passed: the session is needed only while this process runs.
    auto auth = EmbeddedAuthService::open(options, nullptr);
    ASSERT_TRUE(auth.ok());
    ASSERT_TRUE(
        run(auth.value()->signInWithEmailAndPassword(QStringLiteral("anna@example.com"), kPassword))
            .ok());
    ASSERT_TRUE(run(auth.value()->updatePassword(QStringLiteral("cambiata-1"))).ok());
}

// A running program whose session another process ended (here by changing the
// password) is signed out at its next token renewal, with or without a keyring.
TEST_F(EmbeddedAuthTest, ASessionEndedInAnotherProcessEndsAtTheNextRenewal) {
    for (const bool withKeyring : {true, false}) {
        SCOPED_TRACE(withKeyring ? "with a keyring" : "without a keyring");
        // Starts each round with a fresh database, so that create() can register the same address
        // again.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(dbPath() + QLatin1String(suffix));
        // One branch is converted explicitly because shared pointers to two different keyring
        // classes have no common type for the conditional operator.
        auto running = open(withKeyring ? std::shared_ptr<orv::auth::Keyring>(keyring)
                                        : std::make_shared<orv::test::DeadKeyring>());
        create(*running);
        // Forces a new token now, so its hour is counted from the clock's present position.
        ASSERT_TRUE(run(running->idToken(true)).ok());

        QProcess second;
        // Starts from the inherited environment, so the child keeps what it needs to run, such as
        // library paths, and gets the database path in addition.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_TEST_SECOND_PROCESS_DB"), dbPath());
        second.setProcessEnvironment(env);
        // On Linux this link names the running executable, so the test starts its own binary
        // again. The filter limits the child to the helper test, and the other flag is needed
        // because that test is disabled.
        second.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=EmbeddedAuthSecondProcess.*")});
        ASSERT_TRUE(second.waitForFinished(60000));
        // A failed check in the child gives a nonzero exit code; its output is shown here because
        // it is otherwise lost.
        ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();

        // The token minted before still serves until it is renewed.
        EXPECT_TRUE(run(running->idToken()).ok());
        EXPECT_TRUE(running->currentUser());
        clock.advance(1h);
        // The account still exists, unlike in the test with a deleted account, so the code speaks
        // of the ended session and not of a missing user.
        EXPECT_EQ(run(running->idToken()).errorCode(), "user-token-expired");
        EXPECT_FALSE(running->currentUser());
        EXPECT_TRUE(keyring->values.isEmpty());
    }
}

TEST_F(EmbeddedAuthTest, AnUnknownAddressTakesAsLongAsAWrongPassword) {
    EmbeddedAuthOptions options;
    options.databasePath = dbPath();
    // The higher cost makes one check long enough to measure; at the minimum cost the difference
    // could drown in noise. That is why this test does not use open().
    options.hashCost = orv::auth::PasswordHashCost::interactive();
    auto auth = std::move(EmbeddedAuthService::open(options, keyring)).value();
    const QString hash = orv::auth::hashPassword(kPassword, options.hashCost).value();
    // The shortest of a few runs: other work on the machine only adds time.
    const auto fastest = [](const std::function<void()> &work) {
        // Starts at the largest value so that the first measurement always replaces it.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            work();
            best = std::min(best, timer.nsecsElapsed());
        }
        return best;
    };
    // What a wrong password for a known address costs at least: one check.
    const qint64 oneCheck =
        fastest([&] { run(orv::auth::verifyPasswordAsync(hash, QStringLiteral("sbagliata"))); });
    // Three attempts, fewer than the five that lead to a lock, so each one takes the full path. As
    // an example of the comparison below, if one check takes 50 ms, the sign-in must take more
    // than 5 ms.
    const qint64 unknown = fastest([&] {
        EXPECT_EQ(signInCode(*auth, QStringLiteral("nessuno@example.com"), kPassword),
                  "invalid-credential");
    });
    // Without the dummy check an unknown address answers in microseconds; a
    // wide margin keeps a loaded machine from failing the comparison.
    EXPECT_GT(unknown, oneCheck / 10)
        << "one check " << oneCheck / 1000 << " us, unknown address " << unknown / 1000 << " us";
}

// A password check whose thread cannot start is said as such, for a known
// address and an unknown one, and is no wrong guess: six of them lock
// nothing.
TEST_F(EmbeddedAuthTest, ACheckWithoutAThreadIsNoWrongPassword) {
    auto auth = open();
    create(*auth);
    run(auth->signOut());
    for (const QString &password : {kPassword, QStringLiteral("sbagliata")}) {
        for (const QString &email :
             {QStringLiteral("anna@example.com"), QStringLiteral("nessuno@example.com")}) {
            SCOPED_TRACE((email + QLatin1Char(' ') + password).toStdString());
            orv::auth::detail::failThreadStarts(3);
            const auto signedIn = run(auth->signInWithEmailAndPassword(email, password));
            // Switched off before the ASSERT below, which leaves the test on failure and would
            // otherwise keep the hook set for the tests that follow.
            orv::auth::detail::failThreadStarts(0);
            ASSERT_FALSE(signedIn.ok());
            EXPECT_EQ(signedIn.error().code, QStringLiteral("resource-exhausted"));
            EXPECT_EQ(signedIn.error().message,
                      QStringLiteral("impossibile avviare un thread (risorse insufficienti)"));
        }
    }
    // One more than the five failures that lock an account. The clock stands still, so if these
    // counted, the right password afterwards would be answered with too-many-requests.
    for (int i = 0; i < 6; ++i) {
        orv::auth::detail::failThreadStarts(1);
        EXPECT_EQ(
            signInCode(*auth, QStringLiteral("anna@example.com"), QStringLiteral("sbagliata")),
            "resource-exhausted");
        orv::auth::detail::failThreadStarts(0);
    }
    EXPECT_EQ(signInCode(*auth, QStringLiteral("anna@example.com"), kPassword), "");
}

TEST_F(EmbeddedAuthTest, SimultaneousWrongGuessesAreCountedOneAfterTheOther) {
    auto auth = open();
    create(*auth);
    run(auth->signOut());
    orv::auth::detail::resetPeakConcurrentHashes();
    // A QCoro task starts running when it is created, so all twelve sign-ins are under way before
    // the first one is awaited.
    std::vector<QCoro::Task<orv::core::Result<AuthUser>>> guesses;
    for (int i = 0; i < 12; ++i)
        guesses.push_back(auth->signInWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                           QStringLiteral("sbagliata-%1").arg(i)));
    QMap<QString, int> codes;
    for (auto &guess : guesses)
        ++codes[run(std::move(guess)).errorCode()];
    // Five guesses are checked and the other seven meet the lock, twelve in all. If the checks ran
    // side by side before their failures were counted, more than five guesses would get a real
    // answer.
    EXPECT_EQ(codes.value(QStringLiteral("invalid-credential")), 5);
    EXPECT_EQ(codes.value(QStringLiteral("too-many-requests")), 7);
    EXPECT_EQ(signInCode(*auth, QStringLiteral("anna@example.com"), kPassword),
              "too-many-requests");
    EXPECT_LE(orv::auth::detail::peakConcurrentHashes(), 2);
}

TEST_F(EmbeddedAuthTest, HashingRunsOnABoundedPool) {
    // The peak is shared by the whole process, so it must be cleared first or it would include
    // earlier tests.
    orv::auth::detail::resetPeakConcurrentHashes();
    std::vector<QCoro::Task<orv::core::Result<QString>>> hashes;
    // Eight jobs at the higher cost take long enough to overlap if nothing held them back; quick
    // ones might finish one by one and prove nothing.
    for (int i = 0; i < 8; ++i)
        hashes.push_back(orv::auth::hashPasswordAsync(QStringLiteral("parola-%1").arg(i),
                                                      orv::auth::PasswordHashCost::interactive()));
    for (auto &hash : hashes)
        EXPECT_TRUE(run(std::move(hash)).ok());
    // Shows that the counter was really fed; without this, a peak of 0 would satisfy the upper
    // bound too.
    EXPECT_GE(orv::auth::detail::peakConcurrentHashes(), 1);
    EXPECT_LE(orv::auth::detail::peakConcurrentHashes(), 2);
}

TEST_F(EmbeddedAuthTest, ControlCharactersInAnAddressAreRefused) {
    auto auth = open(nullptr, /*allowDirect=*/true);
    // With a user signed in and direct changes allowed, the address itself is the only reason left
    // for a refusal.
    create(*auth);
    // Covers line ends, a control character and a tab inside the address, and DEL at its end.
    // U+202E, the right-to-left override, is a formatting character and not a control character,
    // so a plain test for control codes would miss it.
    for (const QString &email :
         {QStringLiteral("bea@example.com\n"), QStringLiteral("bea@example.com\r"),
          QStringLiteral("bea\x01@example.com"), QStringLiteral("bea@exam\tple.com"),
          QStringLiteral("bea@example.com") + QChar(0x202E),
          QStringLiteral("bea@example.com\x7f")}) {
        SCOPED_TRACE(email.toStdString());
        EXPECT_EQ(run(auth->updateEmail(email)).errorCode(), "invalid-email");
        EXPECT_EQ(run(auth->verifyBeforeUpdateEmail(email)).errorCode(), "invalid-email");
        auto other = open();
        EXPECT_EQ(run(other->createUserWithEmailAndPassword(email, kPassword)).errorCode(),
                  "invalid-email");
    }
}

TEST(PasswordHashForm, OnlyACompleteArgon2idHashIsAccepted) {
    const QString good =
        orv::auth::hashPassword(QStringLiteral("segreta-1"), orv::auth::PasswordHashCost::minimum())
            .value();
    // The text begins with a dollar sign, so field 0 is empty; fields 1 to 3 are the algorithm,
    // the version and the cost parameters.
    const QString params = good.section(QLatin1Char('$'), 0, 3); // "$argon2id$v=19$m=..,t=..,p=1"
    const QString tail = good.section(QLatin1Char('$'), 4);      // salt and hash
    struct Row {
        const char *name;
        QString hash;
        bool accepted;
    };
    // Each refused row spoils one aspect of a hash that is otherwise good, so nothing else
    // explains the refusal. The cost rows matter because checking a password would spend what the
    // hash asks for: m counts KiB, so 4294967295 means about 4 TiB.
    const std::vector<Row> rows = {
        {"as made", good, true},
        {"prefix only", QStringLiteral("$argon2id$"), false},
        {"cut short", good.left(good.size() - 10), false},
        {"without the hash", good.section(QLatin1Char('$'), 0, 4), false},
        {"trailing line break", good + QLatin1Char('\n'), false},
        {"argon2i",
         QString(good).replace(QStringLiteral("$argon2id$"), QStringLiteral("$argon2i$")), false},
        {"other version", QString(good).replace(QStringLiteral("v=19"), QStringLiteral("v=16")),
         false},
        {"terabytes of memory", QStringLiteral("$argon2id$v=19$m=4294967295,t=2,p=1$") + tail,
         false},
        {"thousands of passes", QStringLiteral("$argon2id$v=19$m=65536,t=5000,p=1$") + tail, false},
        {"salt not base64",
         params + QStringLiteral("$!!!!!!!!!!!!!!!!!!!!!!$") + good.section(QLatin1Char('$'), 5),
         false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(orv::auth::isPasswordHash(row.hash), row.accepted) << row.name;
}

} // namespace
