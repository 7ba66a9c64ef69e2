/*
 * Runs plain functions through tables of cases: the label and length check of a protocol number,
 * two exact text matches on request types, and the search for the period that covers a day. The
 * loops stream a row's name or key into the failure message, since one assertion serves the whole
 * table and would not show which row broke. Dates are built in Rome time, so calendar days do not
 * depend on the machine's own zone.
 */
#include "time_utenti/malattia/logica_malattia.h"

#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Month comes before day, so roma(3, 4, 18) is 4 March 2025 at 18:00.
QDateTime roma(int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(2025, m, d), QTime(h, min), core::romeTimeZone());
}

TEST(LogicaMalattia, ProtocolLabelAndDeviceCheck) {
    EXPECT_EQ(etichettaProtocollo(QString()), QString());
    EXPECT_EQ(etichettaProtocollo(QStringLiteral("123/A")), QStringLiteral("Prot. 123/A"));

    // An empty messaggio means the text is accepted. Outer blanks do not count towards the limit:
    // two blanks, 50 letters and two blanks are 54 characters, yet they pass.
    struct Caso {
        const char *nome;
        QString testo;
        std::optional<QString> messaggio;
    } casi[] = {
        {"empty", QString(), QStringLiteral("Inserisci il numero di protocollo")},
        {"blanks only", QStringLiteral("   \t"),
         QStringLiteral("Inserisci il numero di protocollo")},
        {"one character", QStringLiteral("7"), std::nullopt},
        {"50 characters with blanks around",
         QStringLiteral("  ") + QString(50, QLatin1Char('x')) + QStringLiteral("  "), std::nullopt},
        {"51 characters", QString(51, QLatin1Char('x')), QStringLiteral("Massimo 50 caratteri")},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(validaProtocolloClient(c.testo), c.messaggio) << c.nome;
}

TEST(LogicaMalattia, HourlyKindsAndTappableRows) {
    struct Oraria {
        const char *tipo;
        bool oraria;
    } tipi[] = {{"Legge 104/92", true},
                {"Congedo parentale", true},
                {"legge 104/92", false},
                {"Malattia", false},
                {"", false}};
    for (const Oraria &t : tipi)
        EXPECT_EQ(tipologiaOraria(QString::fromUtf8(t.tipo)), t.oraria) << t.tipo;

    // Both texts must match exactly: a lower-case "malattia" fails, and so does "Malattia" under
    // another request type.
    struct Riga {
        const char *tipoRichiesta;
        const char *tipoAssenza;
        bool tappabile;
    } righe[] = {{"assenzaGiustificata", "Malattia", true},
                 {"assenzaGiustificata", "Lutto Familiare", false},
                 {"assenzaGiustificata", "malattia", false},
                 {"ferie", "Malattia", false},
                 {"permesso", "Malattia", false}};
    for (const Riga &r : righe)
        EXPECT_EQ(
            malattiaTappabile(QString::fromUtf8(r.tipoRichiesta), QString::fromUtf8(r.tipoAssenza)),
            r.tappabile)
            << r.tipoRichiesta << " " << r.tipoAssenza;
}

TEST(LogicaMalattia, FirstPeriodCoveringTheCalendarDay) {
    const QList<PeriodoAssenza> periodi{
        {roma(3, 6, 9), roma(3, 2)},      // end before start: covers nothing
        {roma(3, 4, 18), roma(3, 6, 8)},  // 4, 5 and 6 March
        {roma(3, 5), roma(3, 5, 23, 59)}, // also the 5th, but second
    };
    // indice is a position in periodi. Only dates count: 4 March at 08:00 precedes the stored
    // start of 18:00 and still gives 1.
    struct Caso {
        const char *nome;
        QDateTime giorno;
        std::optional<int> indice;
    } casi[] = {
        {"first day before its start time", roma(3, 4, 8), 1},
        {"middle day, the first match wins", roma(3, 5, 12), 1},
        {"last day after its end time", roma(3, 6, 20), 1},
        {"day after", roma(3, 7), std::nullopt},
        {"day before", roma(3, 3, 23, 59), std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(indiceAssenzaDelGiorno(periodi, c.giorno), c.indice) << c.nome;
    EXPECT_EQ(indiceAssenzaDelGiorno({}, roma(3, 5)), std::nullopt);
}

} // namespace
} // namespace orv
