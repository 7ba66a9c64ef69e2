#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Pure date, hours, code and name functions shared by the time and HR pages.
// A moment's day and wall time are those of Europe/Rome whatever the
// machine's zone, and the dates built here are in that zone. Day steps are
// calendar days there, never 24-hour steps, so that the two daylight-saving
// days of the year count as one day each.
namespace orv {

int timeGetAnnoCorrente();
int timeGetMeseCorrente();
// First day of the month at 00:00; month 13 is January of the next year.
QDateTime timeGetDataInizioMese(int month, int year);
// First day of the following month at 00:00 (the exclusive end of a month query).
QDateTime timeGetDataFineMese(int month, int year);
// "Marzo 2025"; a month outside 1 to 12 throws std::out_of_range.
QString timeGetEtichettaMese(int month, int year);
// "42 - 05/03/2025": one employee's day in the time records.
QString timeCodiceRichiesta(int matricola, const QDateTime &date);
std::optional<QDateTime> timeGetDataTimbFromCodice(const std::optional<QString> &codice);
QDateTime combinaDataEOrario(const QDateTime &date, const QDateTime &time);
// The same wall time on the next calendar day.
std::optional<QDateTime> timeAddOneDay(const std::optional<QDateTime> &date);
QString formatAssenzaInizioFine(const std::optional<QDateTime> &inizio,
                                const std::optional<QDateTime> &fine);
std::optional<QString> timeDurataFerie(const std::optional<QDateTime> &inizio,
                                       const std::optional<QDateTime> &fine);
std::optional<QString> timeDurataPermessoStringNetta(const std::optional<QDateTime> &inizio,
                                                     const std::optional<QDateTime> &fine,
                                                     bool pausaPranzoAttiva,
                                                     const std::optional<QDateTime> &inizioPausa,
                                                     const std::optional<QDateTime> &finePausa);
std::optional<QString> timeEmailMessagUtentferieAppLiv1(const std::optional<QDateTime> &inizio,
                                                        const std::optional<QDateTime> &fine,
                                                        const QString &nomeDipendente,
                                                        const QString &nomeApprovatore);
// The daily hours a text spells ("7,5" and "7.5" give 7.5): nothing for a
// blank text, a text that is no number, or a number outside 0 to 24.
inline constexpr double kOreGiornataMassime = 24;
std::optional<double> parseOreGiornaliere(const QString &text);
// Whole hours without decimals (8), others with a point (7.5); any number,
// NaN and infinities included, gives a text.
QString formatOreGiornaliere(std::optional<double> ore);
QString fullName(const std::optional<QString> &nome, const std::optional<QString> &cognome);

} // namespace orv
