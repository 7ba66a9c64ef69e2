// The server-function caller: result shapes, timeouts, retries and their waits,
// against the fake client and against a loopback HTTP server.
#include "actions_fixture.h"
#include "custom_code/actions/call_cloud_function.h"
#include "platform/functions/http_functions_client.h"
#include "tests/peers/loopback_http_server.h"

#include <QTest>

#include <stdexcept>

namespace orv::test {
namespace {

using functions::CallError;

class CallCloudFunctionTest : public ActionsTest {};

QVariant field(const ResultMap &map, const char *key) {
    return map.value(QString::fromLatin1(key));
}

// An object reply becomes the data map itself; a null, number, string or list is wrapped under the
// key "value", so callers get a map in each case.
TEST_F(CallCloudFunctionTest, ASuccessCarriesTheReplyAsAMap) {
    struct Case {
        const char *reply;
        QVariantMap data;
    };
    const std::vector<Case> cases{
        {R"({"a": 1, "b": "x"})", {{"a", qint64(1)}, {"b", QStringLiteral("x")}}},
        {"null", {{"value", QVariant()}}},
        {"3", {{"value", qint64(3)}}},
        {"4.5", {{"value", 4.5}}},
        {R"("testo")", {{"value", QStringLiteral("testo")}}},
        {R"([1, "due"])", {{"value", QVariantList{qint64(1), QStringLiteral("due")}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        fake->answerOnce(QStringLiteral("f"), reply(c.reply));
        const ResultMap result = finish(callCloudFunction(QStringLiteral("f"), {}, 60, 0));
        // The comparison of lists takes order into account, so the keys must come in this sequence
        // as well as be complete.
        EXPECT_EQ(result.keys(), (QStringList{"success", "data", "error", "errorCode"}));
        EXPECT_EQ(field(result, "success"), QVariant(true));
        EXPECT_EQ(field(result, "data").toMap(), c.data);
        EXPECT_TRUE(isNullValue(field(result, "error")));
        EXPECT_TRUE(isNullValue(field(result, "errorCode")));
    }
}

// Both answers are queued before the first call. Five retries are allowed on purpose: a wrong
// retry of the first failure would use up the answer meant for the second call.
TEST_F(CallCloudFunctionTest, AServerFailureCarriesMessageCodeAndDetails) {
    fake->answerOnce(QStringLiteral("f"),
                     CallResult::failure(QStringLiteral("permission-denied"),
                                         QStringLiteral("Non autorizzato"), json(R"({"k": 2})")));
    fake->answerOnce(QStringLiteral("f"), CallResult::failure(QStringLiteral("not-found")));

    const ResultMap withMessage = finish(callCloudFunction(QStringLiteral("f"), {}, 60, 5));
    EXPECT_EQ(withMessage.keys(),
              (QStringList{"success", "data", "error", "errorCode", "errorDetails"}));
    EXPECT_EQ(field(withMessage, "success"), QVariant(false));
    EXPECT_TRUE(isNullValue(field(withMessage, "data")));
    EXPECT_EQ(field(withMessage, "error"), QVariant(QStringLiteral("Non autorizzato")));
    EXPECT_EQ(field(withMessage, "errorCode"), QVariant(QStringLiteral("permission-denied")));
    EXPECT_EQ(field(withMessage, "errorDetails").toMap(), (QVariantMap{{"k", qint64(2)}}));

    // Without a message the code stands in; details the server did not send are null.
    const ResultMap withoutMessage = finish(callCloudFunction(QStringLiteral("f"), {}, 60, 5));
    EXPECT_EQ(field(withoutMessage, "error"), QVariant(QStringLiteral("not-found")));
    // Presence is checked apart from the value, because the key has to be there even when the
    // server sent no details.
    EXPECT_TRUE(withoutMessage.contains(QStringLiteral("errorDetails")));
    EXPECT_TRUE(isNullValue(field(withoutMessage, "errorDetails")));
    // A non-transient code is never retried, whatever the count.
    EXPECT_EQ(fake->calls().size(), 2);
}

// Fails with a C++ exception instead of a failure result. As doCall() is a coroutine, the
// exception is kept in its task and comes out where the caller awaits it.
class ThrowingClient : public functions::FunctionsClient {
public:
    int calls = 0;

protected:
    QCoro::Task<CallResult> doCall(QString, QJsonObject, std::chrono::milliseconds) override {
        ++calls;
        throw std::runtime_error("socket esploso");
    }
};

// An exception is turned into an ordinary result map whose error is the exception's own text. The
// trace differs between builds and platforms, so the test asks only that it is not empty. With
// five retries allowed, a single call shows that "unknown" is final.
TEST_F(CallCloudFunctionTest, AnyOtherFailureIsUnknownWithATraceAndNeverRetried) {
    auto throwing = std::make_shared<ThrowingClient>();
    // Replaces the fake that SetUp() installed; TearDown() removes whichever client is set.
    setFunctionsClient(throwing);

    const ResultMap result = finish(callCloudFunction(QStringLiteral("f"), {}, 60, 5));

    EXPECT_EQ(result.keys(), (QStringList{"success", "data", "error", "errorCode", "stackTrace"}));
    EXPECT_EQ(field(result, "success"), QVariant(false));
    EXPECT_EQ(field(result, "error"), QVariant(QStringLiteral("socket esploso")));
    EXPECT_EQ(field(result, "errorCode"), QVariant(QStringLiteral("unknown")));
    EXPECT_FALSE(field(result, "stackTrace").toString().isEmpty());
    EXPECT_EQ(throwing->calls, 1);
}

TEST_F(CallCloudFunctionTest, WithoutAClientTheCallIsUnavailable) {
    // SetUp() has already installed the fake, so it must be taken out to reach this case.
    setFunctionsClient(nullptr);
    const ResultMap result = finish(callCloudFunction(QStringLiteral("f"), {}, 60, 3));
    EXPECT_EQ(field(result, "errorCode"), QVariant(QStringLiteral("unavailable")));
    EXPECT_EQ(field(result, "error"), QVariant(QStringLiteral("Server non configurato")));
}

// The timeout given in seconds reaches the client in milliseconds, and zero or a negative number
// falls back to 60 s. The arguments cover a string, a number, a flag, a null and a mixed list, to
// check that each survives the conversion to JSON.
TEST_F(CallCloudFunctionTest, SendsTheArgumentsWithTheAttemptTimeout) {
    struct Case {
        int seconds;
        std::chrono::milliseconds expected;
    };
    // A standing answer, since the loop below calls the same function once per case.
    fake->answer(QStringLiteral("f"), reply("{}"));
    const ResultMap args{{QStringLiteral("tipo"), QStringLiteral("totale")},
                         {QStringLiteral("n"), 3},
                         {QStringLiteral("flag"), true},
                         {QStringLiteral("vuoto"), QVariant()},
                         {QStringLiteral("lista"), QVariantList{1, QStringLiteral("a")}}};
    for (const Case &c : std::vector<Case>{{540, 540s}, {30, 30s}, {0, 60s}, {-4, 60s}}) {
        // Without this the count and first() would still refer to the calls of earlier cases.
        fake->clearCalls();
        finish(callCloudFunction(QStringLiteral("f"), args, c.seconds, 0));
        ASSERT_EQ(fake->calls().size(), 1);
        EXPECT_EQ(fake->calls().first().timeout, c.expected) << c.seconds;
        EXPECT_EQ(fake->calls().first().args, json(R"({"tipo": "totale", "n": 3, "flag": true,
                                                       "vuoto": null, "lista": [1, "a"]})")
                                                  .toObject());
    }
}

// Attempts are one more than the retries, which are held between 0 and 5: 7 retries give 6
// attempts and -1 gives 1. Only "unavailable", "deadline-exceeded" and "internal" are tried again;
// the other codes stop after one attempt even with 5 retries.
TEST_F(CallCloudFunctionTest, RetriesOnlyTransientCodesUpToTheClampedCount) {
    core::ScopedClock clock;
    struct Case {
        const char *code;
        int retries;
        int attempts;
    };
    const std::vector<Case> cases{
        {"unavailable", 2, 3},         {"deadline-exceeded", 2, 3}, {"internal", 2, 3},
        {"unavailable", 7, 6},         {"unavailable", -1, 1},      {"internal", 0, 1},
        {"permission-denied", 5, 1},   {"invalid-argument", 5, 1},  {"not-found", 5, 1},
        {"failed-precondition", 5, 1}, {"unknown", 5, 1},           {"resource-exhausted", 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " retries " + std::to_string(c.retries));
        fake->clearCalls();
        fake->answer(QStringLiteral("f"),
                     CallResult::failure(QString::fromLatin1(c.code), QStringLiteral("guasto")));
        const ResultMap result =
            finish(callCloudFunction(QStringLiteral("f"), {}, 60, c.retries), &clock);
        EXPECT_EQ(fake->calls().size(), c.attempts);
        EXPECT_EQ(field(result, "errorCode"), QVariant(QString::fromLatin1(c.code)));
    }
}

// The waits are 500, 1000, 2000, 4000 and 8000 ms, and the expected list holds their running sums,
// as the fake answers without delay.
TEST_F(CallCloudFunctionTest, WaitsFiveHundredMillisecondsDoublingBetweenAttempts) {
    core::ScopedClock clock;
    QList<qint64> attemptTimes;
    const qint64 start = clock.now().toMSecsSinceEpoch();
    fake->setHandler([&](const FakeFunctionsClient::Call &) {
        // Recorded before the answer is built, so the size used in the message is the number of
        // the current attempt, starting at 1.
        attemptTimes.append(clock.now().toMSecsSinceEpoch() - start);
        return std::optional<FakeFunctionsClient::Answer>(FakeFunctionsClient::Answer{
            CallResult::failure(QStringLiteral("internal"),
                                QStringLiteral("tentativo %1").arg(attemptTimes.size()))});
    });

    auto task = callCloudFunction(QStringLiteral("f"), {}, 60, 5);
    // One millisecond short of the first wait, so only the attempt made at time 0 may have
    // happened.
    clock.advance(499ms);
    EXPECT_EQ(attemptTimes.size(), 1);
    const ResultMap result = finish(std::move(task), &clock);

    // finish() steps on from 499 ms, so its steps end at 599, 699 and so on. The round numbers
    // hold only if a timer sees its own due time as the current time, not the end of the step.
    EXPECT_EQ(attemptTimes, (QList<qint64>{0, 500, 1500, 3500, 7500, 15500}));
    // The last attempt's failure is the one returned.
    EXPECT_EQ(field(result, "error"), QVariant(QStringLiteral("tentativo 6")));
    // The 60 s timeout of even the first attempt would still be pending at 15.5 s, so zero shows
    // that finished attempts cancel theirs.
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(CallCloudFunctionTest, ATransientFailureFollowedByAReplySucceeds) {
    core::ScopedClock clock;
    fake->answerOnce(QStringLiteral("f"), CallResult::failure(QStringLiteral("unavailable")));
    fake->answerOnce(QStringLiteral("f"), reply(R"({"ok": true})"));

    auto task = callCloudFunction(QStringLiteral("f"), {}, 60, 2);
    // The first attempt has already failed by now, and the task is waiting out its 500 ms.
    EXPECT_FALSE(task.isReady());
    clock.advance(500ms);
    // The finish() below gets no clock, so an unfinished task would wait there for time that
    // nobody moves.
    ASSERT_TRUE(task.isReady());
    const ResultMap result = finish(std::move(task));
    EXPECT_EQ(field(result, "success"), QVariant(true));
    EXPECT_EQ(field(result, "data").toMap(), (QVariantMap{{"ok", true}}));
    EXPECT_EQ(fake->calls().size(), 2);
}

// The first attempt ends at 30 s, the second starts at 30.5 s after the usual wait, and its answer
// arrives at 31.5 s. The first answer, due at 45 s, is never reached, so a value of 2 can only
// come from the retry.
TEST_F(CallCloudFunctionTest, AnAttemptPastItsTimeoutIsRetriedAsDeadlineExceeded) {
    core::ScopedClock clock;
    // The first answer comes too late (after the 30 s timeout), the second in time.
    fake->answerOnce(QStringLiteral("f"), reply("1"), 45s);
    fake->answerOnce(QStringLiteral("f"), reply("2"), 1s);

    auto task = callCloudFunction(QStringLiteral("f"), {}, 30, 1);
    clock.advance(30s);
    // The timeout has passed but the wait before the retry has not, so there is still one call.
    EXPECT_EQ(fake->calls().size(), 1);
    clock.advance(500ms);
    EXPECT_EQ(fake->calls().size(), 2);
    clock.advance(1s);
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(field(finish(std::move(task)), "data").toMap(), (QVariantMap{{"value", qint64(2)}}));
}

// A page that started a call and was left when its test ended: the held
// answer's clock goes, and the caller unwinds without a failure to show.
QCoro::Task<> chiamaEAnnotaEsito(QStringList *log) {
    try {
        const ResultMap esito = co_await callCloudFunction(QStringLiteral("f"), {}, 60, 0);
        log->append(field(esito, "success").toBool() ? QStringLiteral("success")
                                                     : QStringLiteral("failure shown"));
    } catch (...) {
        log->append(QStringLiteral("unwound"));
        // Thrown on after being noted, so the coroutine ends the way a caller without a handler
        // would.
        throw;
    }
}

TEST_F(CallCloudFunctionTest, AHeldCallWhoseClockEndsUnwindsWithoutAFailure) {
    // Declared outside the block below, because the coroutine writes to it while the clock is
    // being destroyed.
    QStringList log;
    {
        core::ScopedClock clock;
        fake->answerOnce(QStringLiteral("f"), reply("1"), 10s);
        // The coroutine runs at once up to the held answer and lives on after its task object is
        // dropped.
        chiamaEAnnotaEsito(&log); // nobody keeps the task, as a page does
        clock.advance(1s);
        // After 1 s of the 10 s delay nothing has come back, so the entry checked below stems from
        // the end of the clock.
        EXPECT_TRUE(log.isEmpty());
    }
    EXPECT_EQ(log, QStringList{QStringLiteral("unwound")});
}

// The same caller over the real callable protocol.
class CallCloudFunctionLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listening comes first because the client's address needs the port the server got. If it
        // fails, the assertion leaves SetUp() before a client is installed.
        ASSERT_TRUE(server.listen());
        setFunctionsClient(std::make_shared<functions::HttpFunctionsClient>(
            functions::FunctionsEndpoint{QStringLiteral("demo-test"),
                                         QStringLiteral("europe-west1"),
                                         QStringLiteral("127.0.0.1:%1").arg(server.port())}));
    }
    void TearDown() override { setFunctionsClient(nullptr); }

    bool waitForRequests(int n) {
        // Runs Qt's event loop for up to 5 s of real time, whatever a manual clock says, and
        // returns false if the requests do not come.
        return QTest::qWaitFor([&] { return server.requests().size() >= n; }, 5000);
    }

    LoopbackHttpServer server;
};

// The protocol wraps arguments in "data" and replies in "result"; the caller's map shows neither
// wrapper. The error status PERMISSION_DENIED comes out as "permission-denied", the same spelling
// the fake client uses.
TEST_F(CallCloudFunctionLoopbackTest, RepliesAndErrorsTakeTheirShapes) {
    server.setHandler([](const LoopbackHttpServer::Request &request) {
        // The end of the path names the function called; any name other than these two gets the
        // 403 reply.
        if (request.path.endsWith("/mappa"))
            return LoopbackHttpServer::Response::json(200, R"({"result": {"count": 4}})");
        if (request.path.endsWith("/testo"))
            return LoopbackHttpServer::Response::json(200, R"({"result": "fatto"})");
        return LoopbackHttpServer::Response::json(
            403, R"({"error": {"status": "PERMISSION_DENIED", "message": "Vietato",
                               "details": {"ruolo": "hr"}}})");
    });

    const ResultMap mappa = QCoro::waitFor(
        callCloudFunction(QStringLiteral("mappa"),
                          ResultMap{{QStringLiteral("tipo"), QStringLiteral("totale")}}, 30, 0));
    EXPECT_EQ(mappa.value(QStringLiteral("data")).toMap(), (QVariantMap{{"count", qint64(4)}}));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(server.requests().first().body).object(),
              json(R"({"data": {"tipo": "totale"}})").toObject());

    const ResultMap testo = QCoro::waitFor(callCloudFunction(QStringLiteral("testo"), {}, 30, 0));
    EXPECT_EQ(testo.value(QStringLiteral("data")).toMap(),
              (QVariantMap{{"value", QStringLiteral("fatto")}}));

    const ResultMap vietato =
        QCoro::waitFor(callCloudFunction(QStringLiteral("vietato"), {}, 30, 5));
    EXPECT_EQ(vietato.value(QStringLiteral("errorCode")),
              QVariant(QStringLiteral("permission-denied")));
    EXPECT_EQ(vietato.value(QStringLiteral("error")), QVariant(QStringLiteral("Vietato")));
    EXPECT_EQ(vietato.value(QStringLiteral("errorDetails")).toMap(),
              (QVariantMap{{"ruolo", QStringLiteral("hr")}}));
    // One request for each of the three calls: the 403 was not repeated although five retries were
    // allowed.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(CallCloudFunctionLoopbackTest, RetriesAnUnavailableServerAfterTheWaits) {
    core::ScopedClock clock;
    int answered = 0;
    server.setHandler([&](const LoopbackHttpServer::Request &) {
        // Requests 1 and 2 fail and the third succeeds, which is just what two retries allow.
        if (++answered <= 2)
            return LoopbackHttpServer::Response::json(
                503, R"({"error": {"status": "UNAVAILABLE", "message": "Riprova"}})");
        return LoopbackHttpServer::Response::json(200, R"({"result": {"ok": true}})");
    });

    auto task = callCloudFunction(QStringLiteral("f"), {}, 60, 2);
    ASSERT_TRUE(waitForRequests(1));
    // Real time for the 503 to reach the caller and start its wait on the manual clock. Moving the
    // clock earlier could miss that timer, and a retry made without waiting would show up in the
    // count.
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1);
    clock.advance(500ms);
    ASSERT_TRUE(waitForRequests(2));
    QTest::qWait(50); // the reply reaches the caller, which starts its wait
    // The second wait is 1000 ms: 999 must not bring a third request, and the one millisecond that
    // follows must.
    clock.advance(999ms);
    QTest::qWait(20);
    EXPECT_EQ(server.requests().size(), 2);
    clock.advance(1ms);
    ASSERT_TRUE(waitForRequests(3));

    const ResultMap result = QCoro::waitFor(std::move(task));
    EXPECT_EQ(result.value(QStringLiteral("success")), QVariant(true));
}

// A timeout of 0 seconds means the default of 60 s, so the task is still open at 59 s and ends at
// 60 s. The server never answers, and no retries are allowed, so the timeout itself is the result.
TEST_F(CallCloudFunctionLoopbackTest, AHeldConnectionEndsAtTheTimeout) {
    core::ScopedClock clock;
    server.setHandler([](const auto &) { return LoopbackHttpServer::Response::hold(); });

    auto task = callCloudFunction(QStringLiteral("lenta"), {}, 0, 0);
    // The request has to be on its way before the clock moves, so that the held connection is what
    // runs out of time.
    ASSERT_TRUE(waitForRequests(1));
    clock.advance(59s);
    QTest::qWait(20);
    EXPECT_FALSE(task.isReady());
    clock.advance(1s);
    const ResultMap result = QCoro::waitFor(std::move(task));
    EXPECT_EQ(result.value(QStringLiteral("errorCode")),
              QVariant(QStringLiteral("deadline-exceeded")));
    server.closeHeld();
}

} // namespace
} // namespace orv::test
