/*
 * Writes date-times as Italian or English text in Rome wall time with its own pattern reader. In
 * dateTimeFormat a missing or invalid moment gives an empty string and "relative" goes to
 * relativeTimeText; other formats pass through the skeleton table, then formatPattern walks the
 * result and has field render each run of letters. The default locale is one string shared by the
 * whole process and used when the caller names none. localValues and romeDateTime convert to and
 * from Rome time for other date code too.
 */
#include "tessel_flow/utils/date_format.h"

#include "platform/core/clock.h"

#include <array>

namespace orv {

namespace {

QString &defaultLocaleStorage() {
    // Built on first use, so code that runs during static initialisation can already read it. The
    // setter writes through the same reference.
    static QString locale = QStringLiteral("it_IT");
    return locale;
}

struct LocaleNames {
    std::array<const char *, 12> months;
    std::array<const char *, 12> shortMonths;
    std::array<const char *, 7> weekdays; // Monday first, as QDate::dayOfWeek
    std::array<const char *, 7> shortWeekdays;
};

const LocaleNames kItalian{
    {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre",
     "ottobre", "novembre", "dicembre"},
    {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
    {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"},
    {"lun", "mar", "mer", "gio", "ven", "sab", "dom"},
};

const LocaleNames kEnglish{
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
};

bool isEnglish(const QString &locale) {
    // The prefix covers "en", "en_US" and the like. Any other locale gets Italian names and
    // patterns.
    return locale.startsWith(QLatin1String("en"));
}

// Skeletons become the locale's own pattern; anything else is a pattern.
QString patternForSkeleton(const QString &format, bool english) {
    struct Entry {
        const char *skeleton;
        const char *italian;
        const char *english;
    };
    static const Entry kSkeletons[] = {
        {"d", "d", "d"},
        {"E", "ccc", "ccc"},
        {"EEEE", "cccc", "cccc"},
        {"LLL", "LLL", "LLL"},
        {"LLLL", "LLLL", "LLLL"},
        {"M", "L", "L"},
        {"Md", "d/M", "M/d"},
        {"MEd", "EEE d/M", "EEE, M/d"},
        {"MMM", "LLL", "LLL"},
        {"MMMd", "d MMM", "MMM d"},
        {"MMMEd", "EEE d MMM", "EEE, MMM d"},
        {"MMMM", "LLLL", "LLLL"},
        {"MMMMd", "d MMMM", "MMMM d"},
        {"MMMMEEEEd", "EEEE d MMMM", "EEEE, MMMM d"},
        {"y", "y", "y"},
        {"yM", "M/y", "M/y"},
        {"yMd", "d/M/y", "M/d/y"},
        {"yMEd", "EEE d/M/y", "EEE, M/d/y"},
        {"yMMM", "MMM y", "MMM y"},
        {"yMMMd", "d MMM y", "MMM d, y"},
        {"yMMMEd", "EEE d MMM y", "EEE, MMM d, y"},
        {"yMMMM", "MMMM y", "MMMM y"},
        {"yMMMMd", "d MMMM y", "MMMM d, y"},
        {"yMMMMEEEEd", "EEEE d MMMM y", "EEEE, MMMM d, y"},
        {"H", "HH", "HH"},
        {"Hm", "HH:mm", "HH:mm"},
        {"Hms", "HH:mm:ss", "HH:mm:ss"},
        {"j", "HH", "h a"},
        {"jm", "HH:mm", "h:mm a"},
        {"jms", "HH:mm:ss", "h:mm:ss a"},
        {"m", "m", "m"},
        {"ms", "mm:ss", "mm:ss"},
        {"s", "s", "s"},
    };
    // The whole format has to match: "yMd" is a skeleton and turns into "d/M/y" or "M/d/y", while
    // "d/M/y" itself passes through. A lone "H" is a skeleton as well, so nine o'clock comes out
    // as "09".
    for (const Entry &entry : kSkeletons) {
        if (format == QLatin1String(entry.skeleton))
            return QString::fromUtf8(english ? entry.english : entry.italian);
    }
    return format;
}

// The width counts digits without the sign, which is added last: -5 at width 2 gives "-05". Longer
// numbers are never cut.
QString padded(qint64 value, qsizetype width) {
    QString digits = QString::number(value < 0 ? -value : value);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// The letter selects the part of the date and the length of its run selects the form. For March in
// Italian, M gives "3", MM "03", MMM "mar", MMMM "marzo" and five letters "M".
QString field(QChar letter, qsizetype count, const QDateTime &dt, const QString &locale) {
    const LocaleNames &names = isEnglish(locale) ? kEnglish : kItalian;
    const QDate date = dt.date();
    const QTime time = dt.time();
    switch (letter.unicode()) {
    case 'y':
        // Exactly two letters keep the last two digits, 2025 as "25"; any other count is a minimum
        // width.
        if (count == 2)
            return padded(date.year() % 100, 2);
        return padded(date.year(), count);
    case 'M':
    case 'L':
        if (count >= 5)
            return QString::fromUtf8(names.months[date.month() - 1]).left(1).toUpper();
        if (count == 4)
            return QString::fromUtf8(names.months[date.month() - 1]);
        if (count == 3)
            return QString::fromUtf8(names.shortMonths[date.month() - 1]);
        return padded(date.month(), count);
    case 'd':
        return padded(date.day(), count);
    case 'D':
        return padded(date.dayOfYear(), count);
    case 'E':
    case 'c':
        if (count >= 4)
            return QString::fromUtf8(names.weekdays[date.dayOfWeek() - 1]);
        // One or two letters c give the weekday's number, Monday being 1; E gives the short name
        // there.
        if (letter == QLatin1Char('c') && count < 3)
            return QString::number(date.dayOfWeek());
        return QString::fromUtf8(names.shortWeekdays[date.dayOfWeek() - 1]);
    case 'a':
        return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    // The four hour letters part ways at midnight: H gives 0, k 24, h 12 and K 0. At 13:00 they
    // give 13, 13, 1 and 1.
    case 'H':
        return padded(time.hour(), count);
    case 'k':
        return padded(time.hour() == 0 ? 24 : time.hour(), count);
    case 'h': {
        const int h = time.hour() % 12;
        return padded(h == 0 ? 12 : h, count);
    }
    case 'K':
        return padded(time.hour() % 12, count);
    case 'm':
        return padded(time.minute(), count);
    case 's':
        return padded(time.second(), count);
    case 'S': {
        // Padding to three digits first keeps the leading zeros of the fraction: 45 ms is "045",
        // so S gives "0", SS "04" and five letters "04500". Digits are cut, not rounded.
        QString fraction = padded(time.msec(), 3);
        if (count <= 3)
            return fraction.left(count);
        return fraction + QString(count - 3, QLatin1Char('0'));
    }
    default:
        // A letter without a meaning here is copied as written, so the T in "yyyy-MM-ddTHH:mm"
        // needs no quotes.
        return QString(count, letter);
    }
}

QString formatPattern(const QString &pattern, const QDateTime &dt, const QString &locale) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // '' is a quote; otherwise the text up to the closing quote is literal.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                out += QLatin1Char('\'');
                i += 2;
                continue;
            }
            // Inside quotes a doubled quote stands for one quote and does not close the text: "HH
            // 'o''clock'" gives "09 o'clock". If no closing quote follows, the rest of the pattern
            // is literal.
            ++i;
            while (i < pattern.size()) {
                if (pattern.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern.at(i++);
            }
            continue;
        }
        // Only ASCII letters form fields; punctuation, digits and accented letters are copied.
        const bool isLetter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if (!isLetter) {
            out += c;
            ++i;
            continue;
        }
        // A run of one letter is a single field: "dd/MM" calls field for d with 2, copies the
        // slash, then calls it for M with 2.
        qsizetype count = 1;
        while (i + count < pattern.size() && pattern.at(i + count) == c)
            ++count;
        out += field(c, count, dt, locale);
        i += count;
    }
    return out;
}

} // namespace

QString defaultLocale() {
    return defaultLocaleStorage();
}

void setDefaultLocale(const QString &locale) {
    defaultLocaleStorage() = locale;
}

// Keeps the instant and changes the wall time it shows: 12:00 UTC in July becomes 14:00. Callers
// need this before they read date() or time(). An invalid value is returned as it came.
QDateTime localValues(const QDateTime &dateTime) {
    if (!dateTime.isValid())
        return dateTime;
    const QTimeZone rome = core::romeTimeZone();
    if (dateTime.timeSpec() == Qt::TimeZone && dateTime.timeZone() == rome)
        return dateTime;
    return dateTime.toTimeZone(rome);
}

QDateTime romeDateTime(const QDate &date, const QTime &time) {
    return QDateTime(date, time, core::romeTimeZone());
}

QString relativeTimeText(const QDateTime &moment, const QDateTime &now) {
    const QDateTime shown = localValues(moment);
    const qint64 seconds = moment.secsTo(now);
    // A moment still to come gets its full date and time, as the phrases below speak only of the
    // past.
    if (seconds < 0)
        return formatPattern(QStringLiteral("d/M/y H:mm"), shown, QStringLiteral("it_IT"));
    // Each division drops the remainder, and a day here is 24 elapsed hours, not a calendar day:
    // 23 hours ago is "23 ore fa" even if that was yesterday's date, and 47 hours ago is "ieri".
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (minutes < 1)
        return QStringLiteral("adesso");
    if (hours < 1)
        return minutes == 1 ? QStringLiteral("1 minuto fa")
                            : QStringLiteral("%1 minuti fa").arg(minutes);
    if (days < 1)
        return hours == 1 ? QStringLiteral("1 ora fa") : QStringLiteral("%1 ore fa").arg(hours);
    if (days == 1)
        return QStringLiteral("ieri");
    // Six days is the last count; from seven on the plain date is shown.
    if (days <= 6)
        return QStringLiteral("%1 giorni fa").arg(days);
    return formatPattern(QStringLiteral("d/M/y"), shown, QStringLiteral("it_IT"));
}

QString dateTimeFormat(const QString &format, const std::optional<QDateTime> &dateTime,
                       const QString &locale) {
    if (!dateTime || !dateTime->isValid())
        return QString();
    // Tested before the pattern reader, which would take the letters of this word as fields, the
    // "a" as AM or PM.
    if (format == QLatin1String("relative"))
        return relativeTimeText(*dateTime, core::clock().now());
    const QString effectiveLocale = locale.isEmpty() ? defaultLocale() : locale;
    return formatPattern(patternForSkeleton(format, isEnglish(effectiveLocale)),
                         localValues(*dateTime), effectiveLocale);
}

} // namespace orv
