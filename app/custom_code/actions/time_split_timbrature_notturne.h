#pragma once

#include "platform/core/result.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

namespace orv {

// Closes a shift that runs past midnight: adds the stamp of the midnight that
// ends the calendar day of `giorno` (Europe/Rome) to that day's computation and
// clock-in document and to the next day's, creating the next day's documents
// when missing, all in one write batch. Gives the text to show: "Split
// completato: …", "Split già presente, nessuna modifica" or "Errore: documento
// computo … non trovato". A failed read, an unreadable stored clock-in or a
// failed commit fails the result; nothing is then written.
QCoro::Task<core::Result<QString>> timeSplitTimbratureNotturne(QDateTime giorno, qint64 idUtente,
                                                               QString azienda);

} // namespace orv
