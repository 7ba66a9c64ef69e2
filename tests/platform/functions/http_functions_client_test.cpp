// The callable-function client against a loopback HTTP server.
#include "platform/core/clock.h"
#include "platform/core/delay.h"
#include "platform/functions/http_functions_client.h"
#include "tests/peers/loopback_http_server.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::functions {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;

// Parses a single JSON value of any kind. The text is wrapped in a list because a QJsonDocument
// holds an object or a list at its top, not a bare number, text or null; the value is then taken
// out again.
QJsonValue json(const char *text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// Each test gets its own server, already listening before the body runs, so recorded requests
// never carry over from one test to the next.
class HttpFunctionsClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    FunctionsEndpoint endpoint() const {
        // The port is read from the listening server, so this is valid only after SetUp.
        return FunctionsEndpoint{QStringLiteral("demo-test"), QStringLiteral("europe-west1"),
                                 QStringLiteral("127.0.0.1:%1").arg(server.port())};
    }

    // Makes one call with a client that lives just as long as the call. The 5 s limit runs on real
    // time unless the test has installed a ScopedClock.
    CallResult callOnce(const QString &name, const QJsonObject &args = {},
                        IdTokenProvider token = {}) {
        HttpFunctionsClient client(endpoint(), std::move(token));
        return QCoro::waitFor(client.call(name, args, 5s));
    }

    LoopbackHttpServer server;
};

TEST_F(HttpFunctionsClientTest, PostsTheArgumentsAsDataWithTheBearerToken) {
    server.setHandler([](const auto &) {
        return LoopbackHttpServer::Response::json(200, R"({"result":{"ok":true}})");
    });
    const QJsonObject args{{QStringLiteral("tipo"), QStringLiteral("totale")},
                           {QStringLiteral("n"), 3},
                           {QStringLiteral("lista"), QJsonArray{1, QStringLiteral("due")}}};
    IdTokenProvider token = []() -> QCoro::Task<core::Result<QString>> {
        co_return QStringLiteral("token-123");
    };

    const CallResult result = callOnce(QStringLiteral("contaPending"), args, token);

    ASSERT_TRUE(result.ok()) << result.error().code.toStdString();
    // Asserted rather than expected, because first() on an empty list would be invalid.
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/demo-test/europe-west1/contaPending");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-123");
    // The arguments travel under a single "data" key, and the comparison of the whole body shows
    // that nothing else is sent beside it.
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
              (QJsonObject{{QStringLiteral("data"), args}}));
}

TEST_F(HttpFunctionsClientTest, SendsNoTokenWhenNobodyIsSignedIn) {
    server.setHandler(
        [](const auto &) { return LoopbackHttpServer::Response::json(200, R"({"result":null})"); });
    // Three ways of being signed out: no provider at all, a provider that yields an empty token,
    // and one that fails. In each case the call still goes out and succeeds, only without the
    // header.
    const std::vector<IdTokenProvider> signedOut{
        {},
        []() -> QCoro::Task<core::Result<QString>> { co_return QString(); },
        []() -> QCoro::Task<core::Result<QString>> {
            co_return core::Error{QStringLiteral("no-current-user"), {}};
        },
    };
    for (const IdTokenProvider &provider : signedOut)
        EXPECT_TRUE(callOnce(QStringLiteral("f"), {}, provider).ok());
    ASSERT_EQ(server.requests().size(), 3);
    for (const auto &request : server.requests())
        EXPECT_FALSE(request.headers.contains("authorization"));
}

// One server reply and the outcome expected from it. A failure row that leaves out the message
// expects an empty one, so text the client would make up by itself fails the row.
struct ReplyCase {
    const char *label;
    int status;
    QByteArray body;
    // Success: the reply; failure: code, message and details.
    bool ok;
    const char *value; // JSON of the reply, or of the details
    const char *code = "";
    const char *message = "";
};

TEST_F(HttpFunctionsClientTest, MapsEveryReplyToAValueOrACodedError) {
    // The number is 2^53 + 1, the first positive integer a double cannot hold: it would turn into
    // 9007199254740992. It comes wrapped as text with a type name and has to come out as a plain
    // integer.
    const char *longWrapped =
        R"({"result":{"n":{"@type":"type.googleapis.com/google.protobuf.Int64Value","value":"9007199254740993"}}})";
    // A known status name in the error body decides the code whatever the HTTP status is:
    // NOT_FOUND on a 200 gives "not-found". Without a usable error object the HTTP status decides,
    // so an empty 409 gives "aborted" and 418 gives "unknown". A 200 whose body has neither a
    // result nor an error counts as "internal" with a fixed message.
    const std::vector<ReplyCase> cases{
        {"map", 200, R"({"result":{"count":4}})", true, R"({"count":4})"},
        {"null", 200, R"({"result":null})", true, "null"},
        {"number", 200, R"({"result":3})", true, "3"},
        {"text", 200, R"({"result":"ciao"})", true, R"("ciao")"},
        {"list", 200, R"({"result":[1,"a",null]})", true, R"([1,"a",null])"},
        {"legacy data key", 200, R"({"data":{"a":1}})", true, R"({"a":1})"},
        {"64-bit integer", 200, longWrapped, true, R"({"n":9007199254740993})"},
        {"error with everything", 403,
         R"({"error":{"status":"PERMISSION_DENIED","message":"Negato","details":{"why":"ruolo"}}})",
         false, R"({"why":"ruolo"})", "permission-denied", "Negato"},
        {"error without message", 400, R"({"error":{"status":"FAILED_PRECONDITION"}})", false,
         "null", "failed-precondition"},
        {"error body on 200", 200, R"({"error":{"status":"NOT_FOUND","message":"m"}})", false,
         "null", "not-found", "m"},
        {"null details kept", 500, R"({"error":{"status":"INTERNAL","details":null}})", false,
         "null", "internal"},
        {"unknown status name", 500, R"({"error":{"status":"NONSENSE","message":"m"}})", false,
         "null", "internal", "internal"},
        {"message not a text", 400, R"({"error":{"status":"INVALID_ARGUMENT","message":42}})",
         false, "null", "invalid-argument"},
        {"error not an object", 500, R"({"error":"boom"})", false, "null", "internal"},
        {"garbage on 200", 200, "<html>oops</html>", false, "null", "internal",
         "Risposta del server non valida"},
        {"empty 200", 200, "", false, "null", "internal", "Risposta del server non valida"},
        {"list body on 200", 200, "[1,2]", false, "null", "internal",
         "Risposta del server non valida"},
        {"no result key", 200, R"({"other":1})", false, "null", "internal",
         "Risposta del server non valida"},
        {"truncated json", 200, R"({"result":{"a":)", false, "null", "internal",
         "Risposta del server non valida"},
        {"400 html", 400, "<html/>", false, "null", "invalid-argument"},
        {"401", 401, "", false, "null", "unauthenticated"},
        {"403", 403, "", false, "null", "permission-denied"},
        {"404", 404, "Not Found", false, "null", "not-found"},
        {"409", 409, "", false, "null", "aborted"},
        {"429", 429, "", false, "null", "resource-exhausted"},
        {"500 garbage", 500, "{{{", false, "null", "internal"},
        {"501", 501, "", false, "null", "unimplemented"},
        {"503", 503, "busy", false, "null", "unavailable"},
        {"504", 504, "", false, "null", "deadline-exceeded"},
        {"418", 418, "", false, "null", "unknown"},
        {"redirect not followed", 302, "", false, "null", "internal",
         "Il server ha risposto con un reindirizzamento (HTTP 302)"},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.label);
        // The row is captured by reference, which holds because callOnce finishes the exchange
        // before the loop moves on.
        server.setHandler([&c](const auto &) {
            auto response = LoopbackHttpServer::Response::json(c.status, c.body);
            // Gives the redirect a target to go to. The expected message names HTTP 302, so the
            // row passes only if the client stops at this first reply.
            if (c.status == 302)
                response.headers.append(
                    qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:1/elsewhere")));
            return response;
        });
        const CallResult result = callOnce(QStringLiteral("f"));
        // Asserted, since the branches below read the value or the error according to it.
        ASSERT_EQ(result.ok(), c.ok) << result.errorCode().toStdString();
        if (c.ok) {
            EXPECT_EQ(result.value(), json(c.value));
        } else {
            EXPECT_EQ(result.error().code, QString::fromLatin1(c.code));
            EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
            // Details the server did not send are expected as JSON null, which equals a
            // default-built QJsonValue.
            EXPECT_EQ(result.error().details, json(c.value));
        }
    }
}

TEST_F(HttpFunctionsClientTest, AnAttemptLongerThanTheTimeoutIsDeadlineExceeded) {
    // The timeout runs on this hand-driven clock while the sockets work in real time, so the test
    // alternates between advancing the clock and letting the event loop run.
    core::ScopedClock clock;
    server.setHandler([](const auto &) { return LoopbackHttpServer::Response::hold(); });
    HttpFunctionsClient client(endpoint());

    auto task = client.call(QStringLiteral("lenta"), QJsonObject{}, 30s);
    // The request has to reach the server before time moves; otherwise the deadline could pass
    // before the exchange had begun, and a reply that never comes would not be what is tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 5000));
    // One millisecond short of the limit: the call must still be open here and end with the next
    // millisecond.
    clock.advance(30s - 1ms);
    // Gives the event loop a moment of real time, so that a call ending too early would show.
    QTest::qWait(20);
    EXPECT_FALSE(task.isReady());
    clock.advance(1ms);
    const CallResult result = QCoro::waitFor(std::move(task));

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, QStringLiteral("deadline-exceeded"));
    // The call must leave no timer behind on the clock once it has ended.
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(HttpFunctionsClientTest, TheDeadlineCountsFromTheStartOfTheCallTokenIncluded) {
    // Each row sets how long the token takes against a limit of 3 s for the whole call.
    struct Row {
        const char *name;
        std::chrono::milliseconds tokenTakes;
        bool requestSent; // before the deadline
    };
    const std::vector<Row> rows = {
        {"slow token refresh", 2s, true},
        {"token refresh that never ends", 24h, false},
    };
    server.setHandler([](const auto &) { return LoopbackHttpServer::Response::hold(); });
    // With a token that takes 2 s the request goes out at 2 s and the call must end at 3 s; a
    // limit counted from the request would end it at 5 s. With a token that takes 24 h the call
    // must also end at 3 s, without any request.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        core::ScopedClock clock;
        const auto takes = row.tokenTakes;
        IdTokenProvider token = [takes]() -> QCoro::Task<core::Result<QString>> {
            co_await core::delay(takes);
            co_return QStringLiteral("t");
        };
        HttpFunctionsClient client(endpoint(), token);
        // The server is shared by the rows and keeps its requests, so each row compares against
        // the count at its start.
        const auto sentBefore = server.requests().size();
        auto task = client.call(QStringLiteral("lenta"), QJsonObject{}, 3s);
        clock.advance(2s);
        if (row.requestSent) {
            // The token is ready at 2 s, but sending takes real time. The clock must not go on
            // until the request has arrived, or the deadline could overtake it.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return server.requests().size() > sentBefore; }, 5000));
        }
        clock.advance(1s - 1ms);
        QTest::qWait(20);
        EXPECT_FALSE(task.isReady());
        // Completes the 3 s: 2 s, then 999 ms, then this last millisecond.
        clock.advance(1ms);
        ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
        EXPECT_EQ(QCoro::waitFor(std::move(task)).errorCode(), QStringLiteral("deadline-exceeded"));
        EXPECT_EQ(server.requests().size() > sentBefore, row.requestSent);
        // Ends the connections the handler left open, so that the next row starts without them.
        server.closeHeld();
        // The abandoned token wait ends too, so nothing of the call outlives the row.
        clock.advance(takes);
        // Lets what the clock has just woken run to its end while this row's client and clock
        // still exist.
        QTest::qWait(20);
    }
}

TEST_F(HttpFunctionsClientTest, AReplyOverTheSizeLimitIsCutOff) {
    // 33 MiB of text inside well-formed JSON, so the size is the only reason for the reply to be
    // turned down.
    const QByteArray huge = R"({"result":")" + QByteArray(33 * 1024 * 1024, 'x') + R"("})";
    server.setHandler([&](const auto &) { return LoopbackHttpServer::Response::json(200, huge); });
    const CallResult result = callOnce(QStringLiteral("f"));
    EXPECT_EQ(result.error(),
              (CallError{QStringLiteral("resource-exhausted"),
                         QStringLiteral("Risposta del server troppo grande"), QJsonValue()}));
}

TEST_F(HttpFunctionsClientTest, AnInvalidProjectRegionOrEmulatorIsNamed) {
    // Each row spoils one field of the endpoint, and the message must quote the spoiled value, so
    // that a configuration mistake can be found from the error alone.
    struct Row {
        FunctionsEndpoint endpoint;
        const char *message;
    };
    const std::vector<Row> rows = {
        {{QStringLiteral("evil.com/x"), QStringLiteral("europe-west1"), {}},
         "Id del progetto non valido: \"evil.com/x\""},
        {{QStringLiteral("acme"), QStringLiteral("europe west1"), {}},
         "Regione non valida: \"europe west1\""},
        {{QStringLiteral("acme"), QStringLiteral("europe-west1"), QStringLiteral("http://:5001")},
         "Indirizzo dell'emulatore non valido: \"http://:5001\""},
    };
    for (const Row &row : rows) {
        HttpFunctionsClient client(row.endpoint);
        const CallResult result =
            QCoro::waitFor(client.call(QStringLiteral("f"), QJsonObject{}, 5s));
        // Comparing the whole CallError also fixes the code and the null details.
        EXPECT_EQ(result.error(), (CallError{QStringLiteral("invalid-argument"),
                                             QString::fromUtf8(row.message), QJsonValue()}))
            << row.message;
    }
}

TEST_F(HttpFunctionsClientTest, NoConnectionIsUnavailable) {
    // A connection closed without an answer, then a port nobody listens on.
    server.setHandler([](const auto &) { return LoopbackHttpServer::Response::drop(); });
    const CallResult dropped = callOnce(QStringLiteral("f"));
    EXPECT_EQ(dropped.errorCode(), QStringLiteral("unavailable"));

    // The port comes from a server that listened a moment ago and is destroyed at the end of the
    // inner scope, so the number is a real one with nobody behind it.
    quint16 closedPort = 0;
    {
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.listen());
        closedPort = gone.port();
    }
    // The region is left empty here, which stands for "europe-west1" when the address is built.
    HttpFunctionsClient client(FunctionsEndpoint{
        QStringLiteral("demo-test"), {}, QStringLiteral("127.0.0.1:%1").arg(closedPort)});
    const CallResult refused = QCoro::waitFor(client.call(QStringLiteral("f"), QJsonObject{}, 5s));
    EXPECT_EQ(refused.errorCode(), QStringLiteral("unavailable"));
}

TEST_F(HttpFunctionsClientTest, WithoutAnEndpointACallFailsAtOnce) {
    core::ScopedClock clock;
    HttpFunctionsClient client(FunctionsEndpoint{});
    // Also goes through the overload that takes a QVariantMap.
    auto task = client.call(QStringLiteral("f"), QVariantMap{{QStringLiteral("a"), 1}}, 30s);
    // Neither the clock nor the event loop has run since the call, so the task must have finished
    // inside call() itself, without waiting out the 30 s.
    ASSERT_TRUE(task.isReady());
    const CallResult result = QCoro::waitFor(std::move(task));
    EXPECT_EQ(result.error(), (CallError{QStringLiteral("unavailable"),
                                         QStringLiteral("Server non configurato"), QJsonValue()}));
}

TEST_F(HttpFunctionsClientTest, ANameThatWouldChangeTheAddressIsRefusedUnsent) {
    // The server would answer any request with success, so a name that slipped through would show
    // up as a missing error.
    server.setHandler(
        [](const auto &) { return LoopbackHttpServer::Response::json(200, R"({"result":1})"); });
    // Apart from the empty name, each one would alter the URL: dot segments and slashes change the
    // path, "?" starts a query, "#" a fragment, a blank needs escaping, and "%2F" is an escaped
    // slash.
    for (const char *name : {"", "../admin", "a/b", "f?x=1", "f#x", "f g", "f%2F"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(callOnce(QString::fromLatin1(name)).errorCode(),
                  QStringLiteral("invalid-argument"));
    }
    // The refusal has to come before anything is sent, not from the server's reply.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(FunctionsEndpointTest, BuildsTheAddressOfAFunction) {
    struct Case {
        FunctionsEndpoint endpoint;
        const char *url;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("acme"), QStringLiteral("europe-west1"), {}},
         "https://europe-west1-acme.cloudfunctions.net/fn"},
        {{QStringLiteral("acme"), QString(), {}},
         "https://europe-west1-acme.cloudfunctions.net/fn"},
        {{QStringLiteral("acme"), QStringLiteral("us-central1"), {}},
         "https://us-central1-acme.cloudfunctions.net/fn"},
        {{QStringLiteral("acme"), QStringLiteral("europe-west1"), QStringLiteral("localhost:5001")},
         "http://localhost:5001/acme/europe-west1/fn"},
        {{QStringLiteral("acme"), QStringLiteral("europe-west1"),
          QStringLiteral("http://10.0.2.2:5001")},
         "http://10.0.2.2:5001/acme/europe-west1/fn"},
        {{QString(), QStringLiteral("europe-west1"), QStringLiteral("localhost:5001")}, ""},
        {{QStringLiteral("evil.com/x"), QStringLiteral("europe-west1"), {}}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.endpoint.urlFor(QStringLiteral("fn")).toString(), QString::fromLatin1(c.url))
            << c.url;
    // A default-built endpoint already has its region, so leaving it out and passing an empty one
    // lead to the same address.
    EXPECT_TRUE(FunctionsEndpoint{}.region == QStringLiteral("europe-west1"));
}

} // namespace
} // namespace orv::functions
