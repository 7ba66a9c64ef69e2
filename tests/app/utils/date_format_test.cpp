/*
 * Compares the text dateTimeFormat returns with fixed Italian and US English strings, for patterns
 * and skeletons, absent dates, UTC input and texts relative to now. Moments are built in Rome time
 * or in UTC, and the expected text is in Rome time either way. The relative test pins the current
 * time with a scoped clock, since its texts change as time passes.
 */
#include "platform/core/clock.h"
#include "tessel_flow/utils/date_format.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orv {
namespace {

QDateTime rome(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), core::romeTimeZone());
}

struct PatternCase {
    const char *pattern;
    // An empty locale gives Italian text: EEEE yields giovedì and yMd puts the day first, while
    // en_US yields Thursday and 3/5/2026.
    const char *locale;
    const char *expected;
};

// Thursday 5 March 2026, 08:05:09.042 in Rome.
const PatternCase kPatterns[] = {
    {"Hm", "", "08:05"},
    {"d/M/y", "", "5/3/2026"},
    {"yMd", "", "5/3/2026"},
    {"yMMMM", "", "marzo 2026"},
    {"yyyy-MM-dd", "", "2026-03-05"},
    {"d/M", "", "5/3"},
    {"d/M H:mm", "", "5/3 8:05"},
    {"dd/MM/yyyy", "", "05/03/2026"},
    {"dd/MM", "", "05/03"},
    {"dd/MM/yyyy HH:mm", "", "05/03/2026 08:05"},
    {"yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", "", "2026-03-05T08:05:09.042Z"},
    {"EEEE", "", "giovedì"},
    {"EEEE", "en_US", "Thursday"},
    {"EEE d MMM", "", "gio 5 mar"},
    {"yMd", "en_US", "3/5/2026"},
    {"'ore' H 'e' m, 'l''ultima'", "", "ore 8 e 5, l'ultima"},
};

TEST(DateTimeFormat, CldrPatternsAndSkeletons) {
    const QDateTime moment = rome(2026, 3, 5, 8, 5, 9, 42);
    for (const PatternCase &c : kPatterns) {
        EXPECT_EQ(dateTimeFormat(QString::fromUtf8(c.pattern), moment, QString::fromUtf8(c.locale)),
                  QString::fromUtf8(c.expected))
            << c.pattern << " " << c.locale;
    }
}

TEST(DateTimeFormat, AbsentDateGivesEmptyText) {
    EXPECT_EQ(dateTimeFormat(QStringLiteral("d/M/y"), std::nullopt), QString());
    EXPECT_EQ(dateTimeFormat(QStringLiteral("relative"), std::nullopt), QString());
}

TEST(DateTimeFormat, UtcMomentShownInRomeAndLiteralZKeepsLocalTime) {
    // 23:30 UTC on 31 December is already the new year in Rome.
    const QDateTime utc(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC);
    // Rome is one hour ahead of UTC in winter, so 23:30 becomes 00:30 and the day, month and year
    // all roll over.
    EXPECT_EQ(dateTimeFormat(QStringLiteral("dd/MM/yyyy HH:mm"), utc),
              QStringLiteral("01/01/2026 00:30"));
    // The quoted Z is copied as plain text, so the time before it is Rome's 00:30 and not 23:30
    // UTC.
    EXPECT_EQ(dateTimeFormat(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"), utc),
              QStringLiteral("2026-01-01T00:30:00.000Z"));
}

struct RelativeCase {
    const char *name;
    // Negative for a moment still to come.
    qint64 secondsAgo;
    const char *expected;
};

TEST(DateTimeFormat, RelativeTextsAgainstTheClock) {
    const QDateTime now(QDate(2026, 3, 20), QTime(11, 0), Qt::UTC); // 12:00 in Rome
    core::ScopedClock clock(now);
    // Units are cut, not rounded: 3599 seconds is still 59 minutes. At seven days the plain date
    // takes over, 20 March giving 13/3/2026. A future moment gets date and time: 11:00 UTC plus 90
    // minutes is 12:30 UTC, 13:30 in Rome.
    const RelativeCase cases[] = {
        {"just now", 0, "adesso"},
        {"59 seconds", 59, "adesso"},
        {"one minute", 60, "1 minuto fa"},
        {"59 minutes", 59 * 60 + 59, "59 minuti fa"},
        {"one hour", 3600, "1 ora fa"},
        {"23 hours", 23 * 3600 + 3599, "23 ore fa"},
        {"one day", 24 * 3600, "ieri"},
        {"two days", 2 * 24 * 3600, "2 giorni fa"},
        {"six days", 6 * 24 * 3600 + 3600, "6 giorni fa"},
        {"seven days", 7 * 24 * 3600, "13/3/2026"},
        {"future", -90 * 60, "20/3/2026 13:30"},
    };
    for (const RelativeCase &c : cases) {
        const QDateTime moment = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(dateTimeFormat(QStringLiteral("relative"), moment), QString::fromUtf8(c.expected))
            << c.name;
    }
}

} // namespace
} // namespace orv
