/*
 * Turns a function name and JSON arguments into one HTTP POST, and what comes back into a
 * CallResult. doCall checks the endpoint and the name, builds the address, fetches an ID token
 * when a provider was given, posts, and hands the status and body to parseCallableReply. A single
 * time budget covers both the token and the reply. Failures that leave no HTTP status get their
 * code in doCall itself; the others get it from the reply.
 */
#include "platform/functions/http_functions_client.h"

#include "platform/core/clock.h"
#include "platform/core/within_deadline.h"
#include "platform/net/bounded_reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace orv::functions {

namespace {

using namespace std::chrono_literals;

// What the cloud SDKs use when the caller gives no timeout.
constexpr std::chrono::milliseconds kDefaultTimeout = 70s;

const QString kLongType = QStringLiteral("type.googleapis.com/google.protobuf.Int64Value");
const QString kUnsignedLongType = QStringLiteral("type.googleapis.com/google.protobuf.UInt64Value");

// Function names, project ids and regions go into the address: letters, digits,
// '-' and '_' only, so that none can change the path or the host.
bool isSafeName(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(text).hasMatch();
}

// The outcome when the code is "ok" but the body is no JSON object or has neither "data" nor
// "result".
CallResult malformedReply() {
    return CallResult::failure(QStringLiteral("internal"),
                               QStringLiteral("Risposta del server non valida"));
}

} // namespace

// The first failing check is reported. An unconfigured endpoint gives an empty text here, so
// callers must test isConfigured() separately, as doCall does.
QString FunctionsEndpoint::problem() const {
    if (!isConfigured())
        return {};
    if (!isSafeName(projectId.trimmed()))
        return QStringLiteral("Id del progetto non valido: \"%1\"").arg(projectId.trimmed());
    if (!region.trimmed().isEmpty() && !isSafeName(region.trimmed()))
        return QStringLiteral("Regione non valida: \"%1\"").arg(region.trimmed());
    // With project and region already accepted, the probe name "f" can fail in urlFor only because
    // of the emulator address.
    if (!emulatorHost.trimmed().isEmpty() && !urlFor(QStringLiteral("f")).isValid())
        return QStringLiteral("Indirizzo dell'emulatore non valido: \"%1\"")
            .arg(emulatorHost.trimmed());
    return {};
}

// For project "demo", an empty region and function "f", the cloud host starts with
// "europe-west1-demo" and the path is "/f"; on an emulator the same parts form the path
// "/demo/europe-west1/f".
QUrl FunctionsEndpoint::urlFor(const QString &name) const {
    const QString project = projectId.trimmed();
    const QString zone =
        region.trimmed().isEmpty() ? QStringLiteral("europe-west1") : region.trimmed();
    if (!isConfigured() || !isSafeName(project) || !isSafeName(zone) || !isSafeName(name))
        return {};
    if (emulatorHost.trimmed().isEmpty()) {
        return QUrl(QStringLiteral("https://%1-%2.cloudfunctions.net/%3").arg(zone, project, name));
    }
    QString base = emulatorHost.trimmed();
    // Without a scheme, QUrl would take "host" in "host:5001" for the scheme, so http is supplied
    // first.
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("http://"));
    QUrl url(base);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPath(QStringLiteral("/%1/%2/%3").arg(project, zone, name));
    return url;
}

QString codeForHttpStatus(int status) {
    // The whole 2xx range counts as success, so 204 gives "ok" as well; a status without a case
    // below, such as 418, gives "unknown".
    if (status >= 200 && status < 300)
        return QStringLiteral("ok");
    switch (status) {
    case 400:
        return QStringLiteral("invalid-argument");
    case 401:
        return QStringLiteral("unauthenticated");
    case 403:
        return QStringLiteral("permission-denied");
    case 404:
        return QStringLiteral("not-found");
    case 409:
        return QStringLiteral("aborted");
    case 429:
        return QStringLiteral("resource-exhausted");
    case 499:
        return QStringLiteral("cancelled");
    case 500:
        return QStringLiteral("internal");
    case 501:
        return QStringLiteral("unimplemented");
    case 503:
        return QStringLiteral("unavailable");
    case 504:
        return QStringLiteral("deadline-exceeded");
    default:
        return QStringLiteral("unknown");
    }
}

// The match is exact and case-sensitive: "NOT_FOUND" gives "not-found", while "not_found" gives an
// empty string, which parseCallableReply answers with an "internal" failure.
QString codeForStatusName(const QString &statusName) {
    static const QStringList known{
        QStringLiteral("OK"),
        QStringLiteral("CANCELLED"),
        QStringLiteral("UNKNOWN"),
        QStringLiteral("INVALID_ARGUMENT"),
        QStringLiteral("DEADLINE_EXCEEDED"),
        QStringLiteral("NOT_FOUND"),
        QStringLiteral("ALREADY_EXISTS"),
        QStringLiteral("PERMISSION_DENIED"),
        QStringLiteral("UNAUTHENTICATED"),
        QStringLiteral("RESOURCE_EXHAUSTED"),
        QStringLiteral("FAILED_PRECONDITION"),
        QStringLiteral("ABORTED"),
        QStringLiteral("OUT_OF_RANGE"),
        QStringLiteral("UNIMPLEMENTED"),
        QStringLiteral("INTERNAL"),
        QStringLiteral("UNAVAILABLE"),
        QStringLiteral("DATA_LOSS"),
    };
    if (!known.contains(statusName))
        return {};
    return statusName.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Rebuilds arrays and objects recursively, since a wrapped integer may sit at any depth; other
// values come back unchanged. An object with kLongType as "@type" and "42" as "value" becomes the
// number 42.
QJsonValue decodeCallableValue(const QJsonValue &value) {
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(decodeCallableValue(item));
        return out;
    }
    if (!value.isObject())
        return value;
    const QJsonObject object = value.toObject();
    const QString type = object.value(QStringLiteral("@type")).toString();
    if (type == kLongType || type == kUnsignedLongType) {
        bool ok = false;
        // The number travels as text. A missing or non-string value reads as an empty string,
        // which fails to convert and leaves ok false.
        const QString text = object.value(QStringLiteral("value")).toString();
        if (type == kLongType) {
            const qint64 number = text.toLongLong(&ok);
            if (ok)
                return QJsonValue(number);
        } else {
            const quint64 number = text.toULongLong(&ok);
            // A signed 64-bit integer ends at 9223372036854775807. A larger value, such as
            // 18446744073709551615, becomes a double and may lose its low digits.
            if (ok)
                return number <= quint64(std::numeric_limits<qint64>::max())
                           ? QJsonValue(qint64(number))
                           : QJsonValue(double(number));
        }
        return object; // not a number after all: leave it as sent
    }
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), decodeCallableValue(it.value()));
    return out;
}

// Decides in a fixed order: error object, redirect, failing code, then the reply value. A 404 with
// an HTML page therefore gives "not-found" with an empty message, and a 200 with {"result": 5}
// succeeds with 5.
CallResult parseCallableReply(int httpStatus, const QByteArray &body) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();
    // Any other body becomes an empty object, so the lookups below find nothing and the HTTP
    // status decides.
    const QJsonObject json = isObject ? document.object() : QJsonObject();

    // An error body decides over the HTTP status; without one the status does.
    QString code = codeForHttpStatus(httpStatus);
    QString message;
    QJsonValue details = QJsonValue::Null;
    const QJsonValue errorValue = json.value(QStringLiteral("error"));
    if (errorValue.isObject()) {
        const QJsonObject error = errorValue.toObject();
        const QJsonValue status = error.value(QStringLiteral("status"));
        if (status.isString()) {
            // A named status overrides the HTTP one: 500 with "NOT_FOUND" gives "not-found". An
            // unlisted name ends the parsing here, and the server's message and details are not
            // passed on.
            code = codeForStatusName(status.toString());
            if (code.isEmpty())
                return CallResult::failure(QStringLiteral("internal"), QStringLiteral("internal"));
        }
        if (error.value(QStringLiteral("message")).isString())
            message = error.value(QStringLiteral("message")).toString();
        if (error.contains(QStringLiteral("details")))
            details = decodeCallableValue(error.value(QStringLiteral("details")));
    }
    // A redirect is not followed (the arguments and the token would go to
    // another address): it is an answer this protocol does not have.
    if (net::isRedirect(httpStatus) && !errorValue.isObject())
        return CallResult::failure(
            QStringLiteral("internal"),
            QStringLiteral("Il server ha risposto con un reindirizzamento (HTTP %1)")
                .arg(httpStatus));
    if (code != QLatin1String("ok"))
        return CallResult::failure(code, message, details);

    if (!isObject)
        return malformedReply();
    // Old servers answer with "data", current ones with "result".
    QJsonValue reply = json.value(QStringLiteral("data"));
    // Absent and null differ: {"data": null} is a successful null reply, while a body with neither
    // key is malformed.
    if (reply.isUndefined())
        reply = json.value(QStringLiteral("result"));
    if (reply.isUndefined())
        return malformedReply();
    return CallResult::success(decodeCallableValue(reply));
}

HttpFunctionsClient::HttpFunctionsClient(FunctionsEndpoint endpoint, IdTokenProvider idToken,
                                         QNetworkAccessManager *network)
    : m_endpoint(std::move(endpoint))
    , m_idToken(std::move(idToken)) {
    // A manager passed in stays the caller's and m_network only watches it; one made here belongs
    // to m_ownedNetwork and lives as long as the client.
    if (!network) {
        m_ownedNetwork = std::make_unique<QNetworkAccessManager>();
        network = m_ownedNetwork.get();
    }
    m_network = network;
}

HttpFunctionsClient::~HttpFunctionsClient() = default;

QCoro::Task<CallResult> HttpFunctionsClient::doCall(QString name, QJsonObject args,
                                                    std::chrono::milliseconds timeout) {
    // Tested before problem(), which finds nothing wrong with an unconfigured endpoint.
    if (!m_endpoint.isConfigured())
        co_return CallResult::failure(QStringLiteral("unavailable"),
                                      QString::fromUtf8(kNotConfiguredMessage));
    if (!isSafeName(name))
        co_return CallResult::failure(QStringLiteral("invalid-argument"),
                                      QStringLiteral("Nome di funzione non valido"));
    if (const QString problem = m_endpoint.problem(); !problem.isEmpty())
        co_return CallResult::failure(QStringLiteral("invalid-argument"), problem);
    const QUrl url = m_endpoint.urlFor(name);
    if (timeout.count() <= 0)
        timeout = kDefaultTimeout;
    // One deadline for the whole call, the refresh of the ID token included.
    const QDateTime started = core::clock().now();
    // The budget shrinks as the call proceeds: with a timeout of 10 s and 3 s spent on the token,
    // the request gets 7 s.
    const auto timeLeft = [&] {
        return timeout - std::chrono::milliseconds(started.msecsTo(core::clock().now()));
    };
    const auto deadlineExceeded = [] {
        return CallResult::failure(QStringLiteral("deadline-exceeded"),
                                   QStringLiteral("Tempo scaduto"));
    };

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A callable answers itself; a redirect is not part of the protocol.
    net::refuseRedirects(request);
    if (m_idToken) {
        // Named before the await: g++ 12 destroys such temporaries twice.
        auto raced = core::withinDeadline(m_idToken(), timeLeft());
        const auto token = co_await std::move(raced);
        // No token within the time left ends the call before anything is posted.
        if (!token)
            co_return deadlineExceeded();
        if (token->ok() && !token->value().isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token->value().toUtf8());
    }
    // Checked after the wait for the token, because a manager owned elsewhere may have been
    // destroyed meanwhile; the QPointer is then null.
    if (!m_network)
        co_return CallResult::failure(QStringLiteral("unavailable"),
                                      QStringLiteral("Server non raggiungibile"));

    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("data"), args}}).toJson(QJsonDocument::Compact);
    // The reply is a child of the manager and can vanish with it during the wait, so it is held in
    // a QPointer and Gone is tested before the first use.
    QPointer<QNetworkReply> reply = m_network->post(request, body);
    auto finished = net::awaitBoundedReply(reply, timeLeft());
    const net::ReplyEnd end = co_await std::move(finished);
    if (end == net::ReplyEnd::Gone)
        co_return CallResult::failure(QStringLiteral("cancelled"),
                                      QStringLiteral("Chiamata annullata"));
    // Deletion waits for the event loop, so the reply can still be read below, where nothing
    // suspends, and the returns that follow need no cleanup.
    reply->deleteLater();
    if (end == net::ReplyEnd::TimedOut)
        co_return deadlineExceeded();
    if (end == net::ReplyEnd::TooLarge)
        co_return CallResult::failure(QStringLiteral("resource-exhausted"),
                                      QStringLiteral("Risposta del server troppo grande"));
    // Error statuses such as 404 also set this attribute, so they reach parseCallableReply and
    // keep their own code.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No HTTP answer at all: refused, unreachable, closed or TLS failure.
        co_return CallResult::failure(QStringLiteral("unavailable"),
                                      QStringLiteral("Server non raggiungibile"));
    }
    co_return parseCallableReply(status.toInt(), reply->readAll());
}

} // namespace orv::functions
