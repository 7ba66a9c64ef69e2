#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The canteen's day rules. A menu day is a calendar day in Europe/Rome, and
// every limit of ordering and takeaway is a fixed wall time of that day or of
// an earlier one (calendar-day steps, never 24-hour steps).
namespace orv {

// 13:00 of the day: the instant that names a menu day everywhere.
QDateTime dataMenu(const QDateTime &giorno);
// 09:00 of the day: the last moment to ask for takeaway.
QDateTime dataTakeaway(const QDateTime &giorno);
// 14:00 of the day before, or of the Friday before for a Monday.
QDateTime dataOrdinabile(const QDateTime &giorno);
// "Monday" ... "Sunday", in English whatever the application's locale.
QString giornoTecnicoEn(const QDateTime &giorno);
// The UTC midnight of the day's date (before the day's menu time in Rome).
std::optional<QDateTime> mensaInizioGiorno2(const std::optional<QDateTime> &giorno);
// The local midnight that starts the day plus 24 hours of elapsed time: 01:00
// or 23:00 on the two clock-change days, still between two menu times.
std::optional<QDateTime> mensaFineGiorno(const std::optional<QDateTime> &giorno);

} // namespace orv
