// Live listeners on every backend: the same snapshots, in the same order, with
// the same change lists for the same writes. Each row works in a collection of
// its own on one database, so the cloud emulator starts once for all of them.

#include "conformance_backends.h"
#include "db_fixture.h"

namespace orv::db::test {
namespace {

// The limit in milliseconds given to the waits in these rows; it has to cover the slowest backend.
constexpr int kWaitMs = 10'000;

Map n(int value) {
    return {{QStringLiteral("n"), value}};
}

// "+id@new", "~id old>new", "-id@old", in the order given.
QString changesOf(const QuerySnapshot &s) {
    // A move of c4 from the end of four documents to the front reads "~c4 3>0"; a change that
    // keeps its place, such as "~c2 2>2", still shows both positions.
    QStringList out;
    for (const DocumentChange &c : s.changes) {
        switch (c.type) {
        case DocumentChange::Type::Added:
            out << QStringLiteral("+%1@%2").arg(c.document.id()).arg(c.newIndex);
            break;
        case DocumentChange::Type::Modified:
            out << QStringLiteral("~%1 %2>%3").arg(c.document.id()).arg(c.oldIndex).arg(c.newIndex);
            break;
        case DocumentChange::Type::Removed:
            out << QStringLiteral("-%1@%2").arg(c.document.id()).arg(c.oldIndex);
            break;
        }
    }
    return out.join(QLatin1Char(' '));
}

QString idsOf(const QuerySnapshot &s) {
    QStringList out;
    for (const auto &d : s.docs)
        out << d.id();
    return out.join(QLatin1Char(' '));
}

// The old result's ids with the new snapshot's changes applied in order, each
// checked against the position it names; "?" marks a change that does not fit.
QString replayed(const QuerySnapshot &before, const QuerySnapshot &after) {
    // Positions are read against the list as the earlier changes left it, so the changes must be
    // applied one by one. The range check comes before ids[c.oldIndex], which may not be read out
    // of bounds.
    QStringList ids;
    for (const auto &d : before.docs)
        ids << d.id();
    for (const DocumentChange &c : after.changes) {
        if (c.type != DocumentChange::Type::Added) {
            if (c.oldIndex < 0 || c.oldIndex >= ids.size() || ids[c.oldIndex] != c.document.id())
                return QStringLiteral("?");
            ids.removeAt(c.oldIndex);
        }
        if (c.type != DocumentChange::Type::Removed) {
            if (c.newIndex < 0 || c.newIndex > ids.size())
                return QStringLiteral("?");
            ids.insert(c.newIndex, c.document.id());
        }
    }
    return ids.join(QLatin1Char(' '));
}

// What one listener has delivered, in order of arrival. The callbacks made by follow() hold a
// reference to it, so the rows declare the log before the registration, which is then destroyed
// first.
struct Log {
    QList<QuerySnapshot> snapshots;
    QList<core::Error> errors;
};

ListenerRegistration follow(Database &db, const Query &query, Log &log) {
    return db.listen(
        query, [&log](const QuerySnapshot &s) { log.snapshots.append(s); },
        [&log](const core::Error &e) { log.errors.append(e); });
}

// Waits for the listener's snapshot number `count` (from 1).
::testing::AssertionResult reaches(const Log &log, int count) {
    // An error ends the wait at once instead of using up the time limit. The count must then match
    // exactly: with 2 expected, a third snapshot that has already arrived fails the check, so
    // surplus snapshots are caught as well as absent ones.
    if (spinUntil([&] { return log.snapshots.size() >= count || !log.errors.isEmpty(); },
                  kWaitMs) &&
        log.errors.isEmpty() && log.snapshots.size() == count)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << log.snapshots.size() << " snapshots, " << log.errors.size() << " errors"
           << (log.errors.isEmpty() ? "" : qPrintable(": " + log.errors.first().message));
}

// What a row works with. Apart from the collection name it holds references, so it is good only
// while the row runs and must not be kept.
struct Context {
    Database &db;
    const QString &scratchDir;
    const ConformanceBackend &backend;
    QString coll; // the row's own collection

    DocumentReference doc(const QString &id) const {
        return Database::doc(coll + QLatin1Char('/') + id);
    }
    // A failed ASSERT returns from put() only; the test is marked as failed, but the calling row
    // goes on to its next statement.
    void put(const QString &id, const Map &data) const {
        const auto st = run(db.set(doc(id), data));
        ASSERT_TRUE(st.ok()) << qPrintable(st.error().message);
    }
    // c1..c4 with n = 10, 20, 30, 40.
    void seed() const {
        for (int i = 1; i <= 4; ++i)
            put(QStringLiteral("c%1").arg(i), n(i * 10));
    }
    // Positions in the snapshots follow the value of n, not the id: with c1 at 10 and c2 at 20, a
    // document with n = 15 lands between them.
    Query byN() const { return Database::collection(coll).query().orderBy(QStringLiteral("n")); }
};

// One scenario. run returns nothing because the ASSERT macros leave a function with a plain
// return.
struct Row {
    const char *name;
    std::function<void(const Context &)> run;
};

const std::vector<Row> &rows() {
    static const std::vector<Row> table = {
        {"first snapshot, then one per write with its change",
         [](const Context &c) {
             // The documents are written before the listener starts, so that they all arrive in
             // its first snapshot as additions.
             c.seed();
             Log log;
             auto reg = follow(c.db, c.byN(), log);
             ASSERT_TRUE(reaches(log, 1));
             EXPECT_EQ(idsOf(log.snapshots[0]), QStringLiteral("c1 c2 c3 c4"));
             EXPECT_EQ(changesOf(log.snapshots[0]), QStringLiteral("+c1@0 +c2@1 +c3@2 +c4@3"));
             // Each step starts from the result of the one before. After c4 = 5 the order is c4 c1
             // c2 c3, so c3 is removed from 3; c5 = 15 then fits between c1 (10) and c2 (21) at 2,
             // and c4 = 50 goes from 0 to the end.
             const struct {
                 const char *id;
                 std::optional<int> value; // nothing: deleted
                 const char *ids;
                 const char *changes;
             } steps[] = {
                 {"c4", 5, "c4 c1 c2 c3", "~c4 3>0"},       {"c2", 21, "c4 c1 c2 c3", "~c2 2>2"},
                 {"c3", std::nullopt, "c4 c1 c2", "-c3@3"}, {"c5", 15, "c4 c1 c5 c2", "+c5@2"},
                 {"c4", 50, "c1 c5 c2 c4", "~c4 0>3"},
             };
             int expected = 1;
             for (const auto &step : steps) {
                 SCOPED_TRACE(step.changes);
                 const QString id = QString::fromLatin1(step.id);
                 const auto st = step.value ? run(c.db.set(c.doc(id), n(*step.value)))
                                            : run(c.db.remove(c.doc(id)));
                 ASSERT_TRUE(st.ok()) << qPrintable(st.error().message);
                 // Waiting for each write's own snapshot before the next write keeps two writes
                 // from being reported together, which would upset both the count and the change
                 // list.
                 ASSERT_TRUE(reaches(log, ++expected));
                 EXPECT_EQ(idsOf(log.snapshots.last()), QString::fromLatin1(step.ids));
                 EXPECT_EQ(changesOf(log.snapshots.last()), QString::fromLatin1(step.changes));
             }
         }},
        {"a batch gives one snapshot whose changes lead from the old result to the new",
         [](const Context &c) {
             c.seed();
             Log log;
             auto reg = follow(c.db, c.byN(), log);
             ASSERT_TRUE(reaches(log, 1));
             WriteBatch batch = c.db.batch();
             batch.set(c.doc(QStringLiteral("c4")), n(5));  // moves to the front
             batch.set(c.doc(QStringLiteral("c2")), n(21)); // changes in place
             batch.remove(c.doc(QStringLiteral("c3")));
             batch.set(c.doc(QStringLiteral("c5")), n(25));
             const auto st = run(batch.commit());
             ASSERT_TRUE(st.ok()) << qPrintable(st.error().message);
             ASSERT_TRUE(reaches(log, 2));
             EXPECT_EQ(idsOf(log.snapshots[1]), QStringLiteral("c4 c1 c2 c5"));
             // The order of the changes within the batch is left open here; it is enough that they
             // can be replayed. The count of four then rules out a needless change for c1, which
             // the batch does not touch.
             EXPECT_EQ(replayed(log.snapshots[0], log.snapshots[1]), QStringLiteral("c4 c1 c2 c5"));
             EXPECT_EQ(log.snapshots[1].changes.size(), 4);
         }},
        {"writes that leave the result as it was give no snapshot",
         [](const Context &c) {
             c.seed();
             Log log;
             auto reg = follow(c.db, c.byN(), log);
             ASSERT_TRUE(reaches(log, 1));
             // The absence of a snapshot cannot be waited for, so two silent writes are followed
             // by one that must be heard. Had either of the first two given a snapshot, the second
             // one would not be the change of c2, or there would be three.
             c.put(QStringLiteral("c1"), n(10));                                 // same data
             c.put(QStringLiteral("c1/notes/x"), n(1));                          // below it
             c.put(QStringLiteral("c2"), {{QStringLiteral("n"), 20}, {"m", 1}}); // then a change
             ASSERT_TRUE(reaches(log, 2));
             EXPECT_EQ(changesOf(log.snapshots[1]), QStringLiteral("~c2 1>1"));
         }},
        {"a subcollection of the same name elsewhere is out of scope",
         [](const Context &c) {
             c.seed();
             Log log;
             // The same last path segment under another parent, such as elsewhere/e1/row4 beside
             // row4. With n = 1 the document z would sort first, so c9 arriving at 4, right behind
             // the four seeded documents, shows that z was not counted.
             const QString other = QStringLiteral("elsewhere/e1/") + c.coll;
             auto reg = follow(c.db, c.byN(), log);
             ASSERT_TRUE(reaches(log, 1));
             const auto st = run(c.db.set(Database::doc(other + QStringLiteral("/z")), n(1)));
             ASSERT_TRUE(st.ok());
             c.put(QStringLiteral("c9"), n(90));
             ASSERT_TRUE(reaches(log, 2));
             EXPECT_EQ(changesOf(log.snapshots[1]), QStringLiteral("+c9@4"));
         }},
        {"a cancelled listener hears nothing more",
         [](const Context &c) {
             c.seed();
             // Two listeners on the same query: the second one shows that the write was delivered,
             // without which the silence of the first would prove nothing.
             Log cancelled, kept;
             auto gone = follow(c.db, c.byN(), cancelled);
             auto reg = follow(c.db, c.byN(), kept);
             ASSERT_TRUE(reaches(cancelled, 1));
             ASSERT_TRUE(reaches(kept, 1));
             gone.reset();
             c.put(QStringLiteral("c1"), n(11));
             ASSERT_TRUE(reaches(kept, 2));
             settle();
             EXPECT_EQ(cancelled.snapshots.size(), 1);
         }},
        {"a second client's writes reach document and query listeners",
         [](const Context &c) {
             c.seed();
             Log log;
             // The filter leaves out c1 (10), so the listener starts with c2 c3 c4. The new
             // document with 35 comes between c3 (30) and c4 (40), which is position 2.
             auto reg = follow(c.db, c.byN().where(QStringLiteral("n"), Op::Greater, 15), log);
             QList<DocumentSnapshot> docs;
             auto docReg = c.db.listen(c.doc(QStringLiteral("new")),
                                       [&](const DocumentSnapshot &s) { docs.append(s); });
             ASSERT_TRUE(reaches(log, 1));
             ASSERT_TRUE(spinUntil([&] { return !docs.isEmpty(); }, kWaitMs));
             // A listener on a document that is not there still gets a first snapshot, one that
             // says it does not exist.
             EXPECT_FALSE(docs.first().exists());

             // Opened once both listeners have their first snapshot, so the write that follows
             // must reach them as a change made by another client.
             const auto second = c.backend.openSecondClient(c.scratchDir);
             ASSERT_TRUE(second);
             const auto st = run(second->set(c.doc(QStringLiteral("new")), n(35)));
             ASSERT_TRUE(st.ok()) << qPrintable(st.error().message);
             ASSERT_TRUE(reaches(log, 2));
             EXPECT_EQ(changesOf(log.snapshots[1]), QStringLiteral("+new@2"));
             ASSERT_TRUE(spinUntil([&] { return docs.size() == 2; }, kWaitMs));
             EXPECT_EQ(docs.last().get(QStringLiteral("n")), Value(35));
         }},
    };
    return table;
}

class ConformanceListen : public ::testing::TestWithParam<ConformanceBackend> {};

TEST_P(ConformanceListen, Rows) {
    QTemporaryDir dir;
    QString skip;
    const auto db = GetParam().open(dir.path(), &skip);
    // No database with a reason given is a skip; no database without a reason falls through to the
    // assertion and fails.
    if (!db && !skip.isEmpty())
        GTEST_SKIP() << qPrintable(skip);
    ASSERT_TRUE(db) << "the backend did not open";
    int i = 0;
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.name);
        // All rows share one database, so the number gives each its own collection: row1, row2 and
        // so on. A failed ASSERT ends only its row, and the next one still starts from an empty
        // collection.
        row.run(Context{*db, dir.path(), GetParam(), QStringLiteral("row%1").arg(++i)});
    }
}

// The backend's name becomes the end of the test name, as in Db/ConformanceListen.Rows/Cloud, so
// it may hold only characters that a test name allows.
INSTANTIATE_TEST_SUITE_P(Db, ConformanceListen, ::testing::ValuesIn(conformanceBackends()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::db::test
