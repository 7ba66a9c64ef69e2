/*
 * Checks the functions that compute and word dates, absences, permits, working hours and names.
 * Dates are Rome wall-clock times built with rome(), and many cases sit on the 2026 clock changes
 * to tell calendar days from elapsed hours. Missing input is passed as an empty optional;
 * depending on the function the answer is then empty, an empty text or a result computed without
 * that part.
 */
#include "platform/core/clock.h"
#include "tessel_flow/utils/custom_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace orv {
namespace {

// Keeps the rows of the tables further down short.
const std::nullopt_t none = std::nullopt;

// Builds an instant from a Rome wall-clock time, midnight if no hour is given.
QDateTime rome(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), core::romeTimeZone());
}

TEST(DomainFunctions, CurrentYearAndMonthAreRomeDates) {
    // 23:30 UTC on 31 December 2025 is already January 2026 in Rome.
    core::ScopedClock clock(QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC));
    EXPECT_EQ(timeGetAnnoCorrente(), 2026);
    EXPECT_EQ(timeGetMeseCorrente(), 1);
}

TEST(DomainFunctions, MonthBoundsAndLabels) {
    EXPECT_EQ(timeGetDataInizioMese(3, 2025), rome(2025, 3, 1));
    // The end of a month is the first instant of the next one, so it is an exclusive bound. For
    // December it falls in the following year.
    EXPECT_EQ(timeGetDataFineMese(3, 2025), rome(2025, 4, 1));
    EXPECT_EQ(timeGetDataFineMese(12, 2025), rome(2026, 1, 1));
    EXPECT_EQ(timeGetDataInizioMese(3, 2025).time(), QTime(0, 0));
    EXPECT_EQ(timeGetEtichettaMese(3, 2025), QStringLiteral("Marzo 2025"));
    EXPECT_EQ(timeGetEtichettaMese(12, 2025), QStringLiteral("Dicembre 2025"));
    // Months outside 1 to 12 throw instead of giving a label.
    EXPECT_THROW(timeGetEtichettaMese(0, 2025), std::out_of_range);
    EXPECT_THROW(timeGetEtichettaMese(13, 2025), std::out_of_range);
}

TEST(DomainFunctions, DayCodeBothWays) {
    // The time of day is dropped, so the way back from a code can only give midnight. The second
    // check shows that the year is not padded to four digits.
    EXPECT_EQ(timeCodiceRichiesta(42, rome(2025, 3, 5, 17, 40)), QStringLiteral("42 - 05/03/2025"));
    EXPECT_EQ(timeCodiceRichiesta(7, rome(987, 11, 23)), QStringLiteral("7 - 23/11/987"));

    struct Case {
        const char *name;
        std::optional<QString> code;
        std::optional<QDateTime> expected;
    };
    // Without the separator or all three parts of the date there is no result. A part that is not
    // a number is replaced instead: day and month by 1, the year by 2026, so "a/b/c" gives 1
    // January 2026. A day past the end of the month runs on, and 32/01/2025 becomes 1 February.
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"no separator", QStringLiteral("42 05/03/2025"), std::nullopt},
        {"no slash", QStringLiteral("42 - 05032025"), std::nullopt},
        {"two parts", QStringLiteral("42 - 05/03"), std::nullopt},
        {"normal", QStringLiteral("42 - 05/03/2025"), rome(2025, 3, 5)},
        {"spaces", QStringLiteral("42 -  05/03/2025 "), rome(2025, 3, 5)},
        {"bad day", QStringLiteral("7 - xx/03/2025"), rome(2025, 3, 1)},
        {"all bad", QStringLiteral("7 - a/b/c"), rome(2026, 1, 1)},
        {"rolls over", QStringLiteral("7 - 32/01/2025"), rome(2025, 2, 1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timeGetDataTimbFromCodice(c.code), c.expected) << c.name;
}

TEST(DomainFunctions, CombineDateAndTime) {
    // Only the hour and minute of this value may be used: its 1999 date, its seconds and its
    // milliseconds must all be gone from the result.
    const QDateTime time(QDate(1999, 1, 1), QTime(14, 35, 50, 123), core::romeTimeZone());
    EXPECT_EQ(combinaDataEOrario(rome(2026, 3, 29, 0, 0), time), rome(2026, 3, 29, 14, 35));
}

// Both daylight-saving changes of 2026 in Rome: 29 March (23 hours) and
// 25 October (25 hours).
TEST(DomainFunctions, AddOneDayStepsCalendarDaysAcrossDaylightSaving) {
    EXPECT_EQ(timeAddOneDay(std::nullopt), std::nullopt);
    EXPECT_EQ(timeAddOneDay(rome(2026, 3, 10, 9, 15)), rome(2026, 3, 11, 9, 15));
    const auto spring = timeAddOneDay(rome(2026, 3, 29));
    EXPECT_EQ(spring, rome(2026, 3, 30));
    // The step is one calendar day, not 24 hours: 23 hours pass here and 25 in October, and both
    // results are at midnight. Adding a fixed 24 hours would miss midnight on both dates.
    EXPECT_EQ(rome(2026, 3, 29).secsTo(*spring), 23 * 3600);
    const auto autumn = timeAddOneDay(rome(2026, 10, 25));
    EXPECT_EQ(autumn, rome(2026, 10, 26));
    EXPECT_EQ(rome(2026, 10, 25).secsTo(*autumn), 25 * 3600);
}

TEST(DomainFunctions, AbsenceSpan) {
    // A missing start gives an empty text, not an empty optional.
    EXPECT_EQ(formatAssenzaInizioFine(std::nullopt, rome(2026, 5, 4, 12)), QString());
    // Only 00:00 to 23:59 counts as a whole day; an end one minute earlier is already shown as a
    // span of hours.
    EXPECT_EQ(formatAssenzaInizioFine(rome(2026, 5, 4), rome(2026, 5, 4, 23, 59)),
              QStringLiteral("Giornata intera"));
    EXPECT_EQ(formatAssenzaInizioFine(rome(2026, 5, 4), rome(2026, 5, 4, 23, 58)),
              QStringLiteral("00:00 - 23:58"));
    EXPECT_EQ(formatAssenzaInizioFine(rome(2026, 5, 4, 8, 30), rome(2026, 5, 4, 12)),
              QStringLiteral("08:30 - 12:00"));
}

TEST(DomainFunctions, LeaveLengthCountsCalendarDays) {
    EXPECT_EQ(timeDurataFerie(std::nullopt, rome(2026, 3, 5)), std::nullopt);
    // Both the first and the last day count, so 2 to 6 March makes 5.
    EXPECT_EQ(timeDurataFerie(rome(2026, 3, 2), rome(2026, 3, 6)), QStringLiteral("5 giorni"));
    // Hours are ignored: an end earlier on the same day still makes one day, and only an end on
    // the day before gives 0.
    EXPECT_EQ(timeDurataFerie(rome(2026, 3, 2, 9), rome(2026, 3, 2, 8)),
              QStringLiteral("1 giorni"));
    EXPECT_EQ(timeDurataFerie(rome(2026, 3, 4), rome(2026, 3, 3)), QStringLiteral("0 giorni"));
    // Across both clock changes, at midnight.
    EXPECT_EQ(timeDurataFerie(rome(2026, 3, 28), rome(2026, 3, 30)), QStringLiteral("3 giorni"));
    // From midnight to midnight this is 49 hours, and 47 in March. Dividing hours by 24 would lose
    // a day in spring, while the count must be 3 in both cases.
    EXPECT_EQ(timeDurataFerie(rome(2026, 10, 24), rome(2026, 10, 26)), QStringLiteral("3 giorni"));
}

TEST(DomainFunctions, PermitLengthNetOfLunchBreak) {
    // The break carries the date of another year, so only its time of day can matter; it is
    // applied to each day of the permit.
    const QDateTime breakStart = rome(2000, 1, 1, 12, 30);
    const QDateTime breakEnd = rome(2000, 1, 1, 13, 30);
    struct Case {
        const char *name;
        QDateTime start;
        QDateTime end;
        bool breakActive;
        const char *expected;
    };
    // The result is the elapsed time less the part of each day's break that the permit covers. For
    // "two days" 25 hours pass; the first break counts in full and the second only from 12:30 to
    // 13:00, which leaves 23 hours and 30 minutes. On 25 October 15 hours pass between 00:00 and
    // 14:00, so 14 remain after the break. An end 90 minutes before the start reads "-1 ore e 30
    // minuti", with the sign on the hours alone.
    const Case cases[] = {
        {"with break", rome(2026, 5, 4, 11), rome(2026, 5, 4, 15), true, "3 ore e 0 minuti"},
        {"break inactive", rome(2026, 5, 4, 11), rome(2026, 5, 4, 15), false, "4 ore e 0 minuti"},
        {"inside break", rome(2026, 5, 4, 12, 45), rome(2026, 5, 4, 13, 15), true,
         "0 ore e 0 minuti"},
        {"partial overlap", rome(2026, 5, 4, 13), rome(2026, 5, 4, 17, 10), true,
         "3 ore e 40 minuti"},
        {"two days", rome(2026, 5, 4, 12), rome(2026, 5, 5, 13), true, "23 ore e 30 minuti"},
        {"end before start", rome(2026, 5, 4, 10, 30), rome(2026, 5, 4, 9), false,
         "-1 ore e 30 minuti"},
        // Each day's break counts once on the days of the clock changes (25
        // hours elapse here in both cases: the change falls outside in spring).
        {"spring change", rome(2026, 3, 29, 12), rome(2026, 3, 30, 13), true, "23 ore e 30 minuti"},
        {"autumn change", rome(2026, 10, 25, 12), rome(2026, 10, 26, 13), true,
         "23 ore e 30 minuti"},
        {"autumn day alone", rome(2026, 10, 25, 0), rome(2026, 10, 25, 14), true,
         "14 ore e 0 minuti"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            timeDurataPermessoStringNetta(c.start, c.end, c.breakActive, breakStart, breakEnd),
            QString::fromUtf8(c.expected))
            << c.name;
    }
    // A break that is active but has no start cannot be subtracted, so the full four hours remain.
    // A permit without a start has no length at all.
    EXPECT_EQ(timeDurataPermessoStringNetta(rome(2026, 5, 4, 11), rome(2026, 5, 4, 15), true,
                                            std::nullopt, breakEnd),
              QStringLiteral("4 ore e 0 minuti"));
    EXPECT_EQ(timeDurataPermessoStringNetta(std::nullopt, rome(2026, 5, 4, 15), false, {}, {}),
              std::nullopt);
}

TEST(DomainFunctions, FirstLevelApprovalMessage) {
    // Without the end date there is no message, rather than one with a gap in it.
    EXPECT_EQ(timeEmailMessagUtentferieAppLiv1(rome(2026, 8, 3), std::nullopt,
                                               QStringLiteral("Anna"), QStringLiteral("Luca")),
              std::nullopt);
    EXPECT_EQ(timeEmailMessagUtentferieAppLiv1(rome(2026, 8, 3), rome(2026, 8, 14),
                                               QStringLiteral("Anna Neri"),
                                               QStringLiteral("Luca Bianchi")),
              QStringLiteral(
                  "Gentile Anna Neri,\nLa tua richiesta ferie dal 03/08/2026 al 14/08/2026 è stata "
                  "APPROVATA al PRIMO LIVELLO da parte di Luca Bianchi."));
}

TEST(DomainFunctions, DailyHoursAndNames) {
    // Decimals are written with a comma, spaces at the ends are ignored and the range is 0 to 24,
    // both included. Texts that a general number parser might accept, such as "nan", "inf" or
    // "0x10", must give no value.
    const struct {
        const char *text;
        std::optional<double> hours;
    } parsed[] = {
        {"7,5", 7.5},  {" 8 ", 8.0},   {"0", 0.0},      {"24", 24.0},   {"   ", none},
        {"8,x", none}, {"-1", none},   {"24,5", none},  {"1e20", none}, {"nan", none},
        {"inf", none}, {"-inf", none}, {"1,5,0", none}, {"0x10", none},
    };
    for (const auto &row : parsed)
        EXPECT_EQ(parseOreGiornaliere(QString::fromLatin1(row.text)), row.hours) << row.text;

    const double inf = std::numeric_limits<double>::infinity();
    // Whole numbers lose their decimals and negative zero loses its sign. 1e20 does not fit a
    // 64-bit integer, so it must be written out without passing through one. The decimal sign here
    // is a point, unlike the comma used when reading.
    const struct {
        std::optional<double> hours;
        const char *text;
    } formatted[] = {
        {none, ""},
        {8.0, "8"},
        {7.5, "7.5"},
        {7.25, "7.25"},
        {-0.0, "0"},
        {1e20, "100000000000000000000"},
        {-3e19, "-30000000000000000000"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto &row : formatted)
        EXPECT_EQ(formatOreGiornaliere(row.hours), QString::fromLatin1(row.text)) << row.text;

    EXPECT_EQ(fullName(QStringLiteral(" Anna "), QStringLiteral(" Neri ")),
              QStringLiteral("Anna Neri"));
    // When one part is missing the other stands alone, with no joining space left beside it.
    EXPECT_EQ(fullName(std::nullopt, QStringLiteral("Neri")), QStringLiteral("Neri"));
    EXPECT_EQ(fullName(QStringLiteral("Anna"), std::nullopt), QStringLiteral("Anna"));
    EXPECT_EQ(fullName(std::nullopt, std::nullopt), QString());
}

} // namespace
} // namespace orv
