#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orv {

// The end of a working day: the start plus the hours of work plus, with the cap on,
// the cap minutes (clamped to 0..1440). Minutes are added on the company's wall
// clock, so a daylight-saving change does not move the end. None without a start
// or without hours above 0.
std::optional<QDateTime> fineGiornataCalcolata(const std::optional<QDateTime> &inizio,
                                               std::optional<double> ore, bool pausaMaxAttiva,
                                               std::optional<qint64> pausaMaxMinuti);

// A whole decimal number ("12", " 5 "); anything else ("", "1.5", "abc") is none.
std::optional<qint64> leggiIntero(const QString &testo);

} // namespace orv
