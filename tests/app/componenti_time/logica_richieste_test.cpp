/*
 * Checks the rules behind the request sheets without opening a sheet: which superior receives a
 * request, how an employee number or a date-time becomes text, what a cancelled picker leaves
 * behind, and which fields and absence kinds pass. User records are built in memory by utente(),
 * so a case names just the fields it depends on. The picker test fixes the clock, because
 * cancelling can yield the current moment.
 */
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "platform/core/clock.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

UsersRecord utente(const QVariantMap &campi) {
    return UsersRecord(db::DocumentReference(QStringLiteral("users/u1")), campi);
}

TEST(LogicaRichieste, ReferentFollowsGradeAndSkipLevelWithoutFallback) {
    const QVariantMap persone{{"superiore", "Capo"},
                              {"superioreEmail", "capo@x.it"},
                              {"quadro", "Quadro"},
                              {"quadroEmail", "quadro@x.it"}};
    struct Caso {
        const char *nome;
        QVariantMap extra;
        QString email;
    } casi[] = {
        {"grado 1", {{"grado", 1}}, "capo@x.it"},
        {"grado 1 che salta", {{"grado", 1}, {"saltaGrado", true}}, "quadro@x.it"},
        {"grado 2", {{"grado", 2}}, "quadro@x.it"},
        {"senza grado", {}, "quadro@x.it"},
    };
    // Each case lays its fields over the shared contacts. Grade 1 picks the superior unless
    // saltaGrado is set; a record without a grade goes to the quadro.
    for (const Caso &c : casi) {
        QVariantMap campi = persone;
        campi.insert(c.extra);
        EXPECT_EQ(referenteRichiesta(utente(campi)).email, c.email) << c.nome;
    }
    // At grade 1 a missing superioreEmail gives an empty address although quadroEmail is filled
    // in: the quadro does not take over.
    const Referente senzaCapo =
        referenteRichiesta(utente({{"grado", 1}, {"quadroEmail", "quadro@x.it"}}));
    EXPECT_EQ(senzaCapo.email, QString());
    EXPECT_EQ(referenteRichiesta(std::nullopt).email, QString());
}

TEST(LogicaRichieste, EmployeeNumberZeroOrMissingIsNoNumber) {
    EXPECT_EQ(idUtenteRichiesta(utente({{"numeroID", 57}})), QStringLiteral("57"));
    // Zero counts as not set, so the result is empty rather than "0".
    EXPECT_EQ(idUtenteRichiesta(utente({{"numeroID", 0}})), QString());
    EXPECT_EQ(idUtenteRichiesta(utente({})), QString());
    EXPECT_EQ(idUtenteRichiesta(std::nullopt), QString());
}

TEST(LogicaRichieste, LocalDateTimeTextIsRomeWallClockWithoutZone) {
    // A UTC instant in summer time, a Rome date-time, and a moment with milliseconds.
    EXPECT_EQ(testoDataOraLocale(QDateTime(QDate(2026, 7, 1), QTime(22, 30), Qt::UTC)),
              QStringLiteral("2026-07-02 00:30:00.000"));
    // Rome's clocks go forward at 02:00 on this day, so midnight is still winter time and must
    // print unshifted.
    EXPECT_EQ(testoDataOraLocale(giornoLocale(QDate(2026, 3, 29))),
              QStringLiteral("2026-03-29 00:00:00.000"));
    EXPECT_EQ(
        testoDataOraLocale(QDateTime(QDate(987, 2, 3), QTime(4, 5, 6, 7), core::romeTimeZone())),
        QStringLiteral("0987-02-03 04:05:06.007"));
    EXPECT_EQ(testoDataOraLocale(std::optional<QDateTime>()), std::nullopt);
}

TEST(LogicaRichieste, CancelledPickersKeepTheirRules) {
    core::ScopedClock orologio(QDateTime(QDate(2026, 1, 15), QTime(9, 0, 5, 250), Qt::UTC));
    const QDateTime a = giornoLocale(QDate(2026, 1, 20));
    const QDateTime b = giornoLocale(QDate(2026, 1, 22));
    EXPECT_EQ(inizioDopoScelta(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(inizioDopoScelta(a, b), b);
    // An earlier start that is cancelled becomes now: 09:00:05.250 UTC is 10:00:05.250 in Rome in
    // January.
    EXPECT_EQ(testoDataOraLocale(inizioDopoScelta(a, std::nullopt)),
              QStringLiteral("2026-01-15 10:00:05.250"));
    EXPECT_EQ(fineDopoScelta(std::nullopt, std::nullopt, a), std::nullopt);
    // Cancelling an end already set moves it back to the start, here from 22 to 20 January.
    EXPECT_EQ(fineDopoScelta(b, std::nullopt, a), a);
    EXPECT_EQ(fineDopoScelta(a, b, a), b);

    EXPECT_TRUE(fineOrariaPrimaDellInizio(b, a));
    // Equal times are accepted, since the comparison is strict.
    EXPECT_FALSE(fineOrariaPrimaDellInizio(a, a));
    EXPECT_FALSE(fineOrariaPrimaDellInizio(std::nullopt, a));
}

TEST(LogicaRichieste, TravelFieldChecks) {
    EXPECT_EQ(controlloCliente(QString()), kCampoObbligatorio);
    // The limit includes 100; the message for 101 reports the actual length.
    EXPECT_EQ(controlloCliente(QString(100, QLatin1Char('c'))), std::nullopt);
    EXPECT_EQ(controlloCliente(QString(101, QLatin1Char('c'))),
              QStringLiteral("Maximum 100 characters allowed, currently 101."));
    EXPECT_EQ(controlloObbligatorio(QString()), kCampoObbligatorio);
    EXPECT_EQ(controlloObbligatorio(QString(300, QLatin1Char('c'))), std::nullopt);
}

TEST(LogicaRichieste, OnlyTwoExactKindsAreHourly) {
    EXPECT_TRUE(tipoAssenzaOraria(QStringLiteral("Legge 104/92")));
    EXPECT_TRUE(tipoAssenzaOraria(QStringLiteral("Congedo parentale")));
    EXPECT_FALSE(tipoAssenzaOraria(QStringLiteral("legge 104/92")));
    EXPECT_FALSE(tipoAssenzaOraria(QStringLiteral("Malattia")));
}

} // namespace
} // namespace orv
