/*
 * Gives the typed server actions one result shape, whether a call was refused locally, failed or
 * succeeded. An action builds its arguments with putIfNotEmpty, awaits callAction and passes the
 * raw result to reshapeCopied, which unwraps the reply or falls back to failureOf.
 */
#include "custom_code/actions/action_template.h"

#include "custom_code/actions/call_cloud_function.h"
#include "custom_code/actions/journal_seam.h"
#include "tessel_flow/utils/date_format.h"

namespace orv::actions {

ResultMap refusal(const QString &message) {
    return ResultMap{{QStringLiteral("success"), false},
                     {QStringLiteral("error"), message},
                     {QStringLiteral("errorCode"), QStringLiteral("invalid-argument")}};
}

std::optional<ResultMap> replyOf(const ResultMap &result) {
    if (!result.isSuccess())
        return std::nullopt;
    return asResultMap(result.value(QStringLiteral("data")));
}

ResultMap failureOf(const ResultMap &result) {
    return ResultMap{{QStringLiteral("success"), false},
                     {QStringLiteral("error"), result.value(QStringLiteral("error"))},
                     {QStringLiteral("errorCode"), result.value(QStringLiteral("errorCode"))}};
}

// Each requested key is present after a success, even when the reply lacks it: a reply {success:
// null, creati: 3} with keys creati and saltati gives {success: true, creati: 3, saltati: null}. A
// reply's own success of false is kept.
ResultMap reshapeCopied(const ResultMap &result, const QStringList &keys) {
    const std::optional<ResultMap> reply = replyOf(result);
    if (!reply)
        return failureOf(result);
    const QVariant ownSuccess = reply->value(QStringLiteral("success"));
    ResultMap out{
        {QStringLiteral("success"), isNullValue(ownSuccess) ? QVariant(true) : ownSuccess}};
    for (const QString &key : keys)
        out.insert(key, reply->value(key));
    return out;
}

// The parameters are taken by value because the coroutine can outlive the caller's expressions.
QCoro::Task<ResultMap> callAction(QString function, ResultMap args, int timeoutSeconds, int retries,
                                  QString journalKind) {
    if (journalKind.isEmpty())
        co_return co_await callCloudFunction(std::move(function), std::move(args), timeoutSeconds,
                                             retries);
    // The details and the step are named before the await: g++ 12 destroys
    // temporaries that own memory inside co_await twice.
    JournalStep step = [function, args, timeoutSeconds, retries]() {
        // The captures are copies and stay const, so the step owns its arguments and can be run
        // more than once.
        return callCloudFunction(function, args, timeoutSeconds, retries);
    };
    QVariantMap details;
    co_return co_await runJournalled(std::move(journalKind), std::move(details), std::move(step));
}

bool isEmpty(const std::optional<QString> &value) {
    return !value || value->isEmpty();
}

void putIfNotEmpty(ResultMap &map, const QString &key, const std::optional<QString> &value) {
    if (!isEmpty(value))
        map.insert(key, *value);
}

// An invalid date-time gives a null string, not a refusal.
QString isoText(const QDateTime &dateTime) {
    if (!dateTime.isValid())
        return QString();
    return localValues(dateTime).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace orv::actions
