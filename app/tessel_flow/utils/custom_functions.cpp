/*
 * Computes month bounds, day codes, leave durations and the texts shown for them. Moments pass
 * through localValues to get their Rome date and wall time, the arithmetic runs on those, and
 * romeDateTime builds the result. The two current-date getters read the shared clock; the others
 * start from their arguments. A missing moment gives an empty optional or an empty string, while a
 * month label out of range throws.
 */
#include "tessel_flow/utils/custom_functions.h"

#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/utils/tessel_flow_util.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orv {

namespace {

QDateTime romeMidnight(const QDate &date) {
    return romeDateTime(date, QTime(0, 0));
}

// `date` normalised the way calendar arithmetic rolls over (month 13, day 32).
QDate rolledDate(int year, int month, int day) {
    // Steps from 1 January, months before days: on the first of a month addMonths has no day to
    // shorten. Day 31 of month 2 in 2025 goes to 1 February, then 30 days on to 3 March; month 0
    // is the December before.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

int timeGetAnnoCorrente() {
    return core::clock().today().year();
}

int timeGetMeseCorrente() {
    return core::clock().today().month();
}

QDateTime timeGetDataInizioMese(int month, int year) {
    return romeMidnight(rolledDate(year, month, 1));
}

QDateTime timeGetDataFineMese(int month, int year) {
    // December needs no special case: month 13 of 2025 rolls to 1 January 2026.
    return romeMidnight(rolledDate(year, month + 1, 1));
}

QString timeGetEtichettaMese(int month, int year) {
    static const char *const kMesi[] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                        "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                        "Settembre", "Ottobre",  "Novembre", "Dicembre"};
    // The month bounds roll over, but here the month indexes the table, so it has to be checked
    // first.
    if (month < 1 || month > 12)
        throw std::out_of_range("month " + std::to_string(month) + " is not 1 to 12");
    return QString::fromUtf8(kMesi[month - 1]) + QLatin1Char(' ') + QString::number(year);
}

QString timeCodiceRichiesta(int matricola, const QDateTime &date) {
    // The day is the one in Rome: 23:30 UTC on 4 March 2025 is already 5 March there and is coded
    // as 05/03/2025.
    const QDate day = localValues(date).date();
    return QStringLiteral("%1 - %2/%3/%4")
        .arg(QString::number(matricola), twoDigits(day.day()), twoDigits(day.month()),
             QString::number(day.year()));
}

// Reads the date back out of a code and ignores the number before it: "42 - 05/03/2025" gives 5
// March 2025 at midnight. A missing code, separator or date part gives nothing.
std::optional<QDateTime> timeGetDataTimbFromCodice(const std::optional<QString> &codice) {
    if (!codice)
        return std::nullopt;
    const QStringList pieces = codice->split(QStringLiteral(" - "));
    if (pieces.size() < 2)
        return std::nullopt;
    const QStringList dateParts = pieces.at(1).trimmed().split(QLatin1Char('/'));
    if (dateParts.size() < 3)
        return std::nullopt;
    // A part that is no number takes its fallback instead of failing the whole code: "xx/03/2025"
    // gives 1 March 2025. Numbers out of range roll over in rolledDate.
    const auto part = [&](int i, int fallback) {
        bool ok = false;
        const int value = dateParts.at(i).trimmed().toInt(&ok);
        return ok ? value : fallback;
    };
    return romeMidnight(rolledDate(part(2, 2026), part(1, 1), part(0, 1)));
}

// Takes the day from the first moment and the hour and minute from the second, both as read in
// Rome. Seconds are dropped.
QDateTime combinaDataEOrario(const QDateTime &date, const QDateTime &time) {
    const QDateTime day = localValues(date);
    const QTime clock = localValues(time).time();
    return romeDateTime(day.date(), QTime(clock.hour(), clock.minute()));
}

std::optional<QDateTime> timeAddOneDay(const std::optional<QDateTime> &date) {
    if (!date)
        return std::nullopt;
    const QDateTime local = localValues(*date);
    // Rebuilt from date and time, not by adding seconds: 08:00 on 29 March 2025 becomes 08:00 on
    // the 30th, though only 23 hours pass.
    return romeDateTime(local.date().addDays(1), local.time());
}

QString formatAssenzaInizioFine(const std::optional<QDateTime> &inizio,
                                const std::optional<QDateTime> &fine) {
    if (!inizio || !fine)
        return QString();
    const QTime start = localValues(*inizio).time();
    const QTime end = localValues(*fine).time();
    // The wall times alone decide this, not the dates. Comparing hour and minute lets an end of
    // 23:59 count with or without seconds.
    if (start.hour() == 0 && start.minute() == 0 && end.hour() >= 23 && end.minute() >= 59)
        return QStringLiteral("Giornata intera");
    return twoDigits(start.hour()) + QLatin1Char(':') + twoDigits(start.minute()) +
           QStringLiteral(" - ") + twoDigits(end.hour()) + QLatin1Char(':') +
           twoDigits(end.minute());
}

std::optional<QString> timeDurataFerie(const std::optional<QDateTime> &inizio,
                                       const std::optional<QDateTime> &fine) {
    if (!inizio || !fine)
        return std::nullopt;
    // Both end days count, hence the added one: 1 to 5 March is 4 + 1 = 5, and a single day is 1.
    const qint64 days = localValues(*inizio).date().daysTo(localValues(*fine).date()) + 1;
    return QString::number(days) + QStringLiteral(" giorni");
}

// Takes the elapsed minutes and subtracts the part of each day's lunch break that falls inside the
// leave. From 09:00 to 13:30 with a break from 13:00 to 14:00, 270 minutes lose 30 and 240 remain:
// 4 hours and 0 minutes.
std::optional<QString> timeDurataPermessoStringNetta(const std::optional<QDateTime> &inizio,
                                                     const std::optional<QDateTime> &fine,
                                                     bool pausaPranzoAttiva,
                                                     const std::optional<QDateTime> &inizioPausa,
                                                     const std::optional<QDateTime> &finePausa) {
    if (!inizio || !fine)
        return std::nullopt;
    // Whole minutes of elapsed time, truncated toward zero.
    qint64 minuti = inizio->secsTo(*fine) / 60;
    // Without the flag or either end of the break, nothing is deducted.
    if (pausaPranzoAttiva && inizioPausa && finePausa) {
        const QDateTime start = localValues(*inizio);
        const QDateTime end = localValues(*fine);
        // Only the wall times of the break are used; its own dates play no part, since the window
        // is laid on each day of the leave.
        const QTime breakStart = localValues(*inizioPausa).time();
        const QTime breakEnd = localValues(*finePausa).time();
        qint64 pausa = 0;
        // One break window per calendar day, so a daylight-saving day is still one day.
        for (QDate day = start.date(); day <= end.date(); day = day.addDays(1)) {
            const QDateTime windowStart =
                romeDateTime(day, QTime(breakStart.hour(), breakStart.minute()));
            const QDateTime windowEnd =
                romeDateTime(day, QTime(breakEnd.hour(), breakEnd.minute()));
            // The later start and the earlier end bound what the window and the leave share. If
            // they do not meet in that order, the window lies outside the leave, or ends before it
            // starts, and adds nothing.
            const QDateTime overlapStart = std::max(windowStart, start);
            const QDateTime overlapEnd = std::min(windowEnd, end);
            if (overlapStart < overlapEnd)
                pausa += overlapStart.secsTo(overlapEnd) / 60;
        }
        if (pausa > 0)
            minuti = std::max<qint64>(0, minuti - pausa);
    }
    const qint64 ore = minuti / 60;
    // % keeps the sign of its left operand; adding 60 and reducing again holds the rest within 0
    // to 59.
    const qint64 resto = ((minuti % 60) + 60) % 60;
    return QStringLiteral("%1 ore e %2 minuti").arg(ore).arg(resto);
}

std::optional<QString> timeEmailMessagUtentferieAppLiv1(const std::optional<QDateTime> &inizio,
                                                        const std::optional<QDateTime> &fine,
                                                        const QString &nomeDipendente,
                                                        const QString &nomeApprovatore) {
    if (!inizio || !fine)
        return std::nullopt;
    // Joined piece by piece instead of through arg(), so a name that contains "%1" stays as it is.
    return QStringLiteral("Gentile ") + nomeDipendente +
           QStringLiteral(",\nLa tua richiesta ferie dal ") +
           dateTimeFormat(QStringLiteral("dd/MM/yyyy"), inizio) + QStringLiteral(" al ") +
           dateTimeFormat(QStringLiteral("dd/MM/yyyy"), fine) +
           QStringLiteral(" è stata APPROVATA al PRIMO LIVELLO da parte di ") + nomeApprovatore +
           QLatin1Char('.');
}

std::optional<double> parseOreGiornaliere(const QString &text) {
    const QString normalised = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (normalised.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The range test below negates the whole condition because NaN fails every comparison and
    // would slip through a test for values too small or too large.
    const double value = normalised.toDouble(&ok);
    // The hours of one day: nothing negative, nothing past a whole day ("nan",
    // "inf" and 1e20 included).
    if (!ok || !(value >= 0 && value <= kOreGiornataMassime))
        return std::nullopt;
    return value;
}

// Negative zero equals 0 and is swapped for 0.0, so that it prints as "0" and not "-0". Fractions,
// NaN and infinities fall through to doubleText.
QString formatOreGiornaliere(std::optional<double> ore) {
    if (!ore)
        return QString();
    // Whole values without decimals, however large; no conversion to an
    // integer type, which a value past its range would overflow.
    if (std::isfinite(*ore) && *ore == std::trunc(*ore))
        return QString::number(*ore == 0 ? 0.0 : *ore, 'f', 0);
    return doubleText(*ore);
}

QString fullName(const std::optional<QString> &nome, const std::optional<QString> &cognome) {
    // The outer trim removes the joining space when one name is missing or blank; with both
    // missing the result is empty.
    return (nome.value_or(QString()).trimmed() + QLatin1Char(' ') +
            cognome.value_or(QString()).trimmed())
        .trimmed();
}

} // namespace orv
