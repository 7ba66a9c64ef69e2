// The callable-function client against the official functions emulator serving
// the fixture functions.
#include "platform/functions/http_functions_client.h"
#include "tests/peers/firebase_emulator.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace orv::functions {
namespace {

using namespace std::chrono_literals;
using test::FirebaseEmulator;

// An unsigned ID token as the sign-in emulator issues them.
QString emulatorIdToken(const QString &uid) {
    // The token declares no algorithm and ends with a dot and an empty signature. QString::arg
    // fills both %1 places, so "sub" and "user_id" carry the same uid.
    const QByteArray header = R"({"alg":"none","typ":"JWT"})";
    const QByteArray payload =
        QStringLiteral(R"({"sub":"%1","user_id":"%1","aud":"demo-orvanto",)"
                       R"("iss":"https://securetoken.google.com/demo-orvanto",)"
                       R"("iat":1700000000,"exp":4102444800,"auth_time":1700000000})")
            .arg(uid)
            .toUtf8();
    const auto encode = [](const QByteArray &part) {
        // JWT parts use the URL-safe Base64 alphabet without the trailing "=" padding.
        return part.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(encode(header) + '.' + encode(payload) + '.');
}

// One emulator serves the whole suite and is reached through static members. SetUpTestSuite starts
// it once; if that fails, the reason is kept in s_error and SetUp fails each test with it before
// the test body can dereference the empty pointer.
class FunctionsEmulatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_emulator = FirebaseEmulator::start({QStringLiteral("functions")});
        if (!s_emulator)
            s_error = FirebaseEmulator::lastError();
    }
    // Releases the emulator when the suite ends, without waiting for the destruction of static
    // objects at exit.
    static void TearDownTestSuite() { s_emulator.reset(); }

    void SetUp() override {
        if (!s_emulator)
            GTEST_FAIL() << s_error.toStdString();
    }

    FunctionsEndpoint endpoint() const {
        // The project id and the port are read from the running emulator. The third field makes
        // the client call that host instead of the public address.
        return FunctionsEndpoint{s_emulator->projectId(), QStringLiteral("europe-west1"),
                                 s_emulator->hostPort(QStringLiteral("functions"))};
    }

    // Runs an event loop until the task finishes, so the tests read as plain sequential code. The
    // timeout is the one handed to the client, not a limit on waitFor itself.
    CallResult call(HttpFunctionsClient &client, const char *name, const QJsonObject &args,
                    std::chrono::milliseconds timeout = 20s) {
        return QCoro::waitFor(client.call(QString::fromLatin1(name), args, timeout));
    }

    static std::unique_ptr<FirebaseEmulator> s_emulator;
    static QString s_error;
};

std::unique_ptr<FirebaseEmulator> FunctionsEmulatorTest::s_emulator;
QString FunctionsEmulatorTest::s_error;

TEST_F(FunctionsEmulatorTest, RepliesOfEveryKindComeBackWithTheCaller) {
    HttpFunctionsClient client(endpoint(), []() -> QCoro::Task<core::Result<QString>> {
        co_return emulatorIdToken(QStringLiteral("utente-1"));
    });
    // One argument for each kind of JSON value, with accented letters, embedded quotes and empty
    // containers among them. The echo is compared with the whole object, so a value that changes
    // type or gets lost on the way there or back fails the test.
    const QJsonObject args{
        {QStringLiteral("testo"), QStringLiteral("àèì \"citato\"")},
        {QStringLiteral("intero"), 42},
        {QStringLiteral("decimale"), 2.5},
        {QStringLiteral("vero"), true},
        {QStringLiteral("nullo"), QJsonValue::Null},
        {QStringLiteral("lista"), QJsonArray{1, QStringLiteral("due"), QJsonObject{}}},
        {QStringLiteral("mappa"), QJsonObject{{QStringLiteral("a"), QJsonArray{}}}},
    };
    const CallResult echo = call(client, "echo", args);
    ASSERT_TRUE(echo.ok()) << echo.error().code.toStdString();
    EXPECT_EQ(echo.value().toObject().value(QStringLiteral("data")).toObject(), args);
    // The arguments hold no uid, so this one can only have come from the token.
    EXPECT_EQ(echo.value().toObject().value(QStringLiteral("uid")).toString(),
              QStringLiteral("utente-1"));

    const std::vector<QJsonValue> scalars{QJsonValue::Null, QJsonValue(3),
                                          QJsonValue(QStringLiteral("ciao")),
                                          QJsonArray{1, QStringLiteral("a"), QJsonValue::Null}};
    // A reply need not be an object: null, a number, a text and a list each have to come back as
    // they were sent.
    for (const QJsonValue &value : scalars) {
        const CallResult reply =
            call(client, "scalar", QJsonObject{{QStringLiteral("value"), value}});
        ASSERT_TRUE(reply.ok()) << reply.error().code.toStdString();
        EXPECT_EQ(reply.value(), value);
    }
}

TEST_F(FunctionsEmulatorTest, ErrorsKeepTheirCodeMessageAndDetails) {
    HttpFunctionsClient client(endpoint());

    const QJsonObject details{{QStringLiteral("campo"), QStringLiteral("email")}};
    // The function is told which error to raise. The client has to hand back the code, the
    // accented message and the structured details together, since the comparison covers the whole
    // CallError.
    const CallResult thrown =
        call(client, "fail",
             QJsonObject{{QStringLiteral("code"), QStringLiteral("failed-precondition")},
                         {QStringLiteral("message"), QStringLiteral("Periodo già chiuso")},
                         {QStringLiteral("details"), details}});
    EXPECT_EQ(thrown.error(), (CallError{QStringLiteral("failed-precondition"),
                                         QStringLiteral("Periodo già chiuso"), details}));

    // The function is asked to take 1500 ms and the client allows 300 ms, so the client's deadline
    // comes first.
    const CallResult slow = call(client, "slow", QJsonObject{{QStringLiteral("ms"), 1500}}, 300ms);
    EXPECT_EQ(slow.errorCode(), QStringLiteral("deadline-exceeded"));

    const CallResult missing = call(client, "nonEsiste", QJsonObject{});
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.errorCode(), QStringLiteral("not-found"));
}

} // namespace
} // namespace orv::functions
