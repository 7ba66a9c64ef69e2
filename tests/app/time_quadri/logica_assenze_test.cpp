/*
 * Checks the rules that turn absences into list rows: grouping, order, filters, period texts,
 * company groups, hierarchy and file names. Small builders make dated values, the functions under
 * test work on them, and the results are compared as plain lists, with no page or database. Most
 * tests run a table of cases and hand the case's name to the assertion, so a failure tells which
 * case broke. Dates are built in the Rome time zone because the rules count its calendar days.
 */
#include "time_quadri/logica_assenze.h"

#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

QDateTime giorno(int a, int m, int g, int h = 0) {
    return QDateTime(QDate(a, m, g), QTime(h, 0), core::romeTimeZone());
}

GiornoScoperto scoperto(qint64 id, const QString &nome, int a, int m, int g) {
    return {id, nome, giorno(a, m, g)};
}

// "id:dd/MM→dd/MM" per row, for readable expectations.
QStringList runs(const QList<RigaAssenza> &righe) {
    // The name stands between number and period, as in "7:Anna:01/05 → 04/05", and a one-day run
    // has a single date. Rows keep their order, so one comparison checks the sorting too.
    QStringList out;
    for (const RigaAssenza &r : righe)
        out << QString::number(r.idUtente) + QLatin1Char(':') + r.nome + QLatin1Char(':') +
                   periodoBreve(r.inizio, r.fine);
    return out;
}

// A run goes on over a weekend but not over a missing working day. 1 May 2026 is a Friday: with
// Monday the 4th it makes one row, with Tuesday the 5th two. The input may be unsorted or hold a
// day twice, and a run takes the name of its earliest day.
TEST(LogicaAssenze, GroupingOfUnjustifiedDays) {
    const QString a = QStringLiteral("Anna");
    struct Caso {
        const char *nome;
        QList<GiornoScoperto> giorni;
        QStringList attese;
    } casi[] = {
        {"no days", {}, {}},
        {"one day", {scoperto(7, a, 2026, 5, 6)}, {"7:Anna:06/05"}},
        {"the same day twice",
         {scoperto(7, a, 2026, 5, 6), scoperto(7, a, 2026, 5, 6)},
         {"7:Anna:06/05"}},
        {"Friday and Monday are one run",
         {scoperto(7, a, 2026, 5, 4), scoperto(7, a, 2026, 5, 1)},
         {"7:Anna:01/05 → 04/05"}},
        {"Friday and Tuesday are two runs",
         {scoperto(7, a, 2026, 5, 1), scoperto(7, a, 2026, 5, 5)},
         {"7:Anna:01/05", "7:Anna:05/05"}},
        {"across the change to summer time",
         {scoperto(7, a, 2026, 3, 27), scoperto(7, a, 2026, 3, 30)},
         {"7:Anna:27/03 → 30/03"}},
        {"across the change to winter time",
         {scoperto(7, a, 2026, 10, 23), scoperto(7, a, 2026, 10, 26), scoperto(7, a, 2026, 10, 28)},
         {"7:Anna:23/10 → 26/10", "7:Anna:28/10"}},
        {"month edges: last Friday and first Monday",
         {scoperto(7, a, 2026, 1, 30), scoperto(7, a, 2026, 2, 2)},
         {"7:Anna:30/01 → 02/02"}},
        {"groups in the order of their first day, name of the earliest day",
         {scoperto(9, QStringLiteral("Bruno"), 2026, 5, 6), scoperto(7, a, 2026, 5, 7),
          scoperto(9, QStringLiteral("Bruno B."), 2026, 5, 5)},
         {"9:Bruno B.:05/05 → 06/05", "7:Anna:07/05"}},
        {"days without a number are grouped under 0",
         {scoperto(0, QStringLiteral("Carlo"), 2026, 5, 6),
          scoperto(0, QStringLiteral("Dora"), 2026, 5, 5)},
         {"0:Dora:05/05 → 06/05"}},
    };
    // Counting hours would fail at the clock changes: from midnight on Friday 27 March to midnight
    // on Monday 30 March 2026 only 71 hours pass, and from 23 to 26 October 73. Both pairs must
    // still join.
    for (const Caso &c : casi) {
        const QList<RigaAssenza> righe = raggruppaNonGiustificati(c.giorni);
        EXPECT_EQ(runs(righe), c.attese) << c.nome;
        for (const RigaAssenza &r : righe) {
            EXPECT_TRUE(r.nonGiustificata()) << c.nome;
            EXPECT_FALSE(r.id) << c.nome;
            EXPECT_EQ(r.inizio.time(), QTime(0, 0)) << c.nome;
        }
    }
}

TEST(LogicaAssenze, OngoingRowsFirstThenLatestStart) {
    const auto riga = [](const char *nome, QDateTime inizio, QDateTime fine) {
        RigaAssenza r;
        r.nome = QString::fromLatin1(nome);
        r.inizio = inizio;
        r.fine = fine;
        return r;
    };
    const QList<RigaAssenza> righe = {
        riga("early", giorno(2026, 5, 2), giorno(2026, 5, 3)),
        riga("late", giorno(2026, 5, 20), giorno(2026, 5, 21)),
        riga("begun last month", giorno(2026, 4, 28, 9), giorno(2026, 5, 12, 18)),
        riga("ends this morning", giorno(2026, 5, 8), giorno(2026, 5, 12, 8)),
    };
    // At 15:00 on 12 May the row that ended at 08:00 still counts as ongoing, because the day
    // decides. It began on 8 May, so it precedes the one begun on 28 April. The rest follow by
    // latest start, 20 May before 2 May.
    const QList<RigaAssenza> ordinate = ordinaRighe(righe, giorno(2026, 5, 12, 15));
    QStringList nomi;
    for (const RigaAssenza &r : ordinate)
        nomi << r.nome;
    EXPECT_EQ(nomi, (QStringList{"ends this morning", "begun last month", "late", "early"}));
    EXPECT_EQ(righe.first().nome, QStringLiteral("early")) << "the input stays unchanged";
}

TEST(LogicaAssenze, InProgressByCalendarDay) {
    RigaAssenza r;
    // A comparison of instants would leave out 28 March before 22:00 and 30 March after 01:00, yet
    // both days count whole.
    r.inizio = giorno(2026, 3, 28, 22);
    r.fine = giorno(2026, 3, 30, 1);
    struct Caso {
        const char *nome;
        QDateTime momento;
        bool inCorso;
    } casi[] = {
        {"day before", giorno(2026, 3, 27, 23), false},
        {"first day before its hour", giorno(2026, 3, 28, 0), true},
        {"last day after its hour",
         QDateTime(QDate(2026, 3, 30), QTime(23, 59), core::romeTimeZone()), true},
        {"day after", giorno(2026, 3, 31), false},
        {"same instant in UTC on the first day", giorno(2026, 3, 28, 0).toUTC(), true},
    };
    // The UTC case reads 23:00 on 27 March by its own date, so the moment has to be taken to Rome
    // time before its day is compared.
    for (const Caso &c : casi)
        EXPECT_EQ(r.inCorsoIl(c.momento), c.inCorso) << c.nome;
}

TEST(LogicaAssenze, FilterByNameAndKind) {
    const auto riga = [](const char *nome, const QString &tipo) {
        RigaAssenza r;
        r.nome = QString::fromUtf8(nome);
        r.tipo = tipo;
        return r;
    };
    const QList<RigaAssenza> righe = {riga("Anna Rossi", QStringLiteral("Malattia")),
                                      riga("Bruno Verdi", kNonGiustificata),
                                      riga("Carla Rossini", kNonGiustificata)};
    struct Caso {
        const char *nome;
        QString cerca;
        QString tipo;
        QStringList attesi;
    } casi[] = {
        {"nothing set", {}, {}, {"Anna Rossi", "Bruno Verdi", "Carla Rossini"}},
        {"middle of a surname, any case, blanks",
         QStringLiteral("  OSS "),
         {},
         {"Anna Rossi", "Carla Rossini"}},
        {"kind only", {}, kNonGiustificata, {"Bruno Verdi", "Carla Rossini"}},
        {"both", QStringLiteral("rossi"), kNonGiustificata, {"Carla Rossini"}},
        {"nothing matches", QStringLiteral("zeta"), {}, {}},
    };
    // An unset search or kind lets every row pass; when both are set, a row must meet both. "  OSS
    // " is trimmed and matched without case anywhere in the name, so it finds Rossi and Rossini.
    for (const Caso &c : casi) {
        QStringList nomi;
        for (const RigaAssenza &r : filtra(righe, c.cerca, c.tipo))
            nomi << r.nome;
        EXPECT_EQ(nomi, c.attesi) << c.nome;
    }
}

TEST(LogicaAssenze, ShortPeriodAndDaysOfARow) {
    // Two moments on one day give a single date whatever their hours. The year is left out even
    // when the period crosses into the next one.
    EXPECT_EQ(periodoBreve(giorno(2026, 5, 6, 9), giorno(2026, 5, 6, 18)), QStringLiteral("06/05"));
    EXPECT_EQ(periodoBreve(giorno(2025, 12, 30), giorno(2026, 1, 2)),
              QStringLiteral("30/12 → 02/01"));
    RigaAssenza r;
    r.inizio = giorno(2026, 5, 1);
    r.fine = giorno(2026, 5, 4);
    EXPECT_EQ(giorniDellaRiga(r), (QList<QDate>{QDate(2026, 5, 1), QDate(2026, 5, 2),
                                                QDate(2026, 5, 3), QDate(2026, 5, 4)}));
    EXPECT_EQ(etichettaMese(QDate(2025, 3, 1)), QStringLiteral("marzo 2025"));
}

TEST(LogicaAssenze, CompanyGroup) {
    struct Caso {
        const char *nome;
        QString azienda;
        QStringList gruppo;
        QStringList attese;
    } casi[] = {
        {"own company only", "Acme", {}, {}},
        {"own company and TUTTE", "Acme", {"TUTTE", " Acme "}, {}},
        {"two companies, own first",
         " Acme",
         {"  ", "Beta ", "TUTTE", "Acme", "Beta"},
         {"Acme", "Beta"}},
    };
    // The result is empty unless two different companies remain after trimming. In the last case
    // the blank entry and "TUTTE" drop out, "Beta " and "Beta" become one, and the own company
    // comes first.
    for (const Caso &c : casi)
        EXPECT_EQ(elencoAziendeGruppo(c.azienda, c.gruppo), c.attese) << c.nome;
}

TEST(LogicaAssenze, VisibleEmployeesThroughTheHierarchy) {
    // Either of the two middle fields links a person to the one above. The head is linked to their
    // own address, so the walk down must stop at people already found or it would not end.
    const QList<UtenteGerarchia> utenti = {
        {"capo@x.it", "capo@x.it", "", 1},    // their own superior
        {" Vice@X.it ", " CAPO@x.it", "", 2}, // below the head, case and blanks
        {"op@x.it", "vice@x.it", "", 3},      // depth two
        {"quadro@x.it", "", "", 4},
        {"altro@x.it", "", "quadro@x.it", 5}, // under another manager
        {"", "capo@x.it", "", 0},             // no number, no e-mail
        {"nuovo@x.it", "", "capo@x.it", 6},   // through the manager field
    };
    struct Caso {
        const char *nome;
        QString email;
        QSet<qint64> attesi;
    } casi[] = {
        {"head: own, depth one and two, manager field", " CAPO@x.it ", {1, 2, 3, 6}},
        {"deputy", "vice@x.it", {2, 3}},
        {"someone without subordinates", "op@x.it", {3}},
        {"unknown e-mail", "nessuno@x.it", {}},
        {"empty e-mail", "  ", {}},
    };
    // From the head the walk finds 2 and 6 directly and 3 through 2, and adds the head's own 1.
    // The entry numbered 0 is below the head too but stays out. A blank e-mail gives nothing,
    // although several entries have an empty superior.
    for (const Caso &c : casi)
        EXPECT_EQ(sottopostiDi(utenti, c.email), c.attesi) << c.nome;
}

TEST(LogicaAssenze, SubcategoryLabelsAndSafeFileNames) {
    EXPECT_EQ(etichettaSottocategoriaAssenza(QStringLiteral("legge_104")),
              QStringLiteral("Legge 104/92"));
    EXPECT_EQ(etichettaSottocategoriaAssenza(QStringLiteral("lutto")),
              QStringLiteral("Lutto Familiare"));
    EXPECT_EQ(etichettaSottocategoriaAssenza(QStringLiteral("ferie")), std::nullopt);
    EXPECT_EQ(etichettaSottocategoriaAssenza(QString()), std::nullopt);

    struct Caso {
        const char *nome;
        QString file;
        QString atteso;
    } casi[] = {
        {"plain", "certificato.pdf", "certificato.pdf"},
        {"folders and reserved characters", "../a\\b#[1]?.pdf", ".._a_b__1__.pdf"},
        {"control and bidirectional characters",
         QStringLiteral("a\tb") + QChar(0x202E) + QStringLiteral("fdp.exe") + QChar(0x2066),
         "a_b_fdp.exe_"},
        {"empty", "", "file"},
        {"dot dot", "..", "file"},
    };
    // Each reserved character becomes one underscore, so "#[" gives two. Dots stay, but a name
    // that is empty or just ".." becomes "file". U+202E and U+2066 are replaced because they
    // change the direction in which a name is displayed.
    for (const Caso &c : casi)
        EXPECT_EQ(nomeFileSicuro(c.file), c.atteso) << c.nome;
}

} // namespace
} // namespace orv
