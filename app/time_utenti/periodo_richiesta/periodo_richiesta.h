#pragma once

#include "backend/backend.h"
#include "platform/core/result.h"
#include "time_utenti/malattia/logica_malattia.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The period texts of the leave or justified absence covering an employee's
// day. The periods of one kind, company and employee are read once and shared
// for 120 seconds, so a page of cards of one person reads once per kind.
namespace orv {

// The period text of the leave covering the day, or none (also on any error).
QCoro::Task<std::optional<QString>> periodoFerieDelGiorno(qint64 idUtente, QString azienda,
                                                          QDateTime giorno);
// The same for a justified absence.
QCoro::Task<std::optional<QString>> periodoAssenzaDelGiorno(qint64 idUtente, QString azienda,
                                                            QDateTime giorno);

// Forgets every read: the next request of each key reads again.
void svuotaCachePeriodi();

// The employee's periods of a kind ("ferie" or "assenzaGiustificata"), shared
// by every caller within 120 seconds of the read's start.
QCoro::Task<core::Result<QList<PeriodoAssenza>>> periodi(qint64 idUtente, QString azienda,
                                                         QString tipo);

// The read behind the cache; tests install one that counts or fails, nullptr
// restores the database read.
using LettoreRichieste =
    std::function<QCoro::Task<core::Result<QList<TutteLeRichiesteRecord>>>(QueryOptions)>;
void impostaLettoreRichieste(LettoreRichieste lettore);

} // namespace orv
