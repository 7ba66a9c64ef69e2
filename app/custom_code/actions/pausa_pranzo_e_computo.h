#pragma once

#include "backend/schema/structs/pausa_pranzo_effettiva_struct.h"
#include "custom_code/actions/result_map.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orv {

// The lunch break that applies to an employee: the company's fixed break from
// its `liste` document, unless the employee has personal hours, whose own
// break settings then win. Never fails: a company whose settings cannot be
// read has no break.
QCoro::Task<PausaPranzoEffettivaStruct>
caricaPausaPranzoEffettiva(QString azienda, bool orarioPersonalizzato, bool pausaPranzoPersonale,
                           std::optional<QDateTime> inizioPersonale,
                           std::optional<QDateTime> finePersonale);

// Asks the server to recompute one employee's day; the outcome goes to the
// console and is given back.
QCoro::Task<ResultMap> timeChiamaCFCalcoloTimeComputo(QString idUtente, QDateTime giorno,
                                                      QString azienda);

// Removes one day from a leave (which may split it in two). The success map
// holds success, error, errorCode, esito, inizio, fine, inizio2, fine2.
QCoro::Task<ResultMap> chiamaRimuoviGiornoFerieHR(QString richiestaDocumentId, QDateTime giorno);

} // namespace orv
