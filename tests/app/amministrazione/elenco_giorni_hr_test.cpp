/*
 * Writes day documents into a test database, builds an ElencoGiorniHR on a company, a period and
 * at times an employee number, and checks which days it lists. The listed days are read from the
 * row keys of the view's model, so a day counts even before its card exists. Days have to be
 * stored before the list is built, and its loading has to end before the rows are read. The last
 * test covers filters that must show a message instead of days.
 */
#include "amministrazione/elenco_giorni_hr.h"

#include "backend/schema/util/firestore_util.h"
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"
#include "platform/core/clock.h"
#include "tests/app/backend/test_database.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// The time zone is explicit so that a day's midnight is Rome's, whatever zone the test machine
// uses.
QDateTime roma(int m, int d, int h = 0) {
    return QDateTime(QDate(2026, m, d), QTime(h, 0), core::romeTimeZone());
}

class ElencoGiorniHRTest : public ::testing::Test {
protected:
    // A failed write marks the test as failed, but the ASSERT returns from this helper alone and
    // the test body goes on.
    void giorno(const QString &id, qint64 idUtente, QDateTime data, QStringList warnings = {},
                const QString &azienda = QStringLiteral("Alfa")) {
        QVariantMap campi{{"IdUtente", idUtente},
                          {"azienda", azienda},
                          {"data", data},
                          {"nomeUtente", QStringLiteral("Dip %1").arg(idUtente)},
                          {"stato", "chiuso"}};
        // Without warnings the field is left out altogether, so such a day has no "warnings" key
        // rather than an empty list.
        if (!warnings.isEmpty())
            campi.insert(QStringLiteral("warnings"), warnings);
        const core::Status ok = QCoro::waitFor(
            m_db->set(db::DocumentReference(QStringLiteral("timeComputoGiornaliero/") + id),
                      mapToFirestore(campi)));
        ASSERT_TRUE(ok.ok());
    }
    // The cards' names of the days listed (those the filter lets through),
    // whether or not their card exists yet.
    static QStringList nomi(const ElencoGiorniHR &e) {
        QStringList out;
        if (!e.vista())
            return out;
        QAbstractItemModel *m = e.vista()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << QStringLiteral("Keyxdt_") + m->index(r, 0).data(ui::kRowKeyRole).toString();
        return out;
    }
    // Waits up to five seconds for the loading to end, then lets the pending work settle before
    // the rows are read.
    static void attendi(const ElencoGiorniHR &e) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !e.inAttesa(); }, 5000));
        test::settle();
    }

    test::TestDatabase m_db;
};

// The day a16 starts exactly at the midnight that closes 15 March, so it stays out only if the
// upper bound is exclusive.
TEST_F(ElencoGiorniHRTest, CompanyPeriodPersonNewestFirstThroughTheWholeLastDay) {
    giorno(QStringLiteral("a1"), 7, roma(3, 1));
    giorno(QStringLiteral("a15"), 7, roma(3, 15), {QStringLiteral("Manca uscita")});
    giorno(QStringLiteral("b15"), 8, roma(3, 15));
    giorno(QStringLiteral("a16"), 7, roma(3, 16));                             // after the end
    giorno(QStringLiteral("feb"), 7, roma(2, 28));                             // before the start
    giorno(QStringLiteral("x15"), 7, roma(3, 15), {}, QStringLiteral("Beta")); // other company

    // An end holding a time of day still stops at the midnight after its day.
    ElencoGiorniHR tutti({QStringLiteral("Alfa"), roma(3, 1), roma(3, 15, 17)});
    attendi(tutti);
    QStringList attesi{QStringLiteral("Keyxdt_a15"), QStringLiteral("Keyxdt_b15"),
                       QStringLiteral("Keyxdt_a1")};
    QStringList letti = nomi(tutti);
    // Same-day order between employees is the database's.
    EXPECT_EQ(letti.size(), 3);
    // 1 March is older than both days of 15 March, so a1 has a fixed place at the end.
    EXPECT_EQ(letti.last(), QStringLiteral("Keyxdt_a1"));
    for (const QString &a : attesi)
        EXPECT_TRUE(letti.contains(a)) << a.toStdString();

    // The rows are read straight after each switch of the filter, with no wait, so the model must
    // already be narrowed or restored when the call returns.
    tutti.impostaFiltroAlert(true);
    EXPECT_EQ(nomi(tutti), QStringList{QStringLiteral("Keyxdt_a15")});
    tutti.impostaFiltroAlert(false);
    EXPECT_EQ(nomi(tutti).size(), 3);

    ElencoGiorniHR uno({QStringLiteral("Alfa"), roma(3, 1), roma(3, 15), qint64(8)});
    attendi(uno);
    EXPECT_EQ(nomi(uno), QStringList{QStringLiteral("Keyxdt_b15")});
}

TEST_F(ElencoGiorniHRTest, NoCompanyOrNoEmployeeNumberRunsNoQuery) {
    struct Caso {
        const char *nome;
        FiltroGiorniHR filtro;
        const char *avviso;
    };
    const Caso casi[] = {
        {"no company",
         {QString(), roma(3, 1), roma(3, 15)},
         "Scegli un'azienda per vedere i giorni"},
        {"employee without a number",
         {QStringLiteral("Alfa"), roma(3, 1), roma(3, 15), qint64(0)},
         "Questo dipendente non ha un numero ID"},
    };
    // This day has employee number 0 and lies inside the period, so a query run for number 0 would
    // have something to find.
    giorno(QStringLiteral("z"), 0, roma(3, 2));
    for (const Caso &c : casi) {
        ElencoGiorniHR e(c.filtro);
        EXPECT_FALSE(e.inAttesa()) << c.nome;
        // Gives the event loop a moment, so that a card arriving late would still be caught.
        QTest::qWait(20);
        EXPECT_TRUE(e.schede().isEmpty()) << c.nome;
        auto *avviso = e.findChild<QLabel *>(QStringLiteral("avviso_messaggio"));
        ASSERT_NE(avviso, nullptr) << c.nome;
        EXPECT_EQ(avviso->text(), QString::fromUtf8(c.avviso)) << c.nome;
    }
}

} // namespace
} // namespace orv
