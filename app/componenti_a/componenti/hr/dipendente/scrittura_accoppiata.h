#pragma once

#include "platform/core/result.h"
#include "platform/db/path.h"
#include "platform/db/value.h"

#include <QCoro/QCoroTask>

namespace orv {

// Writes an employee's two documents in one batch, the HR copy first: both
// change or neither does. A failed commit fails the result.
QCoro::Task<core::Status> salvaSuEntrambe(db::Map datiInfoUtenti, db::Map datiUsers,
                                          db::DocumentReference infoUtenti,
                                          db::DocumentReference users);

} // namespace orv
