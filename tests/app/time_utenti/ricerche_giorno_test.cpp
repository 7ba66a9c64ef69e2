/*
 * Checks the searches that find which stored request covers a given day: a leave, a justified
 * absence, or a sickness. Tests write requests through richiesta or assenza into the fixture's own
 * database, then ask through ferieDel, assenzaDel and malattiaDel, which reduce a result to a
 * document id. Comparing ids shows exactly which record won, which matters when several cover the
 * same day. The tables pair a day with the expected id, or with nothing.
 */
#include "time_utenti/malattia/ricerche_giorno.h"

#include "backend/schema/util/firestore_util.h"
#include "platform/core/clock.h"
#include "tests/app/backend/test_database.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::run;

QDateTime roma(int m, int d, int h = 0) {
    return QDateTime(QDate(2025, m, d), QTime(h, 0), core::romeTimeZone());
}

class RicercheGiornoTest : public ::testing::Test {
protected:
    // A request of employee 7 of "Acme" unless the fields say otherwise.
    void richiesta(const QString &id, QVariantMap campi) {
        // value() returns the caller's entry if there is one and the default otherwise, so insert
        // never overrides a given number. A given 0 counts as present and is kept, which the last
        // test relies on.
        campi.insert(QStringLiteral("IdUtente"), campi.value(QStringLiteral("IdUtente"), 7));
        campi.insert(QStringLiteral("azienda"),
                     campi.value(QStringLiteral("azienda"), QStringLiteral("Acme")));
        const core::Status ok = QCoro::waitFor(
            m_db->set(db::DocumentReference(QStringLiteral("tutteLeRichieste/") + id),
                      mapToFirestore(campi)));
        // A fatal assertion leaves only this helper, so after a failed write the calling test
        // still runs on with the record absent.
        ASSERT_TRUE(ok.ok()) << ok.error().message.toStdString();
    }
    // Fills in the fields specific to an absence. The company is not a parameter, so these records
    // always fall under the default set in richiesta.
    void assenza(const QString &id, const QString &tipo, QDateTime da, QDateTime a,
                 const QString &stato = QStringLiteral("positivo"), qint64 idUtente = 7) {
        richiesta(id, {{"tipoRichiesta", "assenzaGiustificata"},
                       {"tipoAssenzaGiust", tipo},
                       {"statoRichiesta", stato},
                       {"IdUtente", idUtente},
                       {"dataInizioAssenzaGiust", da},
                       {"dataFineAssenzaGiust", a}});
    }
    // A search has three outcomes: an error, success with nothing found, and success with a
    // record. The first two both end as an empty optional, so the EXPECT_TRUE is what keeps an
    // error from passing for "nothing found".
    std::optional<QString> ferieDel(QDateTime giorno, qint64 idUtente = 7) {
        const RichiestaTrovata r =
            run(trovaFeriePerGiorno(idUtente, QStringLiteral("Acme"), std::move(giorno)));
        EXPECT_TRUE(r.ok());
        return r.ok() && r.value() ? std::optional<QString>(r.value()->reference().id())
                                   : std::nullopt;
    }
    std::optional<QString> assenzaDel(QDateTime giorno) {
        const RichiestaTrovata r =
            run(trovaAssenzaPerGiorno(7, QStringLiteral("Acme"), std::move(giorno)));
        EXPECT_TRUE(r.ok());
        return r.ok() && r.value() ? std::optional<QString>(r.value()->reference().id())
                                   : std::nullopt;
    }
    // Unlike the other two searches, this one already yields the document id, so there is no
    // record to unwrap.
    std::optional<QString> malattiaDel(QDateTime giorno) {
        const auto r = run(trovaDocMalattiaPerGiorno(7, QStringLiteral("Acme"), std::move(giorno)));
        EXPECT_TRUE(r.ok());
        return r.ok() ? r.value() : std::nullopt;
    }

    // A member of the fixture, so a test starts with a new database and sees only the requests it
    // wrote itself.
    test::TestDatabase m_db;
};

TEST_F(RicercheGiornoTest, LeaveFirstCoveringInReadOrderNeverRejected) {
    // Covers the whole of March, so it would win for nearly every day in the table if rejected
    // requests were not left out.
    richiesta("f1-rifiutata", {{"tipoRichiesta", "ferie"},
                               {"statoRichiesta", "negativo"},
                               {"inizioFerie", roma(3, 1)},
                               {"fineFerie", roma(3, 31)}});
    // Approved and begun on 1 March, but without an end. It must cover nothing; read as
    // open-ended, it would be found on 20 March, where nothing is expected.
    richiesta(
        "f2-senza-fine",
        {{"tipoRichiesta", "ferie"}, {"statoRichiesta", "positivo"}, {"inizioFerie", roma(3, 1)}});
    richiesta("f3-sera", {{"tipoRichiesta", "ferie"},
                          {"statoRichiesta", "zero"},
                          {"inizioFerie", roma(3, 4, 18)},
                          {"fineFerie", roma(3, 6, 8)}});
    // Overlaps f3-sera on 6 March only. At 12:00 that day f3-sera has been over since 08:00, yet
    // it still wins, because whole days are compared and it is read first. On 7 March this one is
    // left alone.
    richiesta("f4-anche", {{"tipoRichiesta", "ferie"},
                           {"statoRichiesta", "positivo"},
                           {"inizioFerie", roma(3, 6)},
                           {"fineFerie", roma(3, 7)}});
    // Lies on a day that no other valid leave covers, so finding anything on 10 March would mean
    // that the company filter failed. The next record does the same for the employee number on 11
    // March.
    richiesta("f5-altra-azienda", {{"tipoRichiesta", "ferie"},
                                   {"statoRichiesta", "positivo"},
                                   {"azienda", "Beta"},
                                   {"inizioFerie", roma(3, 10)},
                                   {"fineFerie", roma(3, 10)}});
    richiesta("f6-altro", {{"tipoRichiesta", "ferie"},
                           {"statoRichiesta", "positivo"},
                           {"IdUtente", 8},
                           {"inizioFerie", roma(3, 11)},
                           {"fineFerie", roma(3, 11)}});
    // Same employee, company and state as a valid leave; only the request type keeps it out of the
    // leave search.
    assenza("f7-assenza", QStringLiteral("Malattia"), roma(3, 12), roma(3, 12));

    struct Caso {
        const char *nome;
        QDateTime giorno;
        std::optional<QString> id;
    } casi[] = {
        {"first day of a leave starting in the evening", roma(3, 4, 8), QStringLiteral("f3-sera")},
        {"day of two leaves: the first read", roma(3, 6, 12), QStringLiteral("f3-sera")},
        {"only the second covers", roma(3, 7), QStringLiteral("f4-anche")},
        {"only a rejected one covers", roma(3, 20), std::nullopt},
        {"another company's", roma(3, 10), std::nullopt},
        {"another employee's", roma(3, 11), std::nullopt},
        {"a justified absence is no leave", roma(3, 12), std::nullopt},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ferieDel(c.giorno), c.id) << c.nome;
}

// The sickness search looks at the first absence covering the day and gives up if that is of
// another type. On 4 March both a1-lutto and a2-malattia apply; a1-lutto comes first, so no
// sickness is reported although one exists. On 5 March only a2-malattia is left and both searches
// return it.
TEST_F(RicercheGiornoTest, SicknessOnlyWhenTheFirstCoveringAbsence) {
    assenza("a1-lutto", QStringLiteral("Lutto Familiare"), roma(3, 3), roma(3, 4));
    assenza("a2-malattia", QStringLiteral("Malattia"), roma(3, 4), roma(3, 6));
    assenza("a3-malattia-rifiutata", QStringLiteral("Malattia"), roma(3, 8), roma(3, 8),
            QStringLiteral("negativo"));
    struct Caso {
        const char *nome;
        QDateTime giorno;
        std::optional<QString> assenza;
        std::optional<QString> malattia;
    } casi[] = {
        {"sickness behind another absence", roma(3, 4), QStringLiteral("a1-lutto"), std::nullopt},
        {"sickness alone", roma(3, 5), QStringLiteral("a2-malattia"),
         QStringLiteral("a2-malattia")},
        {"rejected sickness", roma(3, 8), std::nullopt, std::nullopt},
        {"nothing", roma(3, 9), std::nullopt, std::nullopt},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(assenzaDel(c.giorno), c.assenza) << c.nome;
        EXPECT_EQ(malattiaDel(c.giorno), c.malattia) << c.nome;
    }
}

TEST_F(RicercheGiornoTest, EmployeeNumberZeroFindsNothing) {
    // An approved leave that covers 5 March and really carries the number 0, so the empty result
    // cannot come from a lack of data. As ferieDel also expects success, zero must give an empty
    // answer and not an error.
    richiesta("f0", {{"tipoRichiesta", "ferie"},
                     {"statoRichiesta", "positivo"},
                     {"IdUtente", 0},
                     {"inizioFerie", roma(3, 1)},
                     {"fineFerie", roma(3, 31)}});
    EXPECT_EQ(ferieDel(roma(3, 5), 0), std::nullopt);
}

} // namespace
} // namespace orv
