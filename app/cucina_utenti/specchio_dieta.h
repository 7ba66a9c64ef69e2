#pragma once

#include "backend/backend.h"
#include "backend/schema/info_utenti_record.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orv {

// What a row of the dietary profile shows for a stored value.
QString valoreRigaDieta(const QString &valore);

// The HR-side copy of the signed-in user's dietary data: the `infoUtenti`
// entry with the user's number and company. None without a number: number 0
// is nobody's.
std::optional<QueryBuilder> filtroCopiaDieta();

// Writes the given keys to the HR-side copy when there is one. Completes
// after the write, when there is no copy, or after a failure, which it only
// prints.
QCoro::Task<void> allineaSpecchioDieta(QVariantMap campi);

} // namespace orv
