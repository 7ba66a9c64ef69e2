/*
 * Checks the date arithmetic and the wording behind recalculating a period and completing the
 * calendar. Picked dates are first put in order, then turned into an exclusive end, a test for
 * closed months, a confirmation string and the question shown to the user. Days and months are
 * those of Rome, so the cases include clock changes and UTC instants that fall on another day
 * there. The same date is written differently for dialogs, questions and the server, and the
 * expected texts fix each form.
 */
#include "amministrazione/ricalcolo_periodo_logic.h"

#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Midnight by default, as when a day is picked without a time; passing hours lets a case show that
// the time of day is ignored.
QDateTime roma(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), core::romeTimeZone());
}

TEST(AllineaPeriodo, MovesTheEndNotPicked) {
    struct Caso {
        const char *nome;
        std::optional<QDateTime> inizio, fine;
        EstremoScelto scelto;
        std::optional<QDateTime> attesoInizio, attesoFine;
    };
    const QDateTime m1 = roma(2025, 3, 1), m10 = roma(2025, 3, 10), m20 = roma(2025, 3, 20);
    // When the two ends cross, the one just picked stays and the other moves onto it: start 20 and
    // end 10 become 20-20 if the start was picked, 10-10 if the end was. A missing end is left
    // missing, not filled in.
    const Caso casi[] = {
        {"start picked after end", m20, m10, EstremoScelto::inizio, m20, m20},
        {"end picked before start", m20, m10, EstremoScelto::fine, m10, m10},
        {"in order stays", m1, m10, EstremoScelto::inizio, m1, m10},
        {"no end stays", m20, std::nullopt, EstremoScelto::inizio, m20, std::nullopt},
        {"no start stays", std::nullopt, m10, EstremoScelto::fine, std::nullopt, m10},
    };
    for (const Caso &c : casi) {
        // The end is passed before the start, the reverse of the table's columns. Both have the
        // same type, so swapping them would still compile.
        const PeriodoAllineato p = allineaPeriodo(c.fine, c.inizio, c.scelto);
        EXPECT_EQ(p.inizio, c.attesoInizio) << c.nome;
        EXPECT_EQ(p.fine, c.attesoFine) << c.nome;
    }
    EXPECT_EQ(testoEstremoScelto(EstremoScelto::fine), QStringLiteral("EstremoScelto.fine"));
}

TEST(FineElencoGiorni, NextCalendarMidnight) {
    struct Caso {
        const char *nome;
        QDateTime fine, attesa;
    };
    // The last day belongs to the period, so the limit is the midnight after it, whatever time the
    // end holds. It must be found by calendar day: 24 hours after midnight on 29 March 2026 is
    // 01:00 on the 30th, and on 25 October it is still 23:00 of the same day.
    const Caso casi[] = {
        {"plain day", roma(2026, 3, 15), roma(2026, 3, 16)},
        {"spring forward day", roma(2026, 3, 29), roma(2026, 3, 30)},
        {"fall back day", roma(2026, 10, 25), roma(2026, 10, 26)},
        {"end holding a time of day", roma(2026, 3, 15, 17, 42), roma(2026, 3, 16)},
        {"late evening", roma(2026, 12, 31, 23, 59), roma(2027, 1, 1)},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(fineElencoGiorni(c.fine), c.attesa) << c.nome;
        // QDateTime equality compares instants whatever the zone, so the wall-clock time is also
        // checked after converting to Rome.
        EXPECT_EQ(fineElencoGiorni(c.fine).toTimeZone(core::romeTimeZone()).time(), QTime(0, 0))
            << c.nome;
    }
}

TEST(RicalcoloPeriodo, ClosedMonthsAndConfirmationText) {
    struct Caso {
        const char *nome;
        QDateTime inizio, fine, adesso;
        bool chiusi;
        const char *conferma;
    };
    // A period counts as touching closed months unless it lies wholly in the month of "now"; a
    // later month counts too, as 20 April to 5 May does on 21 April. The year matters as well:
    // March 2024 is not March 2025. The confirmation names the month of the start, with the year
    // padded to four digits (987 becomes 0987), and gains a suffix in the closed case.
    const Caso casi[] = {
        {"current month", roma(2025, 3, 1), roma(2025, 3, 15), roma(2025, 3, 20, 10), false,
         "Alfa/2025-03"},
        {"starts in the month before", roma(2025, 2, 25), roma(2025, 3, 10), roma(2025, 3, 20),
         true, "Alfa/2025-02/MESE_CHIUSO"},
        {"whole month already past", roma(2025, 3, 1), roma(2025, 3, 31), roma(2025, 4, 2), true,
         "Alfa/2025-03/MESE_CHIUSO"},
        {"reaches the next month", roma(2025, 4, 20), roma(2025, 5, 5), roma(2025, 4, 21), true,
         "Alfa/2025-04/MESE_CHIUSO"},
        {"same month a year before", roma(2024, 3, 1), roma(2024, 3, 5), roma(2025, 3, 3), true,
         "Alfa/2024-03/MESE_CHIUSO"},
        {"early year", roma(987, 1, 2), roma(987, 1, 3), roma(987, 1, 4), false, "Alfa/0987-01"},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(periodoToccaMesiChiusi(c.inizio, c.fine, c.adesso), c.chiusi) << c.nome;
        EXPECT_EQ(confermaRicalcolo(QStringLiteral("Alfa"), c.inizio, c.fine, c.adesso),
                  QString::fromUtf8(c.conferma))
            << c.nome;
    }
}

TEST(RicalcoloPeriodo, DialogText) {
    // Expected at the end of the usual sentence, after a blank line, when closed months are
    // involved.
    const QString avviso = QStringLiteral(
        "\n\n\u26A0\uFE0F Il periodo include mesi già chiusi: il ricalcolo usa la configurazione "
        "DI OGGI e può cambiare valori già esportati in paghe.");
    struct Caso {
        const char *nome;
        bool chiusi;
        int giorni, utenti;
        QString atteso;
    };
    // One takes the singular, while zero takes the plural like 12 and 3.
    const Caso casi[] = {
        {"one and one", false, 1, 1,
         QStringLiteral("Verrà ricalcolato 1 giorno di 1 utente per Alfa dal 05/03/2025 al "
                        "15/03/2025.")},
        {"none", false, 0, 0,
         QStringLiteral("Verranno ricalcolati 0 giorni di 0 utenti per Alfa dal 05/03/2025 al "
                        "15/03/2025.")},
        {"closed months", true, 12, 3,
         QStringLiteral("Verranno ricalcolati 12 giorni di 3 utenti per Alfa dal 05/03/2025 al "
                        "15/03/2025.") +
             avviso},
    };
    // The end carries 18:00 to show that the time does not reach the text.
    for (const Caso &c : casi)
        EXPECT_EQ(messaggioDialogoRicalcolo(QStringLiteral("Alfa"), roma(2025, 3, 5),
                                            roma(2025, 3, 15, 18), c.chiusi, c.giorni, c.utenti),
                  c.atteso)
            << c.nome;
}

TEST(RicalcoloPeriodo, ComeIntero) {
    struct Caso {
        const char *nome;
        QVariant valore;
        int atteso;
    };
    // A list counts as its length and a fraction is cut, not rounded: 2.9 gives 2. Text gives 0
    // even when it holds digits, which QVariant's own conversion would parse. NaN must be caught
    // before the cast, because converting it to int is undefined in C++.
    const Caso casi[] = {
        {"integer", QVariant(7), 7},
        {"long", QVariant(qint64(40)), 40},
        {"fraction dropped", QVariant(2.9), 2},
        {"list length", QVariant(QVariantList{1, 2, 3}), 3},
        {"nothing", QVariant(), 0},
        {"text", QVariant(QStringLiteral("5")), 0},
        {"not a number", QVariant(std::nan("")), 0},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(comeIntero(c.valore), c.atteso) << c.nome;
}

TEST(RicalcoloPeriodo, FormattaData) {
    EXPECT_EQ(_formattaData(roma(2025, 3, 5)), QStringLiteral("05/03/2025"));
    // The Rome day, not the UTC one.
    EXPECT_EQ(_formattaData(QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC)),
              QStringLiteral("01/01/2026"));
    // Day and month are padded to two digits but the year is not, unlike the confirmation string,
    // where 987 becomes 0987.
    EXPECT_EQ(_formattaData(roma(987, 11, 20)), QStringLiteral("20/11/987"));
}

TEST(RicalcoloPeriodo, CompletaCalendarioQuestionAndServerForms) {
    struct Caso {
        const char *nome;
        std::optional<qint64> idUtente;
        QString nomeUtente;
        QString attesa;
    };
    // The missing id selects the whole company; a missing name with an id present falls back to a
    // generic wording, so the question does not suggest everyone. Dates here have no leading
    // zeros: 5/3/2025, where the recalculation dialog writes 05/03/2025.
    const Caso casi[] = {
        {"whole company", std::nullopt, QString(),
         QStringLiteral("Aggiungo i giorni senza timbrature per TUTTI i dipendenti di Alfa dal "
                        "5/3/2025 al 15/3/2025?")},
        {"named person", qint64(42), QStringLiteral("Anna Neri"),
         QStringLiteral("Aggiungo i giorni senza timbrature per Anna Neri dal 5/3/2025 al "
                        "15/3/2025?")},
        {"person without a name", qint64(42), QString(),
         QStringLiteral("Aggiungo i giorni senza timbrature per il dipendente scelto dal 5/3/2025 "
                        "al 15/3/2025?")},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(domandaCompletaCalendario(QStringLiteral("Alfa"), c.idUtente, c.nomeUtente,
                                            roma(2025, 3, 5), roma(2025, 3, 15, 18)),
                  c.attesa)
            << c.nome;

    // Only the date travels, the Rome one.
    EXPECT_EQ(dataPerServer(roma(2025, 3, 15, 18, 30)), QStringLiteral("2025-03-15"));
    // 23:30 UTC on 14 March is 00:30 on the 15th in Rome, so the 15th is sent.
    EXPECT_EQ(dataPerServer(QDateTime(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC)),
              QStringLiteral("2025-03-15"));
    // The id travels as text, and a missing one stays missing instead of becoming an empty string.
    EXPECT_EQ(idUtentePerServer(qint64(42)), QStringLiteral("42"));
    EXPECT_EQ(idUtentePerServer(std::nullopt), std::nullopt);
}

} // namespace
} // namespace orv
