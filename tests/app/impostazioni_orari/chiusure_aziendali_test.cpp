/*
 * Checks the functions behind the list of company closures, without a window or a database. Raw
 * records are turned into clean periods, periods are added, counted in days and put into words,
 * and the list is turned back into maps for sending. A period keeps its two ends as ISO texts, so
 * it can hold a day that does not exist, such as 30 February, and several cases fix what happens
 * then.
 */
#include "components/chiusure_aziendali/chiusure_aziendali.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Takes any QVariant, not just text, so that a record can be given an end of the wrong type, such
// as the number 20250301.
QVariantMap voce(const QVariant &dal, const QVariant &al) {
    return {{QStringLiteral("dal"), dal}, {QStringLiteral("al"), al}};
}

// Each period becomes "start→end", which makes a failed comparison readable and compares the order
// as well.
QStringList testi(const QList<PeriodoChiusura> &lista) {
    QStringList out;
    for (const PeriodoChiusura &p : lista)
        out << p.toString();
    return out;
}

TEST(ChiusureDaRecord, PulisceOrdinaEScartaIMalformati) {
    // Of eight raw entries three remain: the swapped pair put in order, the two that are equal
    // after trimming merged into one, and the overlapping period.
    const QVariantList grezzo = {
        voce(QStringLiteral("2025-08-14"), QStringLiteral("2025-08-10")), // swapped ends
        voce(QStringLiteral(" 2025-01-06"), QStringLiteral("2025-01-06 ")),
        voce(QStringLiteral("2025-01-06"), QStringLiteral("2025-01-06")),   // same after trimming
        QStringLiteral("2025-02-01"),                                       // not a map
        voce(20250301, QStringLiteral("2025-03-02")),                       // not a text
        voce(QStringLiteral("2025-3-1"), QStringLiteral("2025-03-02")),     // not the pattern
        QVariantMap{{QStringLiteral("dal"), QStringLiteral("2025-04-01")}}, // no end
        voce(QStringLiteral("2025-08-12"), QStringLiteral("2025-08-20")),   // overlap stays
    };
    // Sorted by start. The periods from 10 to 14 and from 12 to 20 August overlap but are neither
    // joined nor cut.
    EXPECT_EQ(testi(chiusureDaRecord(grezzo)),
              (QStringList{QStringLiteral("2025-01-06\u21922025-01-06"),
                           QStringLiteral("2025-08-10\u21922025-08-14"),
                           QStringLiteral("2025-08-12\u21922025-08-20")}));
    EXPECT_TRUE(chiusureDaRecord({}).isEmpty());
}

TEST(ConPeriodo, AggiungeInOrdineSenzaToccareLaListaData) {
    const QList<PeriodoChiusura> lista = {
        PeriodoChiusura(QStringLiteral("2025-08-10"), QStringLiteral("2025-08-14"))};
    // The same day given twice makes a period of one day, placed before the later one already in
    // the list.
    const QList<PeriodoChiusura> singolo = conPeriodo(lista, QDate(2025, 8, 5), QDate(2025, 8, 5));
    EXPECT_EQ(testi(singolo), (QStringList{QStringLiteral("2025-08-05\u21922025-08-05"),
                                           QStringLiteral("2025-08-10\u21922025-08-14")}));
    EXPECT_TRUE(singolo.first().isGiornoSingolo());

    const QList<PeriodoChiusura> uguale =
        conPeriodo(lista, QDate(2025, 8, 14), QDate(2025, 8, 10)); // picked backwards
    // 14 to 10 August is turned round to 10 to 14, which the list already holds, so nothing is
    // added.
    EXPECT_EQ(uguale, lista);
    // conPeriodo gives back a new list; the one passed in still has its single period.
    EXPECT_EQ(lista.size(), 1);
}

TEST(GiorniCoperti, GiorniDiCalendarioInclusi) {
    // Both ends count, so 10 to 14 August is 5 days. A day lasts 23 or 25 hours when the clocks
    // change, so the count must go by calendar days and not by elapsed hours. 30 February 2025 is
    // taken as 2 March: 27 and 28 February, 1 and 2 March make 4. A month outside 1 to 12 gives 0.
    const struct {
        const char *dal;
        const char *al;
        int atteso;
    } casi[] = {
        {"2025-08-05", "2025-08-05", 1}, {"2025-08-10", "2025-08-14", 5},
        {"2025-03-29", "2025-03-31", 3}, // across the change to summer time
        {"2026-10-24", "2026-10-26", 3}, // across the change back
        {"2025-12-29", "2026-01-02", 5}, {"2024-02-28", "2024-03-01", 3}, // leap year
        {"2025-02-27", "2025-02-30", 4}, // 30 February carries into March
        {"2025-12-30", "2025-13-01", 0}, // no month 13
        {"2025-00-10", "2025-01-10", 0},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.dal);
        EXPECT_EQ(giorniCoperti(PeriodoChiusura(QString::fromUtf8(c.dal), QString::fromUtf8(c.al))),
                  c.atteso);
    }
}

TEST(EtichettaPeriodo, QuattroFormeETrattinoSeIlGiornoNonSiLegge) {
    // Month and year are written once when both ends share them. The day number is taken as
    // written, so 30 February stays "30 febbraio" here although the count of days carries it into
    // March. Month 13 has no name, so both raw texts are shown instead.
    const struct {
        const char *dal;
        const char *al;
        const char *atteso;
    } casi[] = {
        {"2025-08-05", "2025-08-05", "5 agosto 2025"},
        {"2025-08-10", "2025-08-14", "10 \u2013 14 agosto 2025"},
        {"2025-07-28", "2025-08-03", "28 luglio \u2013 3 agosto 2025"},
        {"2025-12-29", "2026-01-02", "29 dicembre 2025 \u2013 2 gennaio 2026"},
        {"2025-02-27", "2025-02-30", "27 \u2013 30 febbraio 2025"},
        {"2025-12-30", "2025-13-01", "2025-12-30 \u2013 2025-13-01"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.atteso);
        EXPECT_EQ(
            etichettaPeriodo(PeriodoChiusura(QString::fromUtf8(c.dal), QString::fromUtf8(c.al))),
            QString::fromUtf8(c.atteso));
    }
}

TEST(GiornoIso, AnnoSempreSuQuattroCifre) {
    // The closures' own: the consultants' rules have a giornoIso of their own.
    QString (*const giornoIsoChiusure)(QDate) = &giornoIso;
    // Years below 1000 are filled up with zeros, 987 to 0987, so every text keeps the four-digit
    // pattern.
    EXPECT_EQ(giornoIsoChiusure(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
    EXPECT_EQ(giornoIsoChiusure(QDate(987, 11, 20)), QStringLiteral("0987-11-20"));
    EXPECT_EQ(giornoIsoChiusure(QDate(5, 1, 2)), QStringLiteral("0005-01-02"));
}

TEST(PerPayload, MappeDalAlInOrdine) {
    const QList<PeriodoChiusura> lista = {
        PeriodoChiusura(QStringLiteral("2025-01-06"), QStringLiteral("2025-01-06")),
        PeriodoChiusura(QStringLiteral("2025-08-10"), QStringLiteral("2025-08-14"))};
    // The maps have the same `dal` and `al` keys that chiusureDaRecord reads, and they keep the
    // order of the list.
    EXPECT_EQ(perPayload(lista),
              (QVariantList{voce(QStringLiteral("2025-01-06"), QStringLiteral("2025-01-06")),
                            voce(QStringLiteral("2025-08-10"), QStringLiteral("2025-08-14"))}));
    EXPECT_TRUE(perPayload({}).isEmpty());
}

} // namespace
} // namespace orv
