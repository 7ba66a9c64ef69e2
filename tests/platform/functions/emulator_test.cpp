// Calls the fixture functions served by the official functions emulator.
#include "tests/peers/firebase_emulator.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

class FunctionsEmulatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_emulator = FirebaseEmulator::start({QStringLiteral("functions")});
        if (!s_emulator)
            s_error = FirebaseEmulator::lastError();
    }
    static void TearDownTestSuite() { s_emulator.reset(); }

    void SetUp() override {
        if (!s_emulator)
            FAIL() << s_error.toStdString();
    }

    static std::unique_ptr<FirebaseEmulator> s_emulator;
    static QString s_error;
};

std::unique_ptr<FirebaseEmulator> FunctionsEmulatorTest::s_emulator;
QString FunctionsEmulatorTest::s_error;

TEST_F(FunctionsEmulatorTest, EmulatorServesTheFixtureFunctions) {
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(QStringLiteral("http://%1/%2/europe-west1/echo")
                 .arg(s_emulator->hostPort(QStringLiteral("functions")), s_emulator->projectId())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network.post(request, QByteArray(R"({"data":{"a":1}})"));
    QCoro::waitFor(qCoro(reply).waitForFinished());
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    EXPECT_EQ(body.value(QStringLiteral("result")).toObject().value(QStringLiteral("data")),
              (QJsonObject{{QStringLiteral("a"), 1}}));
}

} // namespace
} // namespace orv::test
