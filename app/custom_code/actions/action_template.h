#pragma once

#include "custom_code/actions/result_map.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// The common steps of the typed server actions: refusal, argument map,
// call (journalled or not) and the reshaping of the server-call result.
namespace orv::actions {

// {success: false, error: message, errorCode: "invalid-argument"}
ResultMap refusal(const QString &message);

// The success map (when the result has success true and a map as data):
// `success` as the reply's own non-null `success`, else true, then each of
// `keys` with the reply's value or null. Anything else gives failureOf().
ResultMap reshapeCopied(const ResultMap &result, const QStringList &keys);
// {success: false, error, errorCode} taken from the server-call result as they stand.
ResultMap failureOf(const ResultMap &result);
// The reply map of a successful server-call result; nothing otherwise.
std::optional<ResultMap> replyOf(const ResultMap &result);

// Calls `function` through callCloudFunction, inside a journal entry of kind
// `journalKind` when that is not empty.
QCoro::Task<ResultMap> callAction(QString function, ResultMap args, int timeoutSeconds, int retries,
                                  QString journalKind = {});

// Puts the value only when it is present and not empty.
void putIfNotEmpty(ResultMap &map, const QString &key, const std::optional<QString> &value);
bool isEmpty(const std::optional<QString> &value);

// The ISO 8601 text of a date-time as the server expects it: its wall-clock
// values in Europe/Rome (a moment read from the database is turned into them),
// without a zone designator (2026-03-05T07:05:00.000).
QString isoText(const QDateTime &dateTime);

} // namespace orv::actions
