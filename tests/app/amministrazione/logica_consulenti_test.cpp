/*
 * Checks the functions that turn loosely typed assignment data into text and dates. A raw value
 * becomes trimmed text or nothing, a day string becomes a date, and the date becomes an Italian
 * label that ends up in the one-line summary. Most checks are tables whose row name is printed on
 * failure.
 */
#include "amministrazione/consulenti/logica_consulenti.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A value that is blank after trimming counts as no value, just like a missing or null one.
// Numbers lose an empty fraction, so 5.0 and 5 both give "5".
TEST(IncaricoTesto, TextFormTrimmedOrNone) {
    struct Caso {
        const char *nome;
        QVariant valore;
        std::optional<QString> atteso;
    };
    const Caso casi[] = {
        {"number", QVariant(5), QStringLiteral("5")},
        {"whole double", QVariant(5.0), QStringLiteral("5")},
        {"padded text", QVariant(QStringLiteral("  rspp ")), QStringLiteral("rspp")},
        {"two blanks", QVariant(QStringLiteral("  ")), std::nullopt},
        {"empty text", QVariant(QString()), std::nullopt},
        {"missing", QVariant(), std::nullopt},
        {"null", QVariant::fromValue(nullptr), std::nullopt},
        {"flag", QVariant(true), QStringLiteral("true")},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Incarico::_testo(c.valore), c.atteso) << c.nome;
}

// Overflowing parts are carried on instead of rejected: 30 February 2025 is two days past the
// 28th, so it gives 2 March, and month 13 gives January of the next year. Building a QDate
// straight from those numbers would give an invalid date. Anything but three numeric parts
// separated by hyphens gives nothing.
TEST(Giorno, ReadsThreeWholeNumbersAndRollsOver) {
    struct Caso {
        const char *nome;
        std::optional<QString> testo;
        std::optional<QDate> atteso;
    };
    const Caso casi[] = {
        {"padded", QStringLiteral("2025-03-07"), QDate(2025, 3, 7)},
        {"no leading zeros", QStringLiteral("2025-3-7"), QDate(2025, 3, 7)},
        {"day rolls into next month", QStringLiteral("2025-02-30"), QDate(2025, 3, 2)},
        {"month rolls into next year", QStringLiteral("2025-13-01"), QDate(2026, 1, 1)},
        {"day zero is the eve", QStringLiteral("2025-03-00"), QDate(2025, 2, 28)},
        {"two parts", QStringLiteral("2025-03"), std::nullopt},
        {"four parts", QStringLiteral("2025-03-07-1"), std::nullopt},
        {"not numbers", QStringLiteral("anno-mm-gg"), std::nullopt},
        {"dd/MM/yyyy", QStringLiteral("07/03/2025"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(_giorno(c.testo), c.atteso) << c.nome;
}

// The day is read and written again, so "2025-3-7" gains its zeros. Text that cannot be read gives
// a dash, never an empty label.
TEST(GiornoIt, TwoDigitDayAndMonthOrDash) {
    EXPECT_EQ(giornoIt(QStringLiteral("2025-3-7")), QStringLiteral("07/03/2025"));
    EXPECT_EQ(giornoIt(QStringLiteral("2025-12-31")), QStringLiteral("31/12/2025"));
    EXPECT_EQ(giornoIt(QStringLiteral("2025-03")), QStringLiteral("—"));
    EXPECT_EQ(giornoIt(QString()), QStringLiteral("—"));
    EXPECT_EQ(giornoIt(std::nullopt), QStringLiteral("—"));
}

// The figures decide what is written; the company lists only add brackets to their own figure. In
// the rls case medico holds Alfa, yet Alfa is not shown because no medico figure is listed. With
// no figures the result is a bare dash and even a valid end date is dropped, while an unreadable
// end still prints, with a dash for the day. An unknown code is shown as it stands.
TEST(RiassuntoIncarichi, FiguresCompaniesAndEnd) {
    const QStringList alfa{QStringLiteral("Alfa")};
    const QStringList beta{QStringLiteral("Beta"), QStringLiteral("Gamma")};
    struct Caso {
        const char *nome;
        QStringList rspp, medico, figure;
        QString al;
        bool isRspp;
        QString atteso;
    };
    const Caso casi[] = {
        {"rspp without flag shows no companies",
         beta,
         alfa,
         {"rspp", "medico"},
         "2025-12-31",
         false,
         "RSPP · Medico competente (Alfa) · fino al 31/12/2025"},
        {"rspp with flag lists its companies", beta, {}, {"rspp"}, "", true, "RSPP (Beta, Gamma)"},
        {"no figures with an end", beta, alfa, {}, "2025-12-31", true, "—"},
        {"rls, employer and unknown code",
         {},
         alfa,
         {"rls", "datore", "altro"},
         "",
         false,
         "RLS · Datore di lavoro · altro"},
        {"unreadable end", {}, {}, {"rls"}, "presto", false, "RLS · fino al —"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(riassuntoIncarichi(c.rspp, c.medico, c.figure, c.al, c.isRspp), c.atteso)
            << c.nome;
}

} // namespace
} // namespace orv
