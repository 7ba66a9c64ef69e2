/*
 * Checks the computation of the end of the working day and the parser for whole numbers, each from
 * a table of cases. An end time is turned by hm into local date and time text, or "none" when
 * there is no result, so that both outcomes compare as strings and a failure prints readably.
 */
#include "amministrazione/logica_orari.h"

#include "tessel_flow/utils/date_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace orv {
namespace {

QDateTime roma(int anno, int mese, int giorno, int ora, int minuto) {
    return romeDateTime(QDate(anno, mese, giorno), QTime(ora, minuto));
}

QString hm(const std::optional<QDateTime> &t) {
    return t ? localValues(*t).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
             : QStringLiteral("none");
}

struct CasoFine {
    const char *nome;
    std::optional<QDateTime> inizio;
    std::optional<double> ore;
    bool pausaAttiva;
    std::optional<qint64> pausaMinuti;
    const char *atteso;
};

TEST(FineGiornataCalcolata, Casi) {
    const QDateTime sette = roma(2026, 5, 4, 7, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Hours become whole minutes: 7.99 h is 479.4, so 479 and 14:59; 8.125 h is 487.5, so 488 and
    // 15:08. A break of 2000 is cut to 1440, which puts 15:00 on the next day. The sum runs on
    // wall-clock values: from 01:30 on the day the clocks go forward, 8 hours give 09:30, where
    // elapsed time would give 10:30.
    const CasoFine casi[] = {
        {"otto ore e un'ora di pausa", sette, 8.0, true, 60, "2026-05-04 16:00"},
        {"pausa spenta non conta", sette, 8.0, false, 60, "2026-05-04 15:00"},
        {"sette e mezza dalle otto e mezza", roma(2026, 5, 4, 8, 30), 7.5, false, 0,
         "2026-05-04 16:00"},
        {"7,99 ore arrotondate a 479 minuti", sette, 7.99, false, 0, "2026-05-04 14:59"},
        {"mezzo minuto si arrotonda in su", sette, 8.125, false, 0, "2026-05-04 15:08"},
        {"pausa oltre un giorno vale 1440", sette, 8.0, true, 2000, "2026-05-05 15:00"},
        {"pausa negativa vale 0", sette, 8.0, true, -30, "2026-05-04 15:00"},
        {"pausa attiva senza minuti", sette, 8.0, true, std::nullopt, "2026-05-04 15:00"},
        {"oltre mezzanotte nel giorno dopo", roma(2026, 5, 4, 20, 0), 6.0, false, 0,
         "2026-05-05 02:00"},
        {"inizio del cambio all'ora legale", roma(2026, 3, 29, 1, 30), 8.0, false, 0,
         "2026-03-29 09:30"},
        {"inizio del ritorno all'ora solare", roma(2026, 10, 25, 1, 30), 8.0, false, 0,
         "2026-10-25 09:30"},
        {"ore zero", sette, 0.0, true, 60, "none"},
        {"ore negative", sette, -1.0, false, 0, "none"},
        {"ore assenti", sette, std::nullopt, false, 0, "none"},
        {"ore non finite", sette, nan, false, 0, "none"},
        {"ore infinite", sette, inf, false, 0, "none"},
        {"senza inizio", std::nullopt, 8.0, false, 0, "none"},
    };
    for (const CasoFine &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(hm(fineGiornataCalcolata(c.inizio, c.ore, c.pausaAttiva, c.pausaMinuti)),
                  QString::fromUtf8(c.atteso));
    }
}

TEST(LeggiIntero, SoloNumeriInteriDecimali) {
    const struct {
        const char *testo;
        std::optional<qint64> atteso;
    } casi[] = {
        {"30", 30},
        {" 5 ", 5},
        {"-3", -3},
        {"0", 0},
        {"", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"0x1F", std::nullopt},
        {"1e3", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        EXPECT_EQ(leggiIntero(QString::fromUtf8(c.testo)), c.atteso);
    }
}

} // namespace
} // namespace orv
