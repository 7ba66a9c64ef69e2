/*
 * Checks the canteen's date rules: until when a day can be ordered, its menu and takeaway times,
 * its English weekday name and the bounds used to select it. The functions take an instant and
 * work on its calendar day in Rome. For that reason the cases gather around late evenings, month
 * ends and the two clock changes of 2026, where a day has 23 or 25 hours.
 */
#include "platform/core/clock.h"
#include "tessel_flow/utils/custom_functions_mensa.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Builds an instant from a Rome wall-clock time, midnight if no hour is given.
QDateTime rome(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), core::romeTimeZone());
}

TEST(RegoleGiornoMensa, OrdinabileSuUnaSettimanaEAiConfini) {
    struct Caso {
        const char *nome;
        QDateTime giorno;
        QDateTime atteso;
    };
    // The limit is 14:00 on the day before, except for Monday, which goes back three days to
    // Friday. Monday 30 March therefore gives Friday 27 March at 14:00, although the clocks change
    // in between, and 1 January goes back into the previous year.
    const Caso casi[] = {
        {"martedi", rome(2026, 1, 6), rome(2026, 1, 5, 14)},
        {"mercoledi", rome(2026, 1, 7), rome(2026, 1, 6, 14)},
        {"giovedi", rome(2026, 1, 8), rome(2026, 1, 7, 14)},
        {"venerdi", rome(2026, 1, 9), rome(2026, 1, 8, 14)},
        {"sabato", rome(2026, 1, 10), rome(2026, 1, 9, 14)},
        {"domenica", rome(2026, 1, 11), rome(2026, 1, 10, 14)},
        {"lunedi", rome(2026, 1, 12, 23, 59), rome(2026, 1, 9, 14)},
        {"lunedi 5 gennaio", rome(2026, 1, 5), rome(2026, 1, 2, 14)},
        {"lunedi fine mese", rome(2026, 3, 2), rome(2026, 2, 27, 14)},
        {"capodanno", rome(2026, 1, 1), rome(2025, 12, 31, 14)},
        {"lunedi dopo l'ora legale", rome(2026, 3, 30), rome(2026, 3, 27, 14)},
        {"lunedi dopo l'ora solare", rome(2026, 10, 26), rome(2026, 10, 23, 14)},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(dataOrdinabile(c.giorno), c.atteso) << c.nome;
        // Equality of QDateTime compares instants, so the hour is also read on the Rome clock.
        EXPECT_EQ(dataOrdinabile(c.giorno).toTimeZone(core::romeTimeZone()).time(), QTime(14, 0))
            << c.nome;
    }
    // The same instant given in UTC is read as its Rome day: 23:30 UTC on
    // Sunday 4 January is already Monday 5 January in Rome.
    EXPECT_EQ(dataOrdinabile(QDateTime(QDate(2026, 1, 4), QTime(23, 30), QTimeZone::utc())),
              rome(2026, 1, 2, 14));
}

TEST(RegoleGiornoMensa, MenuETakeawayNelGiornoAncheAlCambioOra) {
    // An ordinary day, then the days when summer time begins and ends.
    for (const QDate &d : {QDate(2026, 1, 7), QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        const QDateTime tardi(d, QTime(23, 59), core::romeTimeZone());
        EXPECT_EQ(dataMenu(tardi), QDateTime(d, QTime(13, 0), core::romeTimeZone()))
            << d.toString().toStdString();
        EXPECT_EQ(dataTakeaway(tardi), QDateTime(d, QTime(9, 0), core::romeTimeZone()))
            << d.toString().toStdString();
        // The hour of the argument plays no part: midnight and 23:59 of one day give the same menu
        // time.
        EXPECT_EQ(dataMenu(QDateTime(d, QTime(0, 0), core::romeTimeZone())), dataMenu(tardi));
    }
    // The takeaway time stays on the given day even when it has already passed: asked at 10:00, it
    // is still 9:00 of that day.
    EXPECT_LT(dataTakeaway(rome(2026, 1, 7, 10)), rome(2026, 1, 7, 10));
}

TEST(RegoleGiornoMensa, GiornoInInglese) {
    EXPECT_EQ(giornoTecnicoEn(rome(2026, 1, 5)), QStringLiteral("Monday"));
    // One minute before midnight still belongs to Sunday.
    EXPECT_EQ(giornoTecnicoEn(rome(2026, 1, 11, 23, 59)), QStringLiteral("Sunday"));
    EXPECT_EQ(giornoTecnicoEn(rome(2026, 1, 10)), QStringLiteral("Saturday"));
}

TEST(RegoleGiornoMensa, LimitiDelGiorno) {
    EXPECT_FALSE(mensaInizioGiorno2(std::nullopt));
    EXPECT_FALSE(mensaFineGiorno(std::nullopt));
    const QDateTime inizio = *mensaInizioGiorno2(rome(2026, 3, 29, 18));
    // The lower bound is midnight in UTC on the Rome date, not midnight in Rome. On 29 March that
    // is 01:00 on the Rome clock.
    EXPECT_EQ(inizio.offsetFromUtc(), 0);
    EXPECT_EQ(inizio.time(), QTime(0, 0));
    EXPECT_EQ(inizio, QDateTime(QDate(2026, 3, 29), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(*mensaInizioGiorno2(rome(2026, 10, 25)),
              QDateTime(QDate(2026, 10, 25), QTime(0, 0), QTimeZone::utc()));
    // 24 elapsed hours from the local midnight of the two clock-change days.
    EXPECT_EQ(*mensaFineGiorno(rome(2026, 3, 29, 18)), rome(2026, 3, 30, 1));
    // The autumn day has 25 hours, so 24 hours after its midnight it is still 23:00 on the same
    // date. In spring the same step ends at 01:00 on the next day.
    EXPECT_EQ(*mensaFineGiorno(rome(2026, 10, 25, 18)), rome(2026, 10, 25, 23));
    EXPECT_EQ(*mensaFineGiorno(rome(2026, 1, 7, 18)), rome(2026, 1, 8));
    // Both bounds hold the day's menu time and not the next day's.
    for (const QDate &d : {QDate(2026, 3, 29), QDate(2026, 10, 25), QDate(2026, 7, 1)}) {
        // July is added as a day in summer time without a clock change. There the lower bound
        // falls at 02:00 in Rome, still well before the 13:00 menu.
        const QDateTime giorno(d, QTime(8, 0), core::romeTimeZone());
        EXPECT_LT(*mensaInizioGiorno2(giorno), dataMenu(giorno));
        EXPECT_GT(*mensaFineGiorno(giorno), dataMenu(giorno));
        EXPECT_LT(*mensaFineGiorno(giorno), dataMenu(giorno.addDays(1)));
    }
}

} // namespace
} // namespace orv
