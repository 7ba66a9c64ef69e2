#pragma once

#include "platform/core/result.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace orv {

// "assegnaMansione" (60 s, no retries): the user's role, empty to remove it. A
// failure carries the server's code and text.
QCoro::Task<core::Status> assegnaMansione(QString uid, QString mansione);

} // namespace orv
