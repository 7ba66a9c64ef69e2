#pragma once

#include "backend/schema/info_utenti_record.h"
#include "backend/schema/users_record.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace orv {

// The employee's account: the first `users` document with the record's
// number and company. Number 0 names nobody: the stream gives an empty list
// at once and opens no query.
core::Stream<QList<UsersRecord>> streamAccountDipendente(const InfoUtentiRecord &record);
// The same, read once.
QCoro::Task<core::Result<QList<UsersRecord>>> leggiAccountDipendente(InfoUtentiRecord record);

// Opens the credentials page of the employee with the record handed over (and
// its path in the query): on top of the stack, or in place of it.
void apriCredenziali(QWidget *context, const InfoUtentiRecord &record, bool sostituisci);

} // namespace orv
