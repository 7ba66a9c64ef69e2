#pragma once

#include "time_utenti/malattia/logica_malattia.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The texts that show the whole period of the request covering a day.
namespace orv {

// The first period, in list order, whose calendar days hold the day's.
std::optional<PeriodoAssenza> periodoDelGiorno(const QList<PeriodoAssenza> &periodi,
                                               const QDateTime &giorno);

// "dd/MM → dd/MM", with the years when they differ; none unless the last day
// comes after the first.
std::optional<QString> testoPeriodo(const QDateTime &inizio, const QDateTime &fine);

// "dd/MM".
QString ggmm(const QDate &giorno);

// The label with the period put in, before a trailing ":".
QString etichettaConPeriodo(const QString &etichetta, const std::optional<QString> &periodo);

} // namespace orv
