// The night-shift split and the lunch-break loader on the embedded database.
#include "backend/firestore.h"
#include "custom_code/actions/pausa_pranzo_e_computo.h"
#include "custom_code/actions/time_split_timbrature_notturne.h"
#include "platform/core/clock.h"
#include "platform/db/embedded.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

using db::Array;
using db::Map;
using db::Timestamp;
using db::Value;

// Runs the night-shift split and the lunch-break loader against a real embedded database in a
// temporary folder. Each test seeds documents, runs the action through the globally installed
// database, then reads the documents back or compares the returned struct. The split tests also
// compare full copies of both collections, to prove that a repeated or failed run changed nothing.
// Days begin at midnight in Rome, so the times are built in that zone and not in the machine's
// own.
QDateTime rome(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), core::romeTimeZone());
}

// Sets the nanoseconds by hand, so a test can build two stamps that fall in the same second and
// still differ.
Value at(const QDateTime &t, qint32 nanos = 0) {
    Timestamp ts = Timestamp::fromDateTime(t);
    ts.nanos = nanos;
    return Value(ts);
}

// A fresh embedded database in strict index mode with the application's index
// file, installed as the application's database for one test.
class DatabaseTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body. The database is installed
    // last, once it is known to have opened.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db::EmbeddedOptions options;
        options.indexFile = QStringLiteral(ORVANTO_INDEX_FILE);
        options.strictIndexes = true;
        auto opened = db::openEmbeddedDatabase(dir.filePath(QStringLiteral("t.sqlite")), options);
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        database = opened.value();
        setFirestore(database);
    }
    // Runs before the members are destroyed, so the application drops its reference while the
    // fixture still holds the database.
    void TearDown() override { setFirestore(nullptr); }

    // The assertion leaves only this helper: after a failed write the failure is recorded but the
    // calling test goes on.
    void put(const QString &path, const Map &data) {
        const core::Status written =
            QCoro::waitFor(database->set(db::DocumentReference(path), data));
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    }
    // A failed read gives an empty map, so the caller's value checks report it.
    Map read(const QString &path) {
        const auto snapshot = run(database->get(db::DocumentReference(path)));
        return snapshot.ok() ? snapshot->data() : Map();
    }
    // Every document of a collection, by path.
    QMap<QString, Map> all(const QString &collection) {
        QMap<QString, Map> out;
        const auto snapshot = run(database->get(db::Query(db::CollectionReference(collection))));
        // Not an ASSERT, because those need a function that returns void. After a failed query the
        // map comes back empty.
        EXPECT_TRUE(snapshot.ok());
        if (snapshot.ok()) {
            for (const db::DocumentSnapshot &doc : snapshot->docs)
                out.insert(doc.reference().path(), doc.data());
        }
        return out;
    }
    // A copy of both collections for before-and-after comparisons. The keys are full paths that
    // start with the collection's name, so the two sets cannot overwrite each other.
    QMap<QString, Map> everything() {
        QMap<QString, Map> out = all(QStringLiteral("timeComputoGiornaliero"));
        out.insert(all(QStringLiteral("Timbrature")));
        return out;
    }

    // Declared before the database and so destroyed after it: the fixture lets go of the file
    // before its folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<db::EmbeddedDatabase> database;
};

class SplitTest : public DatabaseTest {
protected:
    static constexpr qint64 kId = 1042;
    const QString azienda = QStringLiteral("Acme");
    // Local midnight that ends 31/12/2026.
    const Value stamp = at(rome(2027, 1, 1));

    // The extra fields go in last, so they replace a default that has the same key.
    void putDay(const QString &path, const QString &dataString, const Array &stamps,
                Map extra = {}) {
        Map data{{QStringLiteral("IdUtente"), kId},
                 {QStringLiteral("azienda"), azienda},
                 {QStringLiteral("dataString"), dataString},
                 {QStringLiteral("timbrature"), stamps}};
        // Inserting a map overwrites the keys already there, which is what gives the extra fields
        // priority.
        data.insert(extra);
        put(path, data);
    }
    // This collection spells the key "idUtente", while the daily computation uses "IdUtente"; keys
    // match by exact case. The code joins user and day, as in "1042 - 31/12/2026".
    void putClockIns(const QString &path, const QString &code, const Array &stamps) {
        put(path, Map{{QStringLiteral("idUtente"), kId},
                      {QStringLiteral("azienda"), azienda},
                      {QStringLiteral("codiceDocTimbratura"), code},
                      {QStringLiteral("timbratureGiornata"), stamps}});
    }
    // The default is late evening on 31 December, so the following day falls in another month and
    // another year.
    core::Result<QString> split(const QDateTime &day = rome(2026, 12, 31, 23, 40)) {
        return run(timeSplitTimbratureNotturne(day, kId, azienda));
    }
    // The one document of a collection other than `known`.
    std::pair<QString, Map> created(const QString &collection, const QStringList &known) {
        // The test does not know the path of a new document, so it finds it by leaving out the
        // known ones. With nothing new it returns an empty pair, and the size checks then fail.
        for (const auto &[path, data] : all(collection).asKeyValueRange()) {
            if (!known.contains(path))
                return {path, data};
        }
        return {};
    }
};

TEST_F(SplitTest, ClosesTheShiftOnBothDaysAcrossTheYearEnd) {
    // The stamps are seeded out of order, 22:00 before 18:00, to show that the split sorts them as
    // well as adding midnight.
    putDay(QStringLiteral("timeComputoGiornaliero/d31"), QStringLiteral("31/12/2026"),
           {at(rome(2026, 12, 31, 22, 0)), at(rome(2026, 12, 31, 18, 0))},
           {{QStringLiteral("gruppo"), QStringLiteral("Turno B")},
            {QStringLiteral("nomeUtente"), QStringLiteral("Anna Neri")}});
    putClockIns(QStringLiteral("Timbrature/t31"), QStringLiteral("1042 - 31/12/2026"),
                {at(rome(2026, 12, 31, 22, 0)), at(rome(2026, 12, 31, 18, 0))});

    const core::Result<QString> result = split();

    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_EQ(*result, QStringLiteral("Split completato: 31/12/2026 e 01/01/2027"));

    // The shift closes at the midnight that ends the day, so the stamp stored under 31/12 is 00:00
    // of 01/01. Two stamps become three, and the same list is expected in the clock-in document.
    const Array sorted{at(rome(2026, 12, 31, 18, 0)), at(rome(2026, 12, 31, 22, 0)), stamp};
    const Map day = read(QStringLiteral("timeComputoGiornaliero/d31"));
    EXPECT_EQ(day.value(QStringLiteral("timbrature")), Value(sorted));
    EXPECT_EQ(day.value(QStringLiteral("isTurnoNotturno")), Value(true));
    EXPECT_EQ(day.value(QStringLiteral("numTimb")), Value(3));
    EXPECT_EQ(day.value(QStringLiteral("updatedBy")), Value("timeSplitTimbratureNotturne"));
    EXPECT_EQ(day.value(QStringLiteral("updatedAt")).kind(), Value::Kind::Timestamp);

    const Map clockIns = read(QStringLiteral("Timbrature/t31"));
    EXPECT_EQ(clockIns.value(QStringLiteral("timbratureGiornata")), Value(sorted));
    EXPECT_EQ(clockIns.value(QStringLiteral("numeroTimbrature")), Value(3));
    EXPECT_EQ(clockIns.value(QStringLiteral("dataAggiornamento")).kind(), Value::Kind::Timestamp);

    // The next day had no computation, so the split must have created one; it opens with the same
    // midnight stamp that closed the day before.
    const auto [nextPath, next] = created(QStringLiteral("timeComputoGiornaliero"),
                                          {QStringLiteral("timeComputoGiornaliero/d31")});
    // The exact number of fields catches one added or dropped that the checks below do not name.
    EXPECT_EQ(next.size(), 59);
    EXPECT_EQ(next.value(QStringLiteral("IdUtente")), Value(kId));
    EXPECT_EQ(next.value(QStringLiteral("azienda")), Value(azienda));
    EXPECT_EQ(next.value(QStringLiteral("dataString")), Value("01/01/2027"));
    EXPECT_EQ(next.value(QStringLiteral("codiceTimbrComp")), Value("1042 - 01/01/2027"));
    EXPECT_EQ(next.value(QStringLiteral("data")), stamp);
    EXPECT_EQ(next.value(QStringLiteral("timbrature")), Value(Array{stamp}));
    EXPECT_EQ(next.value(QStringLiteral("numTimb")), Value(1));
    // The two counters differ on purpose in this check: numTimb counts the midnight stamp,
    // timbratureCount stays at 0.
    EXPECT_EQ(next.value(QStringLiteral("timbratureCount")), Value(0));
    // The seeded day has none of these four settings, so the values here are the defaults of a new
    // document.
    EXPECT_EQ(next.value(QStringLiteral("clusterFerieOre")), Value(8));
    EXPECT_EQ(next.value(QStringLiteral("clusterMinuti")), Value(30));
    EXPECT_EQ(next.value(QStringLiteral("minutiComporto")), Value(5));
    EXPECT_EQ(next.value(QStringLiteral("standardMinutes")), Value(480));
    // Group and user name are carried over from the computation of the day before.
    EXPECT_EQ(next.value(QStringLiteral("gruppo")), Value("Turno B"));
    EXPECT_EQ(next.value(QStringLiteral("nomeUtente")), Value("Anna Neri"));
    EXPECT_EQ(next.value(QStringLiteral("workedHM")), Value("00:00"));
    EXPECT_EQ(next.value(QStringLiteral("stato")), Value("aperto"));
    EXPECT_EQ(next.value(QStringLiteral("hasTimbrature")), Value(true));
    EXPECT_EQ(next.value(QStringLiteral("hasFerie")), Value(false));
    EXPECT_EQ(next.value(QStringLiteral("warnings")), Value(Array()));

    const auto [nextClockPath, nextClock] =
        created(QStringLiteral("Timbrature"), {QStringLiteral("Timbrature/t31")});
    EXPECT_EQ(nextClock.size(), 11);
    EXPECT_EQ(nextClock.value(QStringLiteral("idUtente")), Value(kId));
    EXPECT_EQ(nextClock.value(QStringLiteral("codiceDocTimbratura")), Value("1042 - 01/01/2027"));
    EXPECT_EQ(nextClock.value(QStringLiteral("dataTimb")), stamp);
    EXPECT_EQ(nextClock.value(QStringLiteral("timbratureGiornata")), Value(Array{stamp}));
    EXPECT_EQ(nextClock.value(QStringLiteral("numeroTimbrature")), Value(1));
    EXPECT_EQ(nextClock.value(QStringLiteral("statoTimbrature")), Value("aperto"));
    // The seeded clock-in document has no group, so this one can only come from the day's
    // computation.
    EXPECT_EQ(nextClock.value(QStringLiteral("gruppo")), Value("Turno B"));

    // A second run finds everything in place and writes nothing.
    const QMap<QString, Map> before = everything();
    // Another hour of the same day must lead to the same pair of days. The comparison below takes
    // in updatedAt too, so writing the same stamps again with a new time would also show.
    const core::Result<QString> again = split(rome(2026, 12, 31, 8, 0));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, QStringLiteral("Split già presente, nessuna modifica"));
    EXPECT_EQ(everything(), before);
}

// Stamps are matched by second: midnight with 123456 extra nanoseconds counts as already there, so
// the day's computation is not written again, while the next day still gets its stamp.
TEST_F(SplitTest, UpdatesExistingNextDayDocumentsAndKnowsTheStampBySecond) {
    // The day already holds the stamp at the same second (other nanoseconds).
    putDay(QStringLiteral("timeComputoGiornaliero/d31"), QStringLiteral("31/12/2026"),
           {at(rome(2026, 12, 31, 20, 0)), at(rome(2027, 1, 1), 123456)});
    putDay(QStringLiteral("timeComputoGiornaliero/d01"), QStringLiteral("01/01/2027"),
           {at(rome(2027, 1, 1, 6, 0))}, {{QStringLiteral("numTimb"), 1}});
    putClockIns(QStringLiteral("Timbrature/t01"), QStringLiteral("1042 - 01/01/2027"),
                {at(rome(2027, 1, 1, 6, 0))});
    const Map dayBefore = read(QStringLiteral("timeComputoGiornaliero/d31"));

    const core::Result<QString> result = split();

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QStringLiteral("Split completato: 31/12/2026 e 01/01/2027"));
    // The whole document is compared, so a changed updatedAt or numTimb would fail even with equal
    // stamps.
    EXPECT_EQ(read(QStringLiteral("timeComputoGiornaliero/d31")), dayBefore);
    const Map next = read(QStringLiteral("timeComputoGiornaliero/d01"));
    // Midnight goes ahead of the 06:00 stamp already there, and numTimb rises from 1 to 2.
    EXPECT_EQ(next.value(QStringLiteral("timbrature")),
              Value(Array{stamp, at(rome(2027, 1, 1, 6, 0))}));
    EXPECT_EQ(next.value(QStringLiteral("numTimb")), Value(2));
    const Map nextClock = read(QStringLiteral("Timbrature/t01"));
    EXPECT_EQ(nextClock.value(QStringLiteral("timbratureGiornata")),
              Value(Array{stamp, at(rome(2027, 1, 1, 6, 0))}));
    // No clock-in document is ever created for the given day.
    EXPECT_EQ(all(QStringLiteral("Timbrature")).size(), 1);
    EXPECT_EQ(all(QStringLiteral("timeComputoGiornaliero")).size(), 2);
}

// The answer that nothing changed needs the next day's clock-in document as well. With both
// computations already stamped, the split still creates the missing one and reports a completed
// run.
TEST_F(SplitTest, BothComputationsDoneButNoNextClockInsCreatesThem) {
    putDay(QStringLiteral("timeComputoGiornaliero/d31"), QStringLiteral("31/12/2026"), {stamp},
           {{QStringLiteral("clusterFerieOre"), 6}, {QStringLiteral("standardMinutes"), 420}});
    putDay(QStringLiteral("timeComputoGiornaliero/d01"), QStringLiteral("01/01/2027"), {stamp});

    const core::Result<QString> result = split();

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QStringLiteral("Split completato: 31/12/2026 e 01/01/2027"));
    const auto clocks = all(QStringLiteral("Timbrature"));
    // Only the next day gets a clock-in document; the missing one for 31/12 is not made.
    ASSERT_EQ(clocks.size(), 1);
    EXPECT_EQ(clocks.first().value(QStringLiteral("codiceDocTimbratura")),
              Value("1042 - 01/01/2027"));
}

// In 2026 February ends on the 28th, so the next day is 01/03. The day starts with no stamps and
// ends with midnight alone.
TEST_F(SplitTest, TheSplitPairsEachMonthEndWithTheNextFirst) {
    putDay(QStringLiteral("timeComputoGiornaliero/f28"), QStringLiteral("28/02/2026"), {});
    const core::Result<QString> result = split(rome(2026, 2, 28, 23, 0));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QStringLiteral("Split completato: 28/02/2026 e 01/03/2026"));
    EXPECT_EQ(
        read(QStringLiteral("timeComputoGiornaliero/f28")).value(QStringLiteral("timbrature")),
        Value(Array{at(rome(2026, 3, 1))}));
}

// Only 30/12 has a computation, so there is nothing to split. The missing day is reported as text
// inside an ok result, so ok() alone does not mean that a split took place.
TEST_F(SplitTest, WithoutTheDayComputationNothingIsWritten) {
    putDay(QStringLiteral("timeComputoGiornaliero/other"), QStringLiteral("30/12/2026"), {});
    const QMap<QString, Map> before = everything();

    const core::Result<QString> result = split();

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QStringLiteral("Errore: documento computo 31/12/2026 non trovato"));
    EXPECT_EQ(everything(), before);
}

// All the writes go in one batch, so the two days change together or not at all.
TEST_F(SplitTest, AFailedWriteOrAnUnreadableStampLeavesBothDaysUntouched) {
    putDay(QStringLiteral("timeComputoGiornaliero/d31"), QStringLiteral("31/12/2026"),
           {at(rome(2026, 12, 31, 18, 0))});
    putClockIns(QStringLiteral("Timbrature/t31"), QStringLiteral("1042 - 31/12/2026"),
                {at(rome(2026, 12, 31, 18, 0))});
    const QMap<QString, Map> before = everything();

    // The batch holds four writes; whichever fails, none lands.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Makes the write at this position in the batch fail. Trying 1 to 4 covers each write,
        // from the first to the last.
        database->faults().failBatchWrite = n;
        const core::Result<QString> result = split();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, QStringLiteral("unavailable"));
        EXPECT_EQ(everything(), before);
    }
    // Turns the fault off, so the failure expected below can come only from the unreadable stamp.
    database->faults().failBatchWrite = 0;

    // Puts a text among the clock-in stamps while the day's computation stays readable. The split
    // must fail before either day is written, not skip the bad entry.
    putClockIns(QStringLiteral("Timbrature/t31"), QStringLiteral("1042 - 31/12/2026"),
                {at(rome(2026, 12, 31, 18, 0)), Value("18:30")});
    // Taken again because the seeding just changed a document; the earlier copy would no longer
    // match.
    const QMap<QString, Map> withText = everything();
    const core::Result<QString> unreadable = split();
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(everything(), withText);
}

class PausaPranzoTest : public DatabaseTest {
protected:
    // The start and end are the user's own times; leaving one out means the user has not set it.
    PausaPranzoEffettivaStruct load(const QString &azienda, bool personal, bool own,
                                    std::optional<QDateTime> start = std::nullopt,
                                    std::optional<QDateTime> end = std::nullopt) {
        return QCoro::waitFor(caricaPausaPranzoEffettiva(azienda, personal, own, start, end));
    }
};

// Without personal hours the company's settings decide and the user's own switch and times are
// ignored. With them the user's switch decides, and each time left out is taken from the company.
TEST_F(PausaPranzoTest, TheCompanyBreakUnlessPersonalHoursDecide) {
    const QDateTime h1230 = rome(2026, 1, 1, 12, 30);
    const QDateTime h1330 = rome(2026, 1, 1, 13, 30);
    const QDateTime h1300 = rome(2026, 1, 1, 13, 0);
    put(QStringLiteral("liste/acme"), Map{{QStringLiteral("azienda"), "Acme"},
                                          {QStringLiteral("pausaPranzo"), true},
                                          {QStringLiteral("inizioPausaP"), h1230},
                                          {QStringLiteral("finePausaP"), h1330}});
    // The switch is the text "true", which must not count as on.
    put(QStringLiteral("liste/testo"), Map{{QStringLiteral("azienda"), "Testo"},
                                           {QStringLiteral("pausaPranzo"), "true"},
                                           {QStringLiteral("inizioPausaP"), h1230}});
    put(QStringLiteral("liste/spenta"), Map{{QStringLiteral("azienda"), "Spenta"},
                                            {QStringLiteral("pausaPranzo"), false},
                                            {QStringLiteral("inizioPausaP"), h1230}});
    // The break is on, but its start is text and its end is missing, so it is active with no
    // times.
    put(QStringLiteral("liste/senzaOre"), Map{{QStringLiteral("azienda"), "SenzaOre"},
                                              {QStringLiteral("pausaPranzo"), true},
                                              {QStringLiteral("inizioPausaP"), "12:30"}});
    using P = PausaPranzoEffettivaStruct;
    const std::nullopt_t none = std::nullopt;
    struct Case {
        const char *name;
        P result;
        P expected;
    };
    // The loads run while this list is built, so the company documents must be stored first. With
    // an own start of 13:00 and no end, Acme gives 13:00 to 13:30. With the own switch off there
    // is no break, even though Acme has one and both times are passed. The name is matched as
    // written: " Acme" finds nothing.
    const std::vector<Case> cases{
        {"company of spaces", load(QStringLiteral("   "), true, true, h1300), P(false, none, none)},
        {"company break", load(QStringLiteral("Acme"), false, true, h1300), P(true, h1230, h1330)},
        {"untrimmed company is another", load(QStringLiteral(" Acme"), false, false),
         P(false, none, none)},
        {"personal, own on, no times", load(QStringLiteral("Acme"), true, true),
         P(true, h1230, h1330)},
        {"personal, own start only", load(QStringLiteral("Acme"), true, true, h1300),
         P(true, h1300, h1330)},
        {"personal, own off", load(QStringLiteral("Acme"), true, false, h1300, h1330),
         P(false, none, none)},
        {"switch stored as text", load(QStringLiteral("Testo"), false, false),
         P(false, none, none)},
        {"switch off", load(QStringLiteral("Spenta"), false, false), P(false, none, none)},
        {"start not a timestamp", load(QStringLiteral("SenzaOre"), false, false),
         P(true, none, none)},
        {"personal over a company off", load(QStringLiteral("Spenta"), true, true, h1300),
         P(true, h1300, none)},
        {"company without settings", load(QStringLiteral("Nessuna"), false, true),
         P(false, none, none)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.attiva(), c.expected.attiva());
        // Presence is checked apart from the value, so an unset time cannot pass for a set one.
        EXPECT_EQ(c.result.hasInizio(), c.expected.hasInizio());
        EXPECT_EQ(c.result.hasFine(), c.expected.hasFine());
        // Compared as instants, so the time zone attached to a value read from the database does
        // not matter.
        EXPECT_EQ(c.result.inizio().toMSecsSinceEpoch(), c.expected.inizio().toMSecsSinceEpoch());
        EXPECT_EQ(c.result.fine().toMSecsSinceEpoch(), c.expected.fine().toMSecsSinceEpoch());
    }
}

TEST_F(PausaPranzoTest, AFailedReadMeansNoCompanyBreak) {
    // With no database installed the company's settings cannot be read, whatever the name.
    setFirestore(nullptr);
    const QDateTime h1300 = rome(2026, 1, 1, 13, 0);
    const PausaPranzoEffettivaStruct company = load(QStringLiteral("Acme"), false, true);
    EXPECT_FALSE(company.attiva());
    // The user's own switch and start survive the failed read; the end has no company value to
    // fall back on and stays unset.
    const PausaPranzoEffettivaStruct personal = load(QStringLiteral("Acme"), true, true, h1300);
    EXPECT_TRUE(personal.attiva());
    EXPECT_EQ(personal.inizio().toMSecsSinceEpoch(), h1300.toMSecsSinceEpoch());
    EXPECT_FALSE(personal.hasFine());
}

} // namespace
} // namespace orv::test
