// The company's clock is Europe/Rome on every machine. ctest runs these tests
// under TZ=Europe/Rome, TZ=UTC and TZ=America/New_York; every row must give
// the same day codes and texts under each. This file also includes both the
// router's parameters and the week calendar, which share one date range type.
#include "backend/schema/util/firestore_util.h"
#include "platform/core/clock.h"
#include "tessel_flow/router/serialization_util.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"
#include "tests/support/test_support.h"

#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

namespace orv {
namespace {

// One instant with the Rome values expected of it. They are literals rather than results of a
// conversion, so a wrong conversion cannot confirm itself.
struct Moment {
    const char *name;
    QDateTime instant; // UTC
    QDate romeDay;
    QTime romeTime;
    const char *code; // employee 42's day code
    const char *text; // dd/MM/yyyy HH:mm
};
// GoogleTest finds this through the argument's namespace, so it has to stay beside Moment; it
// makes failures show the row's name.
void PrintTo(const Moment &m, std::ostream *os) {
    *os << m.name;
}

QDateTime utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// No row falls in the hour that Rome skips or repeats, so the local times built here each name one
// instant.
QDateTime rome(const QDate &day, const QTime &time = QTime(0, 0)) {
    return QDateTime(day, time, core::romeTimeZone());
}

// Rome changes its clocks at 01:00 UTC. On 29 March 2026, 23:30Z of the day before is still 00:30
// (UTC+1), but 01:30Z is already 03:30 (UTC+2). On 25 October the day lasts 25 hours, so two
// instants 24 hours apart, 00:30 and 23:30, both belong to it. In "new_york_evening" New York is
// still on the 14th while Rome is on the 15th.
const Moment kMoments[] = {
    {"winter_after_midnight", utc(2026, 1, 14, 23, 30), QDate(2026, 1, 15), QTime(0, 30),
     "42 - 15/01/2026", "15/01/2026 00:30"},
    {"winter_before_midnight", utc(2026, 1, 14, 22, 59), QDate(2026, 1, 14), QTime(23, 59),
     "42 - 14/01/2026", "14/01/2026 23:59"},
    {"new_york_evening", utc(2026, 1, 15, 3, 0), QDate(2026, 1, 15), QTime(4, 0), "42 - 15/01/2026",
     "15/01/2026 04:00"},
    {"summer_after_midnight", utc(2026, 7, 14, 22, 15), QDate(2026, 7, 15), QTime(0, 15),
     "42 - 15/07/2026", "15/07/2026 00:15"},
    {"summer_before_midnight", utc(2026, 7, 14, 21, 45), QDate(2026, 7, 14), QTime(23, 45),
     "42 - 14/07/2026", "14/07/2026 23:45"},
    {"spring_forward_day_start", utc(2026, 3, 28, 23, 30), QDate(2026, 3, 29), QTime(0, 30),
     "42 - 29/03/2026", "29/03/2026 00:30"},
    {"spring_forward_after_change", utc(2026, 3, 29, 1, 30), QDate(2026, 3, 29), QTime(3, 30),
     "42 - 29/03/2026", "29/03/2026 03:30"},
    {"spring_forward_next_midnight", utc(2026, 3, 29, 22, 30), QDate(2026, 3, 30), QTime(0, 30),
     "42 - 30/03/2026", "30/03/2026 00:30"},
    {"fall_back_day_start", utc(2026, 10, 24, 22, 30), QDate(2026, 10, 25), QTime(0, 30),
     "42 - 25/10/2026", "25/10/2026 00:30"},
    {"fall_back_day_end", utc(2026, 10, 25, 22, 30), QDate(2026, 10, 25), QTime(23, 30),
     "42 - 25/10/2026", "25/10/2026 23:30"},
};

class CompanyClock : public ::testing::TestWithParam<Moment> {};

TEST(CompanyClockMachine, RunsInTheZoneCtestAskedFor) {
    const QByteArray asked = qgetenv("TZ");
    if (asked.isEmpty())
        GTEST_SKIP() << "no TZ set: the machine's own zone";
    // If Qt had not taken up TZ, the other tests would pass without having tried the zone they
    // were started for.
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), asked);
}

TEST_P(CompanyClock, DaysAndTextsAreRomes) {
    const Moment &m = GetParam();
    const QString code = QString::fromLatin1(m.code);
    const QString text = QString::fromLatin1(m.text);
    const QString pattern = QStringLiteral("dd/MM/yyyy HH:mm");
    // The same moment as a record gives it, as the machine holds it, and as a
    // page parameter brings it.
    db::Map stored;
    stored.insert(QStringLiteral("t"), db::Value(m.instant));
    const QDateTime fromRecord = mapFromFirestore(stored).value(QStringLiteral("t")).toDateTime();
    const QDateTime machine = m.instant.toLocalTime();
    const QDateTime fromParam =
        deserializeParam(QStringLiteral("l%1").arg(m.instant.toMSecsSinceEpoch()),
                         orv::ParamType::DateTime)
            .toDateTime();
    const struct {
        const char *form;
        QDateTime moment;
    } forms[] = {
        {"utc", m.instant}, {"record", fromRecord}, {"machine", machine}, {"parameter", fromParam}};
    for (const auto &f : forms) {
        SCOPED_TRACE(f.form);
        // QDateTime compares instants whatever the zone, so this holds for all four forms; only
        // the checks below depend on Rome's clock.
        ASSERT_EQ(f.moment, m.instant);
        EXPECT_EQ(dateTimeFormat(pattern, f.moment), text);
        EXPECT_EQ(timeCodiceRichiesta(42, f.moment), code);
        EXPECT_EQ(localValues(f.moment).date(), m.romeDay);
        EXPECT_EQ(localValues(f.moment).time(), m.romeTime);
        // Day and time come from the same moment here, so joining them must give that moment back.
        EXPECT_EQ(combinaDataEOrario(f.moment, f.moment), rome(m.romeDay, m.romeTime));
        // One day means the same wall-clock time, not 24 hours: from 00:30 on 29 March to 00:30 on
        // the 30th only 23 hours pass.
        EXPECT_EQ(timeAddOneDay(f.moment), rome(m.romeDay.addDays(1), m.romeTime));
        EXPECT_EQ(endOfDay(f.moment), rome(m.romeDay, QTime(23, 59)));
    }
    // These two forms carry Rome's zone, so date() may be asked directly. The others answer for
    // their own zone: the UTC form of 2026-01-14T23:30Z says the 14th.
    EXPECT_EQ(fromRecord.date(), m.romeDay);
    EXPECT_EQ(fromParam.date(), m.romeDay);
    // The code holds a day without a time, so reading it gives Rome's midnight.
    EXPECT_EQ(timeGetDataTimbFromCodice(code), rome(m.romeDay));
    // "yyyy-MM-dd HH:mm" is 16 characters; whatever follows is left out of the comparison.
    EXPECT_EQ(valueToText(fromRecord).left(16), m.romeDay.toString(QStringLiteral("yyyy-MM-dd ")) +
                                                    m.romeTime.toString(QStringLiteral("HH:mm")));
}

TEST_P(CompanyClock, TheWeekCalendarShowsRomesDay) {
    const Moment &m = GetParam();
    // Set before the calendar is built, because the calendar takes its first day from the
    // program's clock.
    core::ScopedClock clock(m.instant);
    QWidget window;
    std::optional<DateTimeRange> reported;
    TesselFlowCalendar::Settings settings;
    settings.onChange = [&reported](const DateTimeRange &range) { reported = range; };
    // The window is the parent and deletes the calendar.
    auto *calendar = new TesselFlowCalendar(settings, &window);
    window.resize(400, 160);
    window.show();
    test::settle();
    const DateTimeRange day{rome(m.romeDay), rome(m.romeDay, QTime(23, 59))};
    // The first day is reported without any click.
    ASSERT_TRUE(reported);
    EXPECT_EQ(*reported, day);
    EXPECT_TRUE(calendar->isDrawnChosen(m.romeDay));
    EXPECT_TRUE(calendar->shownWeek().contains(m.romeDay));
    // The day travels to another page as a date-range parameter.
    const std::optional<QString> param =
        serializeParam(QVariant::fromValue(*reported), orv::ParamType::DateRange);
    ASSERT_TRUE(param);
    const QVariant back = deserializeParam(*param, orv::ParamType::DateRange);
    ASSERT_EQ(back.metaType(), QMetaType::fromType<DateTimeRange>());
    EXPECT_EQ(back.value<DateTimeRange>(), day);
    // Equality alone would accept the same instant in another zone; the date shows that the range
    // came back on Rome's clock.
    EXPECT_EQ(back.value<DateTimeRange>().start.date(), m.romeDay);

    // A day chosen elsewhere and handed over in the machine's zone.
    reported.reset();
    const QDate nextWeek = m.romeDay.addDays(7);
    // In New York, Rome's 00:30 on the 22nd arrives as 18:30 on the 21st, and the 22nd must still
    // be chosen.
    calendar->setSelectedDay(rome(nextWeek, m.romeTime).toLocalTime());
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->start, rome(nextWeek));
    EXPECT_TRUE(calendar->isDrawnChosen(nextWeek));
}

INSTANTIATE_TEST_SUITE_P(NearMidnight, CompanyClock, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment> &info) {
                             // Test names may hold only letters, digits and underscores, hence the
                             // style of the row names.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace orv
