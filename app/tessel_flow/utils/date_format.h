#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orv {

// The process default locale of dates and numbers ("it_IT" once the start-up
// has set it).
QString defaultLocale();
void setDefaultLocale(const QString &locale);

// The company's clock is Europe/Rome wherever the program runs: every moment
// is shown, and turned into a day, by its wall-clock values there. The same
// moment in the Europe/Rome zone, whatever zone or spec it came in.
QDateTime localValues(const QDateTime &dateTime);
// The moment a day and a wall time name in Europe/Rome.
QDateTime romeDateTime(const QDate &date, const QTime &time);

// A date written with a Unicode (CLDR) date pattern or skeleton in the default
// locale, or in `locale` when given ("en_US"). "Hm" is the skeleton
// (two-digit 24-hour time, 08:05), "d/M/y" a pattern (5/3/2026); quoted text is
// literal. The pattern "relative" gives an Italian time-ago text against the
// platform clock. An absent date gives an empty text.
QString dateTimeFormat(const QString &format, const std::optional<QDateTime> &dateTime,
                       const QString &locale = QString());

// The Italian time-ago text of `moment` seen at `now`: "adesso", "N minuti fa",
// "N ore fa", "ieri", "N giorni fa" up to 6 days, then d/M/y; a future moment
// gives d/M/y H:mm.
QString relativeTimeText(const QDateTime &moment, const QDateTime &now);

} // namespace orv
