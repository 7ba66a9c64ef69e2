#pragma once

#include "custom_code/actions/result_map.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace orv {

// Calls the server function `name` with `args` through the process-wide
// functions client. Each attempt is bounded by `timeoutSeconds` (60 when 0 or
// less). Failures with the codes "unavailable", "deadline-exceeded" and
// "internal" are retried up to `retries` times (clamped to 0..5) after 500 ms,
// doubling each time, on the platform clock. Never throws; the result is one of:
//   success:        {success: true, data: <map>, error: null, errorCode: null}
//   server failure: {success: false, data: null, error, errorCode, errorDetails}
//   other failure:  {success: false, data: null, error, errorCode: "unknown", stackTrace}
// A reply that is not a map arrives as data {"value": reply}.
QCoro::Task<ResultMap> callCloudFunction(QString name, ResultMap args, int timeoutSeconds,
                                         int retries);

} // namespace orv
