#pragma once

#include "backend/schema/timbrature_record.h"
#include "backend/schema/time_computo_giornaliero_record.h"
#include "platform/core/result.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Adding one clock-in to an employee's day: the day's computation and its
// clock-in document change together or not at all.
namespace orv {

// The day of a day code ("42 - 04/03/2025") at Rome's midnight; none unless
// the code has " - " followed by three numeric parts.
std::optional<QDateTime> giornoDelCodice(const QString &codice);

// The clock-in instant: the record's day (in Rome) at the time's hour and minute.
QDateTime istanteTimbratura(const QDateTime &giorno, const QDateTime &orario);

struct EsitoAggiunta {
    core::Status stato;
    // The day's clock-in document as found before writing (none when it was missing).
    std::optional<TimbratureRecord> trovato;
};

// Reads the day's clock-in document, then writes in one batch the update of
// the day's computation (`dataAgg`, the instant added to `timbrature` and
// `timRimoAgg`, `autore` added to `modificatoDa`) and the creation or update of
// the clock-in document. Refuses, writing nothing, a day without employee
// number ("dipendente senza numero") or whose code is no date ("codice del
// giorno non valido"); the refusal's message is the text to show.
QCoro::Task<EsitoAggiunta> aggiungiTimbratura(TimeComputoGiornalieroRecord giorno,
                                              QDateTime istante, QString autore);

} // namespace orv
