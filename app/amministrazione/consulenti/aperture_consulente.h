#pragma once

#include "amministrazione/consulenti/logica_consulenti.h"
#include "platform/core/result.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace orv {

// What a holder (by uid) opened, as "Cosa ha aperto" shows it: the newest
// openings (at most 200) with their full count. The HR office asks for those
// of its own company's documents only; the platform operator for all. A
// failed or refused read is an error, never an empty list.
QCoro::Task<core::Result<RiassuntoAperture>> leggiAperture(QString uid);

} // namespace orv
