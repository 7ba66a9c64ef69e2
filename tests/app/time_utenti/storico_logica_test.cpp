/*
 * Checks the plain functions behind the clock-in history: status text and tone, compact date,
 * detail lines, parsing of hour texts, monthly totals and the month's bounds in UTC. Most tests
 * hold a table of inputs with the expected result and walk it in one loop, so a new rule is a new
 * row. Local times come from one helper that builds them in Europe/Rome, so the results don't
 * depend on the machine's time zone.
 */
#include "tessel_flow/utils/custom_functions.h"
#include "time_utenti/riepilogo_mese_storico.h"
#include "time_utenti/riga_giorno_storico.h"
#include "time_utenti/stato_giornata.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Turns "HH:mm" texts into instants of one day in Rome, keeping the order given. The default day
// has winter time (UTC+1), so 08:00 here is 07:00 UTC.
QList<QDateTime> orari(std::initializer_list<const char *> hhmm, QDate giorno = {2026, 3, 4}) {
    QList<QDateTime> out;
    for (const char *t : hhmm)
        out << QDateTime(giorno, QTime::fromString(QString::fromLatin1(t), "HH:mm"),
                         QTimeZone("Europe/Rome"));
    return out;
}

TEST(StatoStoricoTest, TestoETono) {
    struct Caso {
        const char *nome;
        QString tipo;
        QString stato;
        QList<QDateTime> timbrature;
        StatoStorico atteso;
    };
    const QString chiusa = QStringLiteral("Giornata chiusa");
    // An "aperto" day is judged by its times: one or none reads as not closed, two read as closed.
    // A blank state falls back to the type, then to whether there are times. An unknown state wins
    // over the type and is shown with a capital, so " ferie " with "Malattia" gives "Ferie" in the
    // neutral tone.
    const QList<Caso> casi = {
        {"chiuso", {}, "chiuso", orari({"08:00", "17:00"}), {chiusa, TonoStato::completo}},
        {"aperto_una",
         {},
         "aperto",
         orari({"08:00"}),
         {"Sessione non chiusa", TonoStato::attenzione}},
        {"aperto_nessuna", {}, "aperto", {}, {"Sessione non chiusa", TonoStato::attenzione}},
        {"aperto_due", {}, "aperto", orari({"08:00", "12:00"}), {chiusa, TonoStato::completo}},
        {"aperto_maiuscolo_spazi",
         {},
         "  Aperto ",
         orari({"08:00", "12:00"}),
         {chiusa, TonoStato::completo}},
        {"zero_malattia", " Malattia ", "zero", {}, {"Malattia", TonoStato::informativo}},
        {"zero_senza_tipo", {}, "zero", {}, {"Nessuna presenza", TonoStato::neutro}},
        {"vuoto_con_tipo", "Ferie", "", orari({"08:00"}), {"Ferie", TonoStato::informativo}},
        {"vuoto_con_orari",
         {},
         " ",
         orari({"08:00"}),
         {"Giornata da verificare", TonoStato::attenzione}},
        {"vuoto_niente", {}, {}, {}, {"Nessuna presenza", TonoStato::neutro}},
        {"sconosciuto", "Malattia", " ferie ", {}, {"Ferie", TonoStato::neutro}},
    };
    // The loop goes on after a mismatch, and c.nome tells which row failed.
    for (const Caso &c : casi)
        EXPECT_EQ(statoStoricoLeggibile(c.tipo, c.stato, c.timbrature), c.atteso) << c.nome;
}

TEST(StoricoTest, DataCompattaInRoma) {
    // 4 March 2026 is a Wednesday; 23:30 UTC on the 8th is already Monday the 9th in Rome.
    EXPECT_EQ(dataCompatta(orari({"10:00"}).first()), QStringLiteral("mer 4"));
    EXPECT_EQ(dataCompatta(QDateTime(QDate(2026, 3, 8), QTime(23, 30), Qt::UTC)),
              QStringLiteral("lun 9"));
    EXPECT_EQ(dataCompatta(orari({"10:00"}, {2026, 3, 15}).first()), QStringLiteral("dom 15"));
}

TEST(StoricoTest, DettagliGiorno) {
    struct Caso {
        const char *nome;
        QString span, protocollo, tipo, ferie, nota;
        QStringList permessi;
        QString automatico;
        QStringList atteso;
    };
    // The span appears only behind a type, so "08:00 - 12:00" with a blank type gives no line.
    // Zero durations and blank permits are dropped. The last row pins the order, in which the
    // automatic permit precedes the single ones although it is the last argument.
    const QList<Caso> casi = {
        {"assenza_intera_e_protocollo",
         "Giornata intera",
         " 123 ",
         "Malattia",
         {},
         {},
         {},
         {},
         {"Malattia \u00B7 Giornata intera", "Prot. 123"}},
        {"span_senza_tipo", "08:00 - 12:00", {}, " ", {}, {}, {}, {}, {}},
        {"tipo_senza_span", {}, {}, "Lutto", {}, {}, {}, {}, {"Lutto"}},
        {"zeri_nascosti", {}, {}, {}, "00:00", {}, {}, " 00:00 ", {}},
        {"ferie_e_automatico",
         {},
         {},
         {},
         "4:00",
         {},
         {},
         "0:30",
         {"Ferie 4:00", "Permesso automatico 0:30"}},
        {"permessi_vuoti_saltati",
         {},
         {},
         {},
         {},
         {},
         {"1:30", "  ", " 0:45"},
         {},
         {"Permesso 1:30", "Permesso 0:45"}},
        {"ordine_completo",
         "Giornata intera",
         "9",
         "Malattia",
         "1:00",
         " visita ",
         {"2:00"},
         "0:15",
         {"Malattia \u00B7 Giornata intera", "Prot. 9", "Ferie 1:00", "Permesso automatico 0:15",
          "Permesso 2:00", "Nota: visita"}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(
            dettagliGiorno(c.span, c.protocollo, c.tipo, c.ferie, c.nota, c.permessi, c.automatico),
            c.atteso)
            << c.nome;
}

TEST(StoricoTest, MinutiDaHM) {
    // A text without exactly one colon gives 0. A part that isn't a number counts as 0 while the
    // other still counts ("2:x" is 120), but a sign inside the minutes voids the whole text:
    // "1:-5" is 0, not 55. The leading sign covers both parts, so "-1:15" is -(60 + 15) = -75.
    const QList<std::pair<const char *, int>> casi = {
        {"7:30", 450},  {"-1:15", -75},     {"+0:05", 5}, {"7", 0},
        {"1:2:3", 0},   {"x:30", 30},       {"1:-5", 0},  {"", 0},
        {" 0:90 ", 90}, {"- 2 : 00", -120}, {"-0:00", 0}, {"2:x", 120},
    };
    for (const auto &[testo, minuti] : casi)
        EXPECT_EQ(minutiDaHM(QString::fromLatin1(testo)), minuti) << testo;
}

TEST(StoricoTest, RiepilogoMese) {
    const GiornoRiepilogo pieno{{}, "7:00", false, 4, orari({"08:00", "12:00", "13:00", "17:00"})};
    const GiornoRiepilogo ferie{"Ferie", "", false, 0, {}};
    // Night day without a stored count: midnight is left out, so the two times add 1.
    const GiornoRiepilogo notte{{}, "6:00", true, std::nullopt, orari({"00:00", "06:00"})};
    const GiornoRiepilogo soloMezzanotte{{}, {}, true, 1, orari({"00:00"})};
    // With no times listed, the night day's count is used less one: 3 gives 2.
    const GiornoRiepilogo notteSoloConteggio{{}, {}, true, 3, {}};
    // One listed time against a stored count of 9: the expected 1 shows that the list wins.
    const GiornoRiepilogo malattiaELavoro{" Malattia ", "-10:15", false, 9, orari({"08:00"})};
    struct Caso {
        const char *nome;
        QList<GiornoRiepilogo> giorni;
        RiepilogoMese atteso;
    };
    // For tre_giorni, 4 + 1 = 5 clock-ins fall on 2 days, with 1 absence and 7:00 + 6:00 = 13:00.
    // Hours add up even on days without clock-ins: 25 times 6:30 is 9750 minutes, shown as 162:30
    // with no wrap at 24 hours.
    const QList<Caso> casi = {
        {"vuoto", {}, {0, 0, 0, "00:00"}},
        {"tre_giorni", {pieno, ferie, notte}, {2, 5, 1, "13:00"}},
        {"solo_mezzanotte", {soloMezzanotte}, {0, 0, 0, "00:00"}},
        {"notte_dal_conteggio", {notteSoloConteggio}, {1, 2, 0, "00:00"}},
        {"assenza_e_lavoro_negativo", {malattiaELavoro}, {1, 1, 1, "-10:15"}},
        {"ore_oltre_cento",
         QList<GiornoRiepilogo>(25, GiornoRiepilogo{{}, "6:30", false, 0, {}}),
         {0, 0, 0, "162:30"}},
        {"minuti_a_due_cifre", {GiornoRiepilogo{{}, "7:05", false, 0, {}}}, {0, 0, 0, "07:05"}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(riepilogoMese(c.giorni), c.atteso) << c.nome;
}

// The month query's bounds in the two months whose last Sunday moves the clock.
TEST(StoricoTest, LimitiDelMeseConOraLegale) {
    struct Caso {
        int mese;
        QDateTime inizioUtc, fineUtc;
    };
    // Rome is at UTC+1 on 1 March and at UTC+2 when the month ends, so midnight falls at 23:00 UTC
    // and then at 22:00; October runs the other way. The end bound is the first instant of the
    // next month.
    const QList<Caso> casi = {
        {3, QDateTime(QDate(2026, 2, 28), QTime(23, 0), Qt::UTC),
         QDateTime(QDate(2026, 3, 31), QTime(22, 0), Qt::UTC)},
        {10, QDateTime(QDate(2026, 9, 30), QTime(22, 0), Qt::UTC),
         QDateTime(QDate(2026, 10, 31), QTime(23, 0), Qt::UTC)},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(timeGetDataInizioMese(c.mese, 2026).toUTC(), c.inizioUtc) << c.mese;
        EXPECT_EQ(timeGetDataFineMese(c.mese, 2026).toUTC(), c.fineUtc) << c.mese;
    }
}

} // namespace
