// The scripted stand-in that page tests use instead of the server.
#include "platform/core/clock.h"
#include "platform/functions/fake_functions_client.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace orv::functions {
namespace {

using namespace std::chrono_literals;

// The answer registered with answerOnce is used before the standing one, although it was
// registered later: the first call gets "unavailable", the second falls back to the count of 4. A
// name without a script gets "not-found".
TEST(FakeFunctionsClientTest, RecordsCallsAndAnswersFromTheScript) {
    FakeFunctionsClient fake;
    fake.answer(QStringLiteral("conta"),
                CallResult::success(QJsonObject{{QStringLiteral("count"), 4}}));
    fake.answerOnce(QStringLiteral("conta"), CallResult::failure(QStringLiteral("unavailable")));

    const QVariantMap args{{QStringLiteral("tipo"), QStringLiteral("totale")}};
    const CallResult first = QCoro::waitFor(fake.call(QStringLiteral("conta"), args, 30s));
    const CallResult second = QCoro::waitFor(fake.call(QStringLiteral("conta"), args, 60s));
    const CallResult unscripted =
        QCoro::waitFor(fake.call(QStringLiteral("altro"), QJsonObject{}, 10s));

    EXPECT_EQ(first.errorCode(), QStringLiteral("unavailable"));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().toObject().value(QStringLiteral("count")).toInt(), 4);
    EXPECT_EQ(unscripted.errorCode(), QStringLiteral("not-found"));

    // The unscripted call is recorded too, which makes three.
    ASSERT_EQ(fake.calls().size(), 3);
    // The call was made with a QVariantMap, yet the record holds the equal JSON object.
    EXPECT_EQ(fake.calls()[0].args,
              (QJsonObject{{QStringLiteral("tipo"), QStringLiteral("totale")}}));
    EXPECT_EQ(fake.calls()[1].timeout, 60s);
    EXPECT_EQ(fake.callsTo(QStringLiteral("altro")).size(), 1);
}

TEST(FakeFunctionsClientTest, AHandlerSeesTheCallAndMayFallThrough) {
    FakeFunctionsClient fake;
    fake.answer(QStringLiteral("f"), CallResult::success(QJsonValue(QStringLiteral("standing"))));
    // The handler is asked before the standing answer, and std::nullopt passes the call on to it.
    fake.setHandler(
        [](const FakeFunctionsClient::Call &call) -> std::optional<FakeFunctionsClient::Answer> {
            // A missing "x" reads as 0, so the second call below falls through to the standing
            // answer.
            if (call.args.value(QStringLiteral("x")).toInt() == 1)
                return FakeFunctionsClient::Answer{CallResult::success(QJsonValue(1))};
            return std::nullopt;
        });
    EXPECT_EQ(
        QCoro::waitFor(fake.call(QStringLiteral("f"), QJsonObject{{QStringLiteral("x"), 1}}, 1s))
            .value(),
        QJsonValue(1));
    EXPECT_EQ(QCoro::waitFor(fake.call(QStringLiteral("f"), QJsonObject{}, 1s)).value(),
              QJsonValue(QStringLiteral("standing")));
}

TEST(FakeFunctionsClientTest, DelayedAnswersFollowTheClockAndTheTimeout) {
    // Time moves only through advance(), so the two-second delay costs no real waiting.
    core::ScopedClock clock;
    FakeFunctionsClient fake;
    fake.answer(QStringLiteral("lenta"), CallResult::success(QJsonValue(7)), 2s);

    // Both calls start at zero and the answer is due at 2 s. The 5 s limit lets it through; the 1
    // s limit expires first, so that call ends halfway with "deadline-exceeded".
    auto inTime = fake.call(QStringLiteral("lenta"), QJsonObject{}, 5s);
    auto tooLate = fake.call(QStringLiteral("lenta"), QJsonObject{}, 1s);
    EXPECT_FALSE(inTime.isReady());
    EXPECT_FALSE(tooLate.isReady());

    clock.advance(1s);
    EXPECT_TRUE(tooLate.isReady());
    EXPECT_FALSE(inTime.isReady());
    clock.advance(1s);
    ASSERT_TRUE(inTime.isReady());

    // Tasks can be moved but not copied, so each is handed over to waitFor.
    EXPECT_EQ(QCoro::waitFor(std::move(inTime)).value(), QJsonValue(7));
    EXPECT_EQ(QCoro::waitFor(std::move(tooLate)).errorCode(), QStringLiteral("deadline-exceeded"));
}

} // namespace
} // namespace orv::functions
