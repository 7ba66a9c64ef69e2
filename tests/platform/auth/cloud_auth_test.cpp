/*
 * Tests the cloud sign-in client against a scripted HTTP server on loopback. The fixture answers
 * sign-in, token refresh and account lookup with good replies unless a test puts another reply in
 * "scripted" for that path. Tests then look at three places: the result of the call, the current
 * user, and what is left in the fake keyring. Token expiry and deadlines are reached by advancing
 * a test clock, so hours pass without waiting. One test leaves the fixture out and points the
 * client at a port where nobody listens.
 */
#include "platform/auth/cloud_auth_service.h"
#include "platform/core/clock.h"
#include "tests/peers/loopback_http_server.h"
#include "tests/support/fake_keyring.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using orv::auth::CloudAuthOptions;
using orv::auth::CloudAuthService;
using orv::test::LoopbackHttpServer;
using orv::test::run;
using Response = LoopbackHttpServer::Response;

namespace {

TEST(CloudAuthErrors, ServiceMessagesMapToCodeNames) {
    // The service may append " : " and a detail to its message, as in the weak-password row; the
    // code must come from the part before it.
    const std::vector<std::pair<const char *, const char *>> rows = {
        {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
        {"INVALID_PASSWORD", "invalid-credential"},
        {"EMAIL_NOT_FOUND", "invalid-credential"},
        {"EMAIL_EXISTS", "email-already-in-use"},
        {"INVALID_EMAIL", "invalid-email"},
        {"WEAK_PASSWORD : Password should be at least 6 characters", "weak-password"},
        {"USER_DISABLED", "user-disabled"},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled",
         "too-many-requests"},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
        {"OPERATION_NOT_ALLOWED", "operation-not-allowed"},
        {"TOKEN_EXPIRED", "user-token-expired"},
    };
    for (const auto &[message, code] : rows) {
        const auto error = CloudAuthService::errorFromService(QString::fromLatin1(message));
        EXPECT_EQ(error.code, QString::fromLatin1(code)) << message;
        EXPECT_FALSE(error.message.isEmpty()) << message;
    }
    // An unlisted message falls back to internal-error but keeps its full text, detail included,
    // so the cause is not lost.
    const auto unknown = CloudAuthService::errorFromService(QStringLiteral("QUOTA_EXCEEDED : x"));
    EXPECT_EQ(unknown.code, QStringLiteral("internal-error"));
    EXPECT_EQ(unknown.message, QStringLiteral("QUOTA_EXCEEDED : x"));
}

// A scripted sign-in service on loopback.
class CloudAuthLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server must listen first, because its port becomes part of the options given to the
        // service below.
        ASSERT_TRUE(server.listen());
        server.setHandler([this](const LoopbackHttpServer::Request &r) { return answer(r); });
        auth = std::make_unique<CloudAuthService>(
            CloudAuthOptions{QStringLiteral("chiave"),
                             QStringLiteral("127.0.0.1:%1").arg(server.port())},
            keyring);
    }

    Response answer(const LoopbackHttpServer::Request &r) {
        // The query is cut off, so scripted paths are written without the "?key=" part.
        const QByteArray path = r.path.left(r.path.indexOf('?'));
        if (auto it = scripted.find(path); it != scripted.end())
            return it->second;
        // One body serves both endpoints: sign-in uses the camel-case names and refresh the ones
        // with underscores. The suffix therefore shows where a token came from, "-1" for sign-in
        // and "-2" for refresh.
        if (path.endsWith("accounts:signInWithPassword") || path.endsWith("/v1/token"))
            return Response::json(
                200, R"({"idToken":"id-1","refreshToken":"refresh-1","expiresIn":"3600",
                         "id_token":"id-2","refresh_token":"refresh-2","expires_in":"3600"})");
        if (path.endsWith("accounts:lookup"))
            return Response::json(
                200, R"({"users":[{"localId":"u1","email":"anna@example.com","emailVerified":true,
                        "lastLoginAt":"1768467600000",
                        "providerUserInfo":[{"providerId":"password","rawId":"anna@example.com"}]}]})");
        return Response::json(404, R"({"error":{"message":"NOT_FOUND"}})");
    }

    void signIn() {
        // The trailing space in the password lets a test see that it is sent untrimmed. A
        // successful sign-in costs two requests, the sign-in itself and the account lookup.
        auto user = run(auth->signInWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                         QStringLiteral("pass word ")));
        ASSERT_TRUE(user.ok()) << user.error().message.toStdString();
    }

    // Members are destroyed in reverse order, so the service goes first, while the server, clock
    // and keyring it works with still exist.
    LoopbackHttpServer server;
    std::map<QByteArray, Response> scripted;
    orv::core::ScopedClock clock;
    std::shared_ptr<orv::test::FakeKeyring> keyring = std::make_shared<orv::test::FakeKeyring>();
    std::unique_ptr<CloudAuthService> auth;
};

TEST_F(CloudAuthLoopbackTest, SignInSendsTheRestCallsAndKeepsOnlyTheRefreshToken) {
    signIn();
    // Index 0 is the sign-in and index 1 the lookup, so the later refresh has to be index 2.
    ASSERT_EQ(server.requests().size(), 2);
    const auto &signInRequest = server.requests()[0];
    EXPECT_EQ(signInRequest.path,
              "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=chiave");
    const auto body = QJsonDocument::fromJson(signInRequest.body).object();
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), QStringLiteral("pass word "));
    EXPECT_TRUE(body.value(QStringLiteral("returnSecureToken")).toBool());

    const auto user = auth->currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->uid, QStringLiteral("u1"));
    EXPECT_TRUE(user->emailVerified);
    // The reply carries this time as a string of milliseconds since the epoch.
    EXPECT_EQ(user->lastSignInTime, QDateTime::fromMSecsSinceEpoch(1768467600000, Qt::UTC));
    EXPECT_EQ(keyring->values.values(), QStringList{QStringLiteral("refresh-1")});
    // Still within its 3600 s, so the token is handed out without a request. The refresh being
    // found at index 2 below confirms it.
    EXPECT_EQ(run(auth->idToken()).value(), QStringLiteral("id-1"));

    // Expired: refreshed through the token endpoint with a form body.
    clock.advance(std::chrono::hours(1));
    EXPECT_EQ(run(auth->idToken()).value(), QStringLiteral("id-2"));
    const auto &refresh = server.requests()[2];
    EXPECT_EQ(refresh.path, "/securetoken.googleapis.com/v1/token?key=chiave");
    const QUrlQuery form(QString::fromUtf8(refresh.body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
    // The refresh reply brought a new refresh token, which must replace the stored one; keeping
    // the old one would break the next refresh or start.
    EXPECT_EQ(keyring->values.values(), QStringList{QStringLiteral("refresh-2")});
}

TEST_F(CloudAuthLoopbackTest, FailedRepliesBecomeErrorsAndChangeNothing) {
    signIn();
    struct Row {
        const char *name;
        Response response;
        const char *code;
    };
    // The first four rows deliver an HTTP reply, so they end in the mapped code or in
    // internal-error. Only the dropped connection, which gives no reply at all, counts as a
    // network failure.
    const std::vector<Row> rows = {
        {"too old",
         Response::json(400, R"({"error":{"message":"CREDENTIAL_TOO_OLD_LOGIN_AGAIN"}})"),
         "requires-recent-login"},
        {"not allowed", Response::json(400, R"({"error":{"message":"OPERATION_NOT_ALLOWED"}})"),
         "operation-not-allowed"},
        {"malformed body", Response::json(200, "<html>"), "internal-error"},
        {"error without body", Response::json(503, ""), "internal-error"},
        {"dropped connection", Response::drop(), "network-request-failed"},
    };
    for (const Row &row : rows) {
        // Only the update endpoint is overridden, and each row replaces the one before, so the
        // session from signIn() is shared by all rows.
        scripted["/identitytoolkit.googleapis.com/v1/accounts:update"] = row.response;
        EXPECT_EQ(run(auth->updateEmail(QStringLiteral("nuova@example.com"))).errorCode(),
                  QString::fromLatin1(row.code))
            << row.name;
        // A refused change must leave the user signed in with the old address.
        ASSERT_TRUE(auth->currentUser()) << row.name;
        EXPECT_EQ(auth->currentUser()->email, QStringLiteral("anna@example.com"));
    }
}

TEST_F(CloudAuthLoopbackTest, SignInReplyWithoutTokenSignsNobodyIn) {
    // Status 200 alone must not count as success: without tokens in the body there is no session
    // to keep.
    scripted["/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"] =
        Response::json(200, "{}");
    EXPECT_EQ(run(auth->signInWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                   QStringLiteral("password")))
                  .errorCode(),
              QStringLiteral("internal-error"));
    EXPECT_FALSE(auth->currentUser());
    EXPECT_TRUE(keyring->values.isEmpty());
}

TEST_F(CloudAuthLoopbackTest, RefusedRefreshSignsOut) {
    signIn();
    scripted["/securetoken.googleapis.com/v1/token"] =
        Response::json(400, R"({"error":{"message":"TOKEN_EXPIRED"}})");
    // Two hours exceed the 3600 s lifetime, so idToken() has to use the refresh endpoint. Unlike a
    // failed e-mail change, a refused refresh ends the session and empties the keyring.
    clock.advance(std::chrono::hours(2));
    EXPECT_EQ(run(auth->idToken()).errorCode(), QStringLiteral("user-token-expired"));
    EXPECT_FALSE(auth->currentUser());
    EXPECT_TRUE(keyring->values.isEmpty());
}

TEST_F(CloudAuthLoopbackTest, SignInRefusesRepliesItCannotTrust) {
    // Has no handler, so it would answer 404, but it would still record a request. An empty list
    // at the end proves that nobody followed the redirect.
    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    // A 307 keeps the method and body, so a client that followed it would send the password to the
    // other server.
    Response redirect = Response::json(307, "");
    redirect.headers.append(
        {"Location", elsewhere.url(QStringLiteral("/v1/accounts:signInWithPassword")).toEncoded()});
    // Inserts the lifetime as a JSON string: tokens("-5") yields
    // {"idToken":"id-1","refreshToken":"r-1","expiresIn":"-5"}.
    const auto tokens = [](const char *expiresIn) {
        return Response::json(200, QByteArray(R"({"idToken":"id-1","refreshToken":"r-1",)") +
                                       R"("expiresIn":")" + expiresIn + R"("})");
    };
    struct Row {
        const char *name;
        const char *path;
        Response response;
        const char *message;
    };
    // The huge lifetime is the largest signed 64-bit number, so turning it into milliseconds or
    // adding it to the current time would overflow. In the last row the tokens themselves are fine
    // and the lookup fails, so a refresh token already received must not stay in the keyring
    // either.
    const std::vector<Row> rows = {
        {"redirect", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword", redirect,
         "il servizio ha risposto con un reindirizzamento (HTTP 307), non seguito"},
        {"reply over the size limit",
         "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
         Response::json(200, QByteArray(33 * 1024 * 1024, ' ')),
         "risposta del servizio troppo grande"},
        {"huge lifetime", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
         tokens("9223372036854775807"), "risposta non valida del servizio"},
        {"negative lifetime", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
         tokens("-5"), "risposta non valida del servizio"},
        {"user without uid", "/identitytoolkit.googleapis.com/v1/accounts:lookup",
         Response::json(200, R"({"users":[{"email":"anna@example.com"}]})"),
         "risposta non valida del servizio"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the previous row's override; the lookup row needs the normal sign-in reply to get
        // as far as the lookup.
        scripted.clear();
        scripted[row.path] = row.response;
        const auto result = run(auth->signInWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                                 QStringLiteral("password")));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, QStringLiteral("internal-error"));
        EXPECT_EQ(result.error().message, QString::fromUtf8(row.message));
        EXPECT_FALSE(auth->currentUser());
        EXPECT_TRUE(keyring->values.isEmpty());
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the password went to the redirect's address";
}

TEST_F(CloudAuthLoopbackTest, EachOperationHasOneDeadlineOnThePlatformClock) {
    struct Row {
        const char *name;
        const char *heldPath;
        std::function<QCoro::Task<orv::core::Status>(CloudAuthService &)> operation;
    };
    const std::vector<Row> rows = {
        {"sign-in", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
         [](CloudAuthService &a) -> QCoro::Task<orv::core::Status> {
             // Signing in yields a user, so the result is reduced to a Status to fit the signature
             // both rows share.
             auto user = co_await a.signInWithEmailAndPassword(QStringLiteral("anna@example.com"),
                                                               QStringLiteral("password"));
             co_return user ? orv::core::Status() : orv::core::Status(user.error());
         }},
        {"verification e-mail refreshing the token first", "/securetoken.googleapis.com/v1/token",
         [](CloudAuthService &a) { return a.sendEmailVerification(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        scripted.clear();
        // The overrides were just cleared, so this sign-in gets the normal replies. It has to come
        // before the clock moves, or the second row would have no expired token to refresh.
        if (!auth->currentUser())
            signIn();
        clock.advance(std::chrono::hours(2)); // the ID token has expired
        scripted[row.heldPath] = Response::hold();
        const auto before = server.requests().size();
        auto task = row.operation(*auth);
        // The clock may move only once the held request has arrived; otherwise the operation might
        // not be waiting yet and the 30 s would be measured from the wrong moment.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > before; }, 5000));
        // 29999 ms must not end the operation and 1 ms more, 30000 in total, must. The short real
        // wait in between runs the event loop, so that a timeout firing too early would show.
        clock.advance(std::chrono::milliseconds(29999));
        QTest::qWait(20);
        EXPECT_FALSE(task.isReady());
        clock.advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
        EXPECT_EQ(QCoro::waitFor(std::move(task)).errorCode(),
                  QStringLiteral("network-request-failed"));
        // Aborts the held socket so that it does not linger into the next row.
        server.closeHeld();
    }
}

TEST(CloudAuthNetwork, NoServiceGivesNetworkRequestFailed) {
    quint16 port = 0;
    {
        // Borrows a free port and gives it back at the end of the block, which leaves a number
        // where a connection should be refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    CloudAuthService auth(
        CloudAuthOptions{QStringLiteral("k"), QStringLiteral("127.0.0.1:%1").arg(port)}, nullptr);
    EXPECT_EQ(
        run(auth.signInWithEmailAndPassword(QStringLiteral("a@b.it"), QStringLiteral("123456")))
            .errorCode(),
        QStringLiteral("network-request-failed"));
    EXPECT_EQ(run(auth.sendPasswordResetEmail(QStringLiteral("a@b.it"))).errorCode(),
              QStringLiteral("network-request-failed"));
}

} // namespace
