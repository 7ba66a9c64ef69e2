#pragma once

#include "backend/schema/tutte_le_richieste_record.h"
#include "platform/core/result.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// What covers an employee's day: the pending or approved leave, justified
// absence or sickness absence of that employee and company, the first one in
// read order. Employee number 0 is no one: nothing is read and none is found.
// A failed read fails the result; the caller shows it.
namespace orv {

using RichiestaTrovata = core::Result<std::optional<TutteLeRichiesteRecord>>;

QCoro::Task<RichiestaTrovata> trovaFeriePerGiorno(qint64 idUtente, QString azienda,
                                                  QDateTime giorno);
QCoro::Task<RichiestaTrovata> trovaAssenzaPerGiorno(qint64 idUtente, QString azienda,
                                                    QDateTime giorno);
// The request id of the justified absence covering the day when it is a
// sickness absence.
QCoro::Task<core::Result<std::optional<QString>>>
trovaDocMalattiaPerGiorno(qint64 idUtente, QString azienda, QDateTime giorno);

} // namespace orv
