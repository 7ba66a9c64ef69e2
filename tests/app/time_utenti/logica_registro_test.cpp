/*
 * Checks how a log entry is read from a database map, matched to a calendar day, sorted and turned
 * into text. The tests are independent: the first goes through VoceRegistro::fromMap, while the
 * others build entries directly with voce() and so do not depend on the parsing. Optional dates
 * run through all of them, because an entry may lack a start, an end or a timestamp and must still
 * be sorted and described.
 */
#include "time_utenti/registro/logica_registro.h"

#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

QDateTime roma(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), core::romeTimeZone());
}

// The arguments are taken by value and moved into the entry. Leaving out quando gives an undated
// entry, which the sorting test needs, and leaving out azione gives an empty action.
VoceRegistro voce(std::optional<QDateTime> inizio, std::optional<QDateTime> fine,
                  std::optional<QDateTime> quando = std::nullopt, QString azione = {}) {
    VoceRegistro v;
    v.azione = std::move(azione);
    v.dataInizio = std::move(inizio);
    v.dataFine = std::move(fine);
    v.timestamp = std::move(quando);
    return v;
}

TEST(LogicaRegistro, FromMapReadsMissingAndMalformedValuesAsEmpty) {
    // A map with well-typed values. Values inside dettagli become text, so the number 3 reads as
    // "3", and a null value keeps its key with an empty string.
    const db::Map completo{
        {QStringLiteral("azione"), QStringLiteral("riduci_ferie")},
        {QStringLiteral("operatoreEmail"), QStringLiteral("hr@acme.it")},
        {QStringLiteral("dataInizio"), roma(2025, 2, 3, 9)},
        {QStringLiteral("dataFine"), roma(2025, 2, 7)},
        {QStringLiteral("timestamp"), roma(2025, 2, 1, 10, 30)},
        {QStringLiteral("dettagli"),
         db::Map{{QStringLiteral("giorni"), 3}, {QStringLiteral("vuoto"), db::Value()}}}};
    const VoceRegistro v = VoceRegistro::fromMap(completo);
    EXPECT_EQ(v.azione, QStringLiteral("riduci_ferie"));
    EXPECT_EQ(v.operatoreEmail, QStringLiteral("hr@acme.it"));
    EXPECT_EQ(v.dataInizio, roma(2025, 2, 3, 9));
    EXPECT_EQ(v.timestamp, roma(2025, 2, 1, 10, 30));
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(v.dettagli, (QMap<QString, QString>{{QStringLiteral("giorni"), QStringLiteral("3")},
                                                  {QStringLiteral("vuoto"), QString()}}));

    // Top-level values of the wrong type are dropped, not converted: 7 does not become the action
    // "7", the date text is not parsed, and the integer is not read as a timestamp. A dettagli
    // that is not a map gives an empty one.
    const db::Map storto{{QStringLiteral("azione"), 7},
                         {QStringLiteral("dataInizio"), QStringLiteral("03/02/2025")},
                         {QStringLiteral("timestamp"), 1700000000},
                         {QStringLiteral("dettagli"), QStringLiteral("nessuno")}};
    // The malformed map and the empty map must give the same blank entry, so a caller need not
    // tell bad values from absent ones.
    for (const db::Map &dati : {storto, db::Map()}) {
        const VoceRegistro s = VoceRegistro::fromMap(dati);
        EXPECT_EQ(s.azione, QString());
        EXPECT_EQ(s.operatoreEmail, QString());
        EXPECT_FALSE(s.dataInizio || s.dataFine || s.timestamp);
        EXPECT_TRUE(s.dettagli.isEmpty());
    }
}

TEST(LogicaRegistro, RiguardaGiornoByCalendarDays) {
    // Noon is chosen so that a comparison of full times would fail: an entry ending on 5 March at
    // 00:00 ends before this moment but still covers the day. Without both a start and an end, an
    // entry covers no day.
    const QDateTime giorno = roma(2025, 3, 5, 12);
    struct Caso {
        const char *nome;
        VoceRegistro voce;
        bool atteso;
    } casi[] = {
        {"first day late at night", voce(roma(2025, 3, 5, 23, 59), roma(2025, 3, 9)), true},
        {"last day at midnight", voce(roma(2025, 3, 1), roma(2025, 3, 5)), true},
        {"ends the day before", voce(roma(2025, 3, 1), roma(2025, 3, 4, 23, 59)), false},
        {"no start", voce(std::nullopt, roma(2025, 3, 9)), false},
        {"no end", voce(roma(2025, 3, 1), std::nullopt), false},
        {"end before start", voce(roma(2025, 3, 9), roma(2025, 3, 1)), false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(riguardaGiorno(c.voce, giorno), c.atteso) << c.nome;
}

TEST(LogicaRegistro, DayEntriesFirstThenNewestWithUndatedLast) {
    // Entries covering 5 March come first even when older: "giorno-1" of 6 March precedes
    // "altra-nuova" of 20 March. Within either group the newest leads and undated ones close. The
    // two "senza-data" entries tie, so they keep their input order.
    const QDateTime giorno = roma(2025, 3, 5);
    const QList<VoceRegistro> voci{
        voce(std::nullopt, std::nullopt, roma(2025, 3, 20), QStringLiteral("altra-nuova")),
        voce(roma(2025, 3, 5), roma(2025, 3, 5), roma(2025, 3, 6), QStringLiteral("giorno-1")),
        voce(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("senza-data-1")),
        voce(roma(2025, 3, 1), roma(2025, 3, 9), roma(2025, 3, 10), QStringLiteral("giorno-2")),
        voce(roma(2025, 3, 1), roma(2025, 3, 2), roma(2025, 3, 3), QStringLiteral("altra-vecchia")),
        voce(roma(2025, 3, 5), roma(2025, 3, 5), std::nullopt, QStringLiteral("giorno-senza")),
        voce(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("senza-data-2")),
    };
    QStringList ordine;
    for (const VoceRegistro &v : ordinaConGiornoInCima(voci, giorno))
        ordine << v.azione;
    EXPECT_EQ(ordine, (QStringList{"giorno-2", "giorno-1", "giorno-senza", "altra-nuova",
                                   "altra-vecchia", "senza-data-1", "senza-data-2"}));
}

TEST(LogicaRegistro, LabelsAndPeriodTexts) {
    // A code with no label of its own is returned unchanged, so a new kind of action still shows
    // some text.
    struct Etichetta {
        const char *codice;
        const char *testo;
    } etichette[] = {
        {"inserimento_ferie", "Ferie inserite"},
        {"inserimento_assenza", "Assenza inserita"},
        {"elimina_assenza", "Assenza eliminata"},
        {"elimina_ferie", "Ferie eliminate"},
        {"riduci_ferie", "Ferie ridotte"},
        {"protocollo_assenza", "Protocollo aggiornato"},
        {"aggiunta_timbratura", "Timbratura aggiunta"},
        {"rimozione_timbratura", "Timbratura rimossa"},
        {"codice_nuovo", "codice_nuovo"},
        {"", ""},
    };
    for (const Etichetta &e : etichette)
        EXPECT_EQ(etichettaAzione(QString::fromUtf8(e.codice)), QString::fromUtf8(e.testo))
            << e.codice;

    // Two times on the same date collapse into a single date, and a missing end gives an empty
    // text instead of half a period.
    struct Periodo {
        const char *nome;
        VoceRegistro voce;
        const char *testo;
    } periodi[] = {
        {"span", voce(roma(2025, 2, 3), roma(2025, 2, 7, 18)), "dal 03/02/2025 al 07/02/2025"},
        {"one day at two times", voce(roma(2025, 2, 3, 8), roma(2025, 2, 3, 17)), "03/02/2025"},
        {"no end", voce(roma(2025, 2, 3), std::nullopt), ""},
    };
    for (const Periodo &p : periodi)
        EXPECT_EQ(descrizionePeriodo(p.voce), QString::fromUtf8(p.testo)) << p.nome;
}

} // namespace
} // namespace orv
