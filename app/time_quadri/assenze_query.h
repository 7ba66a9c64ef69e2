#pragma once

#include "platform/core/result.h"
#include "time_quadri/logica_assenze.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace orv {

// The employees a user may see; none: no restriction.
using IdVisibili = std::optional<QSet<qint64>>;

// Pending or approved justified absences of a company overlapping the days
// from `primo` to `ultimo` (read without a date filter, filtered here).
QCoro::Task<core::Result<QList<RigaAssenza>>>
assenzeGiustificateDelPeriodo(QString azienda, QDateTime primo, QDateTime ultimo);

// The company's days marked "Non giustificata" from `primo` to `ultimo`.
QCoro::Task<core::Result<QList<GiornoScoperto>>>
giorniNonGiustificati(QString azienda, QDateTime primo, QDateTime ultimo);

// Both reads at once, the unjustified days grouped into runs, kept to
// `visibili` when given, in display order at `adesso`.
QCoro::Task<core::Result<QList<RigaAssenza>>> righeAssenze(QString azienda, QDateTime primo,
                                                           QDateTime ultimo, IdVisibili visibili,
                                                           QDateTime adesso);

// The employee numbers the holder of `email` may see in `azienda` (at most
// 2000 users are read).
QCoro::Task<core::Result<QSet<qint64>>> idSottoposti(QString azienda, QString email);

// The companies an HR member may switch to: the own company's group; empty for
// everyone else and when there is no choice.
QCoro::Task<core::Result<QStringList>> aziendeSelezionabili(QString azienda, QString livello);

} // namespace orv
