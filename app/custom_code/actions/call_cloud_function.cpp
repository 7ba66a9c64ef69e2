/*
 * Calls a server function by name and folds the outcome into one map: success, a failure reported
 * by the client, or an exception. Failures with a transient code are tried again after a growing
 * wait; exceptions are not. Cancellation alone is passed on as an exception from the call.
 */
#include "custom_code/actions/call_cloud_function.h"

#include "custom_code/actions/action_services.h"
#include "platform/core/cancelled.h"
#include "platform/core/delay.h"
#include "platform/functions/functions_client.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <typeinfo>

namespace orv {

namespace {

constexpr int kDefaultTimeoutSeconds = 60;
constexpr int kMaxRetries = 5;
constexpr std::chrono::milliseconds kFirstWait{500};

// Only these codes lead to another attempt. After deadline-exceeded the server may already have
// done the work, so callers asking for retries need a function that tolerates repetition.
bool isTransient(const QString &code) {
    return code == QLatin1String("unavailable") || code == QLatin1String("deadline-exceeded") ||
           code == QLatin1String("internal");
}

// Wraps a reply that is not a JSON object, so 7 becomes {value: 7} and data can be read by key
// either way.
ResultMap successShape(const QJsonValue &reply) {
    QVariant data;
    if (reply.isObject())
        data = fromJsonValue(reply);
    else
        data = QVariantMap{{QStringLiteral("value"), fromJsonValue(reply)}};
    return ResultMap{{QStringLiteral("success"), true},
                     {QStringLiteral("data"), data},
                     {QStringLiteral("error"), QVariant()},
                     {QStringLiteral("errorCode"), QVariant()}};
}

// Falls back to the code when the message is empty, so error still has text to show.
ResultMap serverFailureShape(const functions::CallError &error) {
    return ResultMap{
        {QStringLiteral("success"), false},
        {QStringLiteral("data"), QVariant()},
        {QStringLiteral("error"), error.message.isEmpty() ? error.code : error.message},
        {QStringLiteral("errorCode"), error.code},
        {QStringLiteral("errorDetails"), fromJsonValue(error.details)}};
}

ResultMap otherFailureShape(const QString &text, const QString &trace) {
    return ResultMap{{QStringLiteral("success"), false},
                     {QStringLiteral("data"), QVariant()},
                     {QStringLiteral("error"), text},
                     {QStringLiteral("errorCode"), QStringLiteral("unknown")},
                     {QStringLiteral("stackTrace"), trace}};
}

} // namespace

QCoro::Task<ResultMap> callCloudFunction(QString name, ResultMap args, int timeoutSeconds,
                                         int retries) {
    // Zero or a negative value selects 60 seconds.
    const std::chrono::seconds timeout(timeoutSeconds > 0 ? timeoutSeconds
                                                          : kDefaultTimeoutSeconds);
    // A request for 9 retries becomes 5, and -1 becomes 0. The first attempt is not counted, so at
    // most six calls are made.
    const int maxRetries = std::clamp(retries, 0, kMaxRetries);
    // The local shared_ptr keeps the client alive across the suspensions below.
    const std::shared_ptr<functions::FunctionsClient> client = functionsClient();
    if (!client) {
        // Nothing to call: the same answer as a client without a configured server.
        co_return serverFailureShape(functions::CallError{
            QStringLiteral("unavailable"), QString::fromUtf8(functions::kNotConfiguredMessage),
            QJsonValue()});
    }
    const QJsonObject payload = toJsonObject(args);
    const QString where = QStringLiteral("callCloudFunction(%1)").arg(name);

    for (int attempt = 0;; ++attempt) {
        functions::CallResult result;
        try {
            result = co_await client->call(name, payload, timeout);
        } catch (const core::Cancelled &) {
            throw; // the wait was dropped (its clock ended): no failure to show
        } catch (const std::exception &e) {
            co_return otherFailureShape(
                QString::fromUtf8(e.what()),
                QStringLiteral("%1 thrown in %2").arg(QString::fromUtf8(typeid(e).name()), where));
        } catch (...) {
            co_return otherFailureShape(
                QStringLiteral("Errore sconosciuto"),
                QStringLiteral("unknown exception thrown in %1").arg(where));
        }
        if (result.ok())
            co_return successShape(result.value());
        if (isTransient(result.error().code) && attempt < maxRetries) {
            // Doubles each time: 500, 1000, 2000, 4000, then 8000 ms.
            co_await core::delay(kFirstWait * (1 << attempt));
            continue;
        }
        co_return serverFailureShape(result.error());
    }
}

} // namespace orv
