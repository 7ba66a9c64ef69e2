/*
 * Checks statoGiornata, which turns a day's stored count, stored state and list of clock-ins into
 * a number, two flags and a line of text. The cases form one table that runs through a single
 * parameterised test, so a new case needs only a new row. An input may be absent, or the count and
 * the list may disagree, and the table fixes which one wins.
 */
#include "time_utenti/stato_giornata.h"

#include "tests/support/test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Clock-ins of 5 March 2026 in Rome.
QList<QDateTime> orari(std::initializer_list<const char *> hhmm) {
    // The strings must be in HH:mm form. Their order is kept as given, not sorted, because the
    // case with 13:00 first depends on it.
    QList<QDateTime> out;
    for (const char *t : hhmm)
        out << QDateTime(QDate(2026, 3, 5), QTime::fromString(QString::fromLatin1(t), "HH:mm"),
                         QTimeZone("Europe/Rome"));
    return out;
}

// An empty optional stands for a value missing from the record, which is not the same as a count
// of 0. The name also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct CasoGiornata {
    const char *nome;
    std::optional<int> conteggio;
    std::optional<QString> stato;
    QList<QDateTime> timbrature;
    StatoGiornata atteso;
};

// GoogleTest finds this by argument type, so it must stay in the same namespace as CasoGiornata.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const CasoGiornata &c, std::ostream *os) {
    *os << c.nome;
}

class StatoGiornataTest : public ::testing::TestWithParam<CasoGiornata> {};

TEST_P(StatoGiornataTest, Calcolo) {
    const CasoGiornata &c = GetParam();
    const StatoGiornata s = statoGiornata(c.conteggio, c.stato, c.timbrature);
    EXPECT_EQ(s.testo, c.atteso.testo);
    EXPECT_EQ(s.numero, c.atteso.numero);
    EXPECT_EQ(s.haTimbrato, c.atteso.haTimbrato);
    EXPECT_EQ(s.sessioneAperta, c.atteso.sessioneAperta);
}

// The match is exact: "Aperto" and " aperto" both lead to a closed session.
const QString aperto = QStringLiteral("aperto");

// Expected values are listed as has clocked in, number, session open, text. When times exist they
// beat the count: 5 with three times gives 3. A session is then open only if the state is "aperto"
// and the number of times is odd, so 08:00 and 12:00 give a closed one. Without times the count is
// used and parity does not matter: 2 with "aperto" is open, but shows no starting time. That time
// is the last in stored order, 09:15 and not 13:00, and is shown in Rome time, so 12:00 UTC reads
// 13:00.
INSTANTIATE_TEST_SUITE_P(
    Casi, StatoGiornataTest,
    ::testing::Values(
        CasoGiornata{"nessun_documento",
                     std::nullopt,
                     std::nullopt,
                     {},
                     {false, 0, false, QStringLiteral("Oggi non hai ancora timbrato")}},
        CasoGiornata{"zero_chiuso",
                     0,
                     QStringLiteral("chiuso"),
                     {},
                     {false, 0, false, QStringLiteral("Oggi non hai ancora timbrato")}},
        CasoGiornata{"conteggio_aperto",
                     2,
                     aperto,
                     {},
                     {true, 2, true, QStringLiteral("Sessione aperta · 2 timbrature")}},
        CasoGiornata{"conteggio_chiuso",
                     2,
                     QStringLiteral("chiuso"),
                     {},
                     {true, 2, false, QStringLiteral("Sessione chiusa · 2 timbrature")}},
        CasoGiornata{"pari_aperto",
                     std::nullopt,
                     aperto,
                     orari({"08:00", "12:00"}),
                     {true, 2, false, QStringLiteral("Sessione chiusa · 2 timbrature")}},
        CasoGiornata{"dispari_aperto",
                     3,
                     aperto,
                     orari({"08:00", "12:00", "13:00"}),
                     {true, 3, true, QStringLiteral("Sessione aperta dalle 13:00 · 3 timbrature")}},
        CasoGiornata{"maiuscola",
                     1,
                     QStringLiteral("Aperto"),
                     orari({"07:58"}),
                     {true, 1, false, QStringLiteral("Sessione chiusa · 1 timbratura")}},
        CasoGiornata{"spazi_nello_stato",
                     1,
                     QStringLiteral(" aperto"),
                     orari({"07:58"}),
                     {true, 1, false, QStringLiteral("Sessione chiusa · 1 timbratura")}},
        CasoGiornata{"orari_vincono_sul_conteggio",
                     5,
                     aperto,
                     orari({"08:00", "12:00", "13:00"}),
                     {true, 3, true, QStringLiteral("Sessione aperta dalle 13:00 · 3 timbrature")}},
        CasoGiornata{"ultimo_nell_ordine_salvato",
                     std::nullopt,
                     aperto,
                     orari({"13:00", "08:00", "09:15"}),
                     {true, 3, true, QStringLiteral("Sessione aperta dalle 09:15 · 3 timbrature")}},
        CasoGiornata{"istante_letto_in_utc",
                     1,
                     aperto,
                     {QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc())},
                     {true, 1, true, QStringLiteral("Sessione aperta dalle 13:00 · 1 timbratura")}},
        CasoGiornata{"stato_assente",
                     1,
                     std::nullopt,
                     {},
                     {true, 1, false, QStringLiteral("Sessione chiusa · 1 timbratura")}}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
