#pragma once

#include "platform/core/result.h"
#include "platform/functions/functions_client.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace orv::functions {

// Where the callable functions live: a cloud project and region, or an emulator.
struct FunctionsEndpoint {
    QString projectId;
    QString region = QStringLiteral("europe-west1");
    // "host:port" (or "http://host:port") of an emulator; empty for the cloud.
    QString emulatorHost;

    bool isConfigured() const { return !projectId.trimmed().isEmpty(); }
    // The address of one function; empty when not configured or invalid.
    QUrl urlFor(const QString &name) const;
    // What is wrong with a configured endpoint (project id, region, emulator
    // address), as a message for the user; empty when nothing is.
    QString problem() const;
};

// The callable-function protocol: the code for an HTTP status ("ok" for 200),
// the code for a status name of an error body ("PERMISSION_DENIED"; empty when
// unknown), and the outcome of a reply's status and body.
QString codeForHttpStatus(int status);
QString codeForStatusName(const QString &statusName);
CallResult parseCallableReply(int httpStatus, const QByteArray &body);
// Undoes the protocol's wrapping of 64-bit integers inside a decoded value.
QJsonValue decodeCallableValue(const QJsonValue &value);

// The ID token of the signed-in user; an error or an empty text when nobody is
// signed in (the call then goes without a token).
using IdTokenProvider = std::function<QCoro::Task<core::Result<QString>>()>;

// Calls functions over HTTP(S): POST {"data": args} with the ID token as bearer;
// the reply is {"result": value} or {"error": {"status", "message", "details"}}.
class HttpFunctionsClient : public FunctionsClient {
public:
    // `network` may be null (the client then owns one).
    explicit HttpFunctionsClient(FunctionsEndpoint endpoint, IdTokenProvider idToken = {},
                                 QNetworkAccessManager *network = nullptr);
    ~HttpFunctionsClient() override;

    const FunctionsEndpoint &endpoint() const { return m_endpoint; }

protected:
    QCoro::Task<CallResult> doCall(QString name, QJsonObject args,
                                   std::chrono::milliseconds timeout) override;

private:
    FunctionsEndpoint m_endpoint;
    IdTokenProvider m_idToken;
    std::unique_ptr<QNetworkAccessManager> m_ownedNetwork;
    QPointer<QNetworkAccessManager> m_network;
};

} // namespace orv::functions
