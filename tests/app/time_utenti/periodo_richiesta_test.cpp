/*
 * Checks the text of the period that a request covers, such as "03/02 → 07/02", from the
 * formatting functions up to the cached lookup. The first tests call the formatting and searching
 * functions directly. The fixture then replaces the reader of requests with a counting stub and
 * moves a manual clock, to see when the cache reads again. The last test leaves the reader alone
 * and stores records in a test database, to see which ones the query accepts. Reader and cache
 * outlive a single test, so they are reset around the tests that use them.
 */
#include "time_utenti/periodo_richiesta/logica_periodo.h"
#include "time_utenti/periodo_richiesta/periodo_richiesta.h"

#include "backend/schema/util/firestore_util.h"
#include "platform/core/clock.h"
#include "tests/app/backend/test_database.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orv {
namespace {

using namespace std::chrono_literals;
using test::run;

QDateTime roma(int y, int m, int d, int h = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, 0), core::romeTimeZone());
}

TEST(LogicaPeriodo, TestoPeriodo) {
    struct Caso {
        const char *nome;
        QDateTime inizio, fine;
        std::optional<QString> atteso;
    };
    // The year appears only when the two dates fall in different years. A period within a single
    // day or in reverse order gives no text at all, so callers must handle an empty result.
    const Caso casi[] = {
        {"within a year", roma(2025, 2, 3), roma(2025, 2, 7, 18), QStringLiteral("03/02 → 07/02")},
        {"across years", roma(2024, 12, 29), roma(2025, 1, 3),
         QStringLiteral("29/12/2024 → 03/01/2025")},
        {"one day", roma(2025, 2, 3, 8), roma(2025, 2, 3, 18), std::nullopt},
        {"wrong order", roma(2025, 2, 7), roma(2025, 2, 3), std::nullopt},
        // 23:30 UTC is already the next day in Rome.
        {"Rome calendar day", QDateTime(QDate(2025, 2, 2), QTime(23, 30), Qt::UTC),
         roma(2025, 2, 4), QStringLiteral("03/02 → 04/02")},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(testoPeriodo(c.inizio, c.fine), c.atteso) << c.nome;
}

TEST(LogicaPeriodo, PeriodoDelGiornoFirstCoveringBothEnds) {
    // The second period contains the first, so a day from 3 to 7 February matches both and the
    // earlier position must win. Only 9 February singles out the second.
    const QList<PeriodoAssenza> periodi = {{roma(2025, 2, 3, 9), roma(2025, 2, 7, 9)},
                                           {roma(2025, 2, 1), roma(2025, 2, 10)}};
    struct Caso {
        const char *nome;
        QDateTime giorno;
        std::optional<int> indice;
    };
    const Caso casi[] = {
        {"first day, earlier hour", roma(2025, 2, 3, 1), 0},
        {"last day, later hour", roma(2025, 2, 7, 23), 0},
        {"only the second covers", roma(2025, 2, 9), 1},
        {"none", roma(2025, 2, 11), std::nullopt},
    };
    for (const Caso &c : casi) {
        const std::optional<PeriodoAssenza> p = periodoDelGiorno(periodi, c.giorno);
        // Stops before the dereferences below: past this point the found period and the expected
        // index are either both present or both absent.
        ASSERT_EQ(p.has_value(), c.indice.has_value()) << c.nome;
        if (p) {
            // The start is enough to tell the periods apart: 3 February at 09:00 against 1
            // February at midnight.
            EXPECT_EQ(p->inizio, periodi.at(*c.indice).inizio) << c.nome;
        }
    }
}

TEST(LogicaPeriodo, EtichettaConPeriodo) {
    // The period goes before a final colon, not after it, and a label without a colon just gets it
    // appended. With no period the label stays as it is.
    const QString p = QStringLiteral("03/02 → 07/02");
    EXPECT_EQ(etichettaConPeriodo(QStringLiteral("Ferie:"), p),
              QStringLiteral("Ferie 03/02 → 07/02:"));
    EXPECT_EQ(etichettaConPeriodo(QStringLiteral("Assenza Giustificata"), p),
              QStringLiteral("Assenza Giustificata 03/02 → 07/02"));
    EXPECT_EQ(etichettaConPeriodo(QStringLiteral("Ferie:"), std::nullopt),
              QStringLiteral("Ferie:"));
}

// A leave request of employee 42 of Alfa, 3 to 7 February 2025.
TutteLeRichiesteRecord ferie() {
    // Only the type and the two dates are filled in. That is enough because the stub reader below
    // returns this record whatever the query options are.
    return TutteLeRichiesteRecord::getDocumentFromData(
               mapToFirestore({{"tipoRichiesta", "ferie"},
                               {"inizioFerie", roma(2025, 2, 3)},
                               {"fineFerie", roma(2025, 2, 7)}}),
               db::DocumentReference(QStringLiteral("tutteLeRichieste/f1")))
        .value();
}

class CachePeriodiTest : public ::testing::Test {
protected:
    // The cache is emptied before the stub goes in, so texts left by an earlier test cannot hide a
    // read from the counter.
    CachePeriodiTest() {
        svuotaCachePeriodi();
        impostaLettoreRichieste(
            [this](QueryOptions) -> QCoro::Task<core::Result<QList<TutteLeRichiesteRecord>>> {
                // Counted before the failure branch, so that failed reads show up in m_letture as
                // well.
                ++m_letture;
                if (m_fallisci)
                    co_return core::Error{QStringLiteral("unavailable"), QStringLiteral("offline")};
                co_return QList<TutteLeRichiesteRecord>{ferie()};
            });
    }
    ~CachePeriodiTest() override {
        // The stub captures this, so it must be removed before the fixture is destroyed. The cache
        // is emptied too, because it may hold texts that came from the stub.
        impostaLettoreRichieste(nullptr);
        svuotaCachePeriodi();
    }
    // Asks about 5 February, which lies inside the stub's leave of 3 to 7 February. Only the
    // employee number varies, and with it the cache key.
    std::optional<QString> testo(qint64 id = 42) {
        return run(periodoFerieDelGiorno(id, QStringLiteral("Alfa"), roma(2025, 2, 5)));
    }

    core::ScopedClock m_clock{QDateTime(QDate(2025, 2, 5), QTime(9, 0), Qt::UTC)};
    int m_letture = 0;
    bool m_fallisci = false;
};

TEST_F(CachePeriodiTest, ReadsOncePer120SecondsPerKey) {
    EXPECT_EQ(testo(), QStringLiteral("03/02 → 07/02"));
    // The cast holds only while m_clock keeps a ManualClock installed as the current clock.
    auto &orologio = static_cast<core::ManualClock &>(core::clock());
    orologio.advance(119s);
    EXPECT_EQ(testo(), QStringLiteral("03/02 → 07/02"));
    EXPECT_EQ(m_letture, 1);
    testo(43); // another employee is another key
    EXPECT_EQ(m_letture, 2);
    // Employee 42 was read at second 0 and the clock now stands at 120, so the entry has just
    // expired: 119 seconds was still fresh, 120 is not. The read for 43 at second 119 did not
    // renew it.
    orologio.advance(1s);
    testo();
    EXPECT_EQ(m_letture, 3);
    svuotaCachePeriodi();
    testo();
    EXPECT_EQ(m_letture, 4);
}

// The clock does not move between the two calls, so the second read proves that a failure is not
// kept in the cache.
TEST_F(CachePeriodiTest, FailedReadGivesNoTextAndIsRetriedAtOnce) {
    m_fallisci = true;
    EXPECT_EQ(testo(), std::nullopt);
    m_fallisci = false;
    EXPECT_EQ(testo(), QStringLiteral("03/02 → 07/02"));
    EXPECT_EQ(m_letture, 2);
}

TEST(PeriodoRichiesta, ReadsOnlyPendingOrApprovedOfTheEmployee) {
    test::TestDatabase db;
    svuotaCachePeriodi();
    // ASSERT_TRUE returns from the lambda alone: a failed write is reported, but the test goes on.
    const auto scrivi = [&db](const QString &id, QVariantMap campi) {
        campi.insert(QStringLiteral("azienda"), QStringLiteral("Alfa"));
        const core::Status ok =
            QCoro::waitFor(db->set(db::DocumentReference(QStringLiteral("tutteLeRichieste/") + id),
                                   mapToFirestore(campi)));
        ASSERT_TRUE(ok.ok());
    };
    // This leave covers 5 February but is rejected, and the next one belongs to employee 7. Either
    // would give a text if its filter were lost.
    scrivi(QStringLiteral("rifiutata"), {{"tipoRichiesta", "ferie"},
                                         {"statoRichiesta", "negativo"},
                                         {"IdUtente", 42},
                                         {"inizioFerie", roma(2025, 2, 1)},
                                         {"fineFerie", roma(2025, 2, 9)}});
    scrivi(QStringLiteral("altro"), {{"tipoRichiesta", "ferie"},
                                     {"statoRichiesta", "positivo"},
                                     {"IdUtente", 7},
                                     {"inizioFerie", roma(2025, 2, 2)},
                                     {"fineFerie", roma(2025, 2, 8)}});
    // The state "zero" is accepted here, unlike "negativo". The dates of an absence sit in fields
    // of their own, separate from those of a leave.
    scrivi(QStringLiteral("assenza"), {{"tipoRichiesta", "assenzaGiustificata"},
                                       {"statoRichiesta", "zero"},
                                       {"IdUtente", 42},
                                       {"dataInizioAssenzaGiust", roma(2025, 2, 4)},
                                       {"dataFineAssenzaGiust", roma(2025, 2, 6)}});
    const QDateTime giorno = roma(2025, 2, 5);
    EXPECT_EQ(run(periodoFerieDelGiorno(42, QStringLiteral("Alfa"), giorno)), std::nullopt);
    EXPECT_EQ(run(periodoAssenzaDelGiorno(42, QStringLiteral("Alfa"), giorno)),
              QStringLiteral("04/02 → 06/02"));
    // Without this, results for employee 42 of Alfa could be served from the cache to a later test
    // that uses the same key.
    svuotaCachePeriodi();
}

} // namespace
} // namespace orv
