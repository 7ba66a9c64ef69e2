/*
 * Checks what listeners on the embedded database receive: a first snapshot, then one for each
 * change of their result, or an error. Most tests record callbacks in a log, write through the
 * same connection, a second one or a child process, let the event loop run and compare the log
 * with the expected lists. Later tests hold the file locked under a clock moved by hand, close the
 * database while listeners or reads are outstanding, and check the order in which unawaited calls
 * are answered. Logs are captured by reference, so each must outlive the deliveries made to it.
 */
#include "db_fixture.h"

#include "platform/core/clock.h"
#include "platform/db/codec.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <cstdio>

#include <sqlite3.h>

namespace orv::db::test {
namespace {

const QString kColl = QStringLiteral("cards");

struct QueryLog {
    QList<QuerySnapshot> snapshots;
    QList<core::Error> errors;

    // Gives an empty list both when no snapshot has come and when the last one had no documents,
    // so tests that must tell these apart also check snapshots.size().
    QStringList lastIds() const {
        QStringList out;
        if (!snapshots.isEmpty()) {
            for (const auto &d : snapshots.last().docs)
                out << d.id();
        }
        return out;
    }
};

// Both callbacks keep a reference to log, which must stay at the same address while the
// registration is live. Callers declare the log before the registration, so it is destroyed after
// it.
ListenerRegistration listenQuery(Database &db, const Query &q, QueryLog &log) {
    return db.listen(
        q, [&log](const QuerySnapshot &s) { log.snapshots.append(s); },
        [&log](const core::Error &e) { log.errors.append(e); });
}

Map card(int n, const QString &company = QStringLiteral("A")) {
    return {{QStringLiteral("n"), n}, {QStringLiteral("company"), company}};
}

// Starts every test with c1 to c5 in the collection, n running from 10 to 50 in steps of ten and
// company A throughout. The expected orders and positions in the tests follow from these values.
class Listen : public DbTest {
protected:
    void SetUp() override {
        EmbeddedOptions options;
        // Twenty milliseconds leaves wide room below the 500 ms that the tests with a second
        // connection or process allow for a change to arrive.
        options.changePollInterval = std::chrono::milliseconds(20);
        db = open(options);
        for (int i = 1; i <= 5; ++i)
            put(*db, kColl + QStringLiteral("/c%1").arg(i), card(i * 10));
    }

    void write(const QString &id, const Map &data) {
        put(*db, kColl + QLatin1Char('/') + id, data);
    }

    // Being a member of the derived class, this reference is released before the base class
    // removes the temporary folder. Some tests reset it earlier to close the database.
    std::shared_ptr<EmbeddedDatabase> db;
};

TEST_F(Listen, FirstSnapshotThenOnePerChangeAfterTheWriteReturns) {
    QueryLog log;
    const Query q = Database::collection(kColl)
                        .query()
                        .where(QStringLiteral("company"), Op::Equal, QStringLiteral("A"))
                        .orderBy(QStringLiteral("n"));
    auto reg = listenQuery(*db, q, log);
    EXPECT_TRUE(log.snapshots.isEmpty()); // never from inside listen()
    settle();
    ASSERT_EQ(log.snapshots.size(), 1);
    EXPECT_EQ(log.lastIds(), (QStringList{"c1", "c2", "c3", "c4", "c5"}));
    // The first snapshot has no predecessor, so all five documents are listed as changes.
    EXPECT_EQ(log.snapshots.last().changes.size(), 5);

    write(QStringLiteral("c6"), card(25));
    EXPECT_EQ(log.snapshots.size(), 1); // delivered after the write returns
    settle();
    ASSERT_EQ(log.snapshots.size(), 2);
    EXPECT_EQ(log.lastIds(), (QStringList{"c1", "c2", "c6", "c3", "c4", "c5"}));
    ASSERT_EQ(log.snapshots.last().changes.size(), 1);
    EXPECT_EQ(log.snapshots.last().changes.first().type, DocumentChange::Type::Added);
    // n = 25 falls between c2 with 20 and c3 with 30, which puts c6 at index 2 counted from zero.
    EXPECT_EQ(log.snapshots.last().changes.first().newIndex, 2);

    // A write that leaves the result as it was gives nothing.
    write(QStringLiteral("c6"), card(25));
    // Company B fails the filter, and the write before this one stored what c6 already held, so
    // neither alters the result.
    write(QStringLiteral("other"), card(1, QStringLiteral("B")));
    settle();
    EXPECT_EQ(log.snapshots.size(), 2);

    // Modified, moved, removed (leaving the filter), deleted.
    write(QStringLiteral("c1"), card(99));
    settle();
    ASSERT_EQ(log.snapshots.size(), 3);
    // n went from 10 to 99, which takes c1 from the first place to the last, behind c5 with 50. A
    // move within the result counts as a modification.
    EXPECT_EQ(log.lastIds(), (QStringList{"c2", "c6", "c3", "c4", "c5", "c1"}));
    EXPECT_EQ(log.snapshots.last().changes.first().type, DocumentChange::Type::Modified);
    write(QStringLiteral("c2"), card(20, QStringLiteral("B")));
    ASSERT_TRUE(run(db->remove(Database::doc(kColl + QStringLiteral("/c3")))).ok());
    settle();
    ASSERT_EQ(log.snapshots.size(),
              4); // two writes before the loop ran: one snapshot of the latest state
    // c2 left because its company no longer matches and c3 was deleted. The rest stand at 25, 40,
    // 50 and 99.
    EXPECT_EQ(log.lastIds(), (QStringList{"c6", "c4", "c5", "c1"}));
    EXPECT_TRUE(log.errors.isEmpty());

    // Cancelling stops delivery, also of what is already queued.
    write(QStringLiteral("c7"), card(1));
    // c7 with n = 1 would lead the list, but the event loop has not been run by settle() since
    // that write. Resetting here must drop the waiting snapshot as well as the later one for c8.
    reg.reset();
    write(QStringLiteral("c8"), card(2));
    settle();
    EXPECT_EQ(log.snapshots.size(), 4);
}

TEST_F(Listen, LimitEdgeIsKept) {
    QueryLog log;
    auto reg = listenQuery(*db,
                           Database::collection(kColl)
                               .query()
                               .orderBy(QStringLiteral("n"), Direction::Descending)
                               .limit(3),
                           log);
    settle();
    // Descending by n, the three highest are 50, 40 and 30. c1 rises from 10 to 11 next, still
    // below the edge at 30, so no snapshot may follow.
    EXPECT_EQ(log.lastIds(), (QStringList{"c5", "c4", "c3"}));
    // A document below the edge changes nothing.
    write(QStringLiteral("c1"), card(11));
    settle();
    EXPECT_EQ(log.snapshots.size(), 1);
    // One leaving the top three lets the next one in.
    ASSERT_TRUE(run(db->remove(Database::doc(kColl + QStringLiteral("/c4")))).ok());
    settle();
    // c2 with 20 was outside the limit and so in no earlier snapshot; the listener has to bring it
    // in from the stored data.
    EXPECT_EQ(log.lastIds(), (QStringList{"c5", "c3", "c2"}));
    // One sinking past the edge is replaced by the one that now ranks above it.
    write(QStringLiteral("c5"), card(5));
    settle();
    // c5 now has n = 5 and ranks below c1 with 11, so c1 takes the free third place although c5
    // still matches the query.
    EXPECT_EQ(log.lastIds(), (QStringList{"c3", "c2", "c1"}));
    // A new one entering pushes the last out.
    write(QStringLiteral("c9"), card(25));
    settle();
    // 25 lies between c3 with 30 and c2 with 20, so c9 enters in the middle and c1 drops out.
    EXPECT_EQ(log.lastIds(), (QStringList{"c3", "c9", "c2"}));
}

// Every snapshot equals a fresh read of the same query, and its change list,
// applied one change after the other to the previous list, gives the new one.
TEST_F(Listen, LiveAnswersFollowWritesAsFreshReadsDo) {
    const Query cards = Database::collection(kColl);
    const FieldPath n = QStringLiteral("n");
    // The queries differ in what a single write can do to them: shift a limit's edge, cross a
    // range bound, change a filter match, or touch a document that is left out by its value.
    const std::vector<std::pair<const char *, Query>> queries = {
        {"ordered with a limit", cards.orderBy(n).limit(4)},
        {"descending with a limit", cards.orderBy(n, Direction::Descending).limit(3)},
        {"range", cards.where(n, Op::GreaterOrEqual, 4)},
        {"equality in id order", cards.where(QStringLiteral("company"), Op::Equal, "A")},
        {"not-in with a limit", cards.where(n, Op::NotIn, Array{5}).limit(5)},
    };
    // Sized once and not grown afterwards: the listeners hold references to the elements, which a
    // reallocation would leave dangling.
    std::vector<QueryLog> logs(queries.size());
    std::vector<ListenerRegistration> regs;
    for (size_t i = 0; i < queries.size(); ++i)
        regs.push_back(listenQuery(*db, queries[i].second, logs[i]));
    std::vector<QStringList> replayed(queries.size());
    std::vector<qsizetype> seen(queries.size(), 0);

    // A fixed seed makes each run repeat the same writes, so a failing step can be reproduced. The
    // multiplication wraps at 32 bits, and the upper half is used because the low bits of such a
    // generator repeat after short periods. From 7 the first state is 3429651764, whose upper half
    // is 52332; modulo 12 that is 0, so the first id is d0.
    quint32 seed = 7;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int step = 0; step < 150; ++step) {
        // Twelve ids over 150 steps make the writes return to the same documents, so changes,
        // moves and deletions occur besides additions. c1 to c5 are not touched and stay as fixed
        // neighbours in the order.
        const QString id = QStringLiteral("d%1").arg(next(12));
        // About one step in five deletes. The id may have no document at that moment, and the call
        // must succeed all the same.
        if (next(5) == 0) {
            ASSERT_TRUE(run(db->remove(Database::doc(kColl + QLatin1Char('/') + id))).ok());
        } else {
            // About one value in six is null, so ordering, range and not-in also meet a field that
            // is present but holds no number.
            const Value value = next(6) == 0 ? Value() : Value(int(next(10)));
            write(id, {{QStringLiteral("n"), value},
                       {QStringLiteral("company"),
                        next(2) ? QStringLiteral("A") : QStringLiteral("B")}});
        }
        settle();
        for (size_t i = 0; i < queries.size(); ++i) {
            SCOPED_TRACE(std::string(queries[i].first) + " at step " + std::to_string(step));
            const auto fresh = run(db->get(queries[i].second));
            ASSERT_TRUE(fresh.ok());
            ASSERT_EQ(logs[i].lastIds(), ids(fresh.value()));
            // seen[i] is the first snapshot not yet replayed. A step that left the result
            // unchanged adds none, and the loop then does nothing.
            for (; seen[i] < logs[i].snapshots.size(); ++seen[i]) {
                for (const DocumentChange &c : logs[i].snapshots[seen[i]].changes) {
                    QStringList &list = replayed[i];
                    // Indexes refer to the list as the preceding changes left it, so the removal
                    // must come before the insertion. A modified document goes through both steps:
                    // moving the first of three to the end has oldIndex 0 and newIndex 2.
                    if (c.type != DocumentChange::Type::Added) {
                        ASSERT_LT(c.oldIndex, list.size());
                        ASSERT_EQ(list[c.oldIndex], c.document.id());
                        list.removeAt(c.oldIndex);
                    }
                    if (c.type != DocumentChange::Type::Removed) {
                        // newIndex may equal the size, which appends. In the example above the
                        // list has two entries left after the removal, and index 2 is its end.
                        ASSERT_LE(c.newIndex, list.size());
                        list.insert(c.newIndex, c.document.id());
                    }
                }
            }
            ASSERT_EQ(replayed[i], logs[i].lastIds());
            // Equal ids would not reveal stale contents, so the documents themselves are compared
            // with the fresh read too.
            ASSERT_EQ(logs[i].snapshots.last().docs, fresh->docs);
        }
    }
}

TEST_F(Listen, DocumentListener) {
    QList<DocumentSnapshot> seen;
    auto reg = db->listen(Database::doc(kColl + QStringLiteral("/x")),
                          [&](const DocumentSnapshot &s) { seen.append(s); });
    settle();
    ASSERT_EQ(seen.size(), 1);
    // A document that does not exist still gives a first snapshot, so the listener learns of its
    // absence instead of waiting.
    EXPECT_FALSE(seen.last().exists());
    write(QStringLiteral("x"), card(1));
    settle();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.last().get(QStringLiteral("n")), Value(1));
    write(QStringLiteral("x"), card(1)); // unchanged
    write(QStringLiteral("y"), card(1)); // another document
    settle();
    EXPECT_EQ(seen.size(), 2);
    ASSERT_TRUE(run(db->remove(Database::doc(kColl + QStringLiteral("/x")))).ok());
    settle();
    ASSERT_EQ(seen.size(), 3);
    // Deletion arrives as an ordinary snapshot with exists() false, not as an error.
    EXPECT_FALSE(seen.last().exists());
}

TEST_F(Listen, SubcollectionScope) {
    QueryLog x, y;
    auto rx = listenQuery(*db, Database::collection(QStringLiteral("p/x/items")), x);
    auto ry = listenQuery(*db, Database::collection(QStringLiteral("p/y/items")), y);
    settle();
    put(*db, QStringLiteral("p/x/items/1"), {{QStringLiteral("a"), 1}});
    // This collection has the same last name, items, but no parent document. Neither listener may
    // take its document for one of its own.
    put(*db, QStringLiteral("items/1"), {{QStringLiteral("a"), 1}});
    settle();
    ASSERT_EQ(x.snapshots.size(), 2);
    EXPECT_EQ(x.lastIds(), QStringList{QStringLiteral("1")});
    // One snapshot is the empty first answer; the write under p/x has not caused another.
    EXPECT_EQ(y.snapshots.size(), 1);
    EXPECT_TRUE(y.lastIds().isEmpty());
}

TEST_F(Listen, ErrorsArriveThroughTheErrorCallback) {
    db->faults().listenErrorCode = QStringLiteral("permission-denied");
    QueryLog refused;
    auto r1 = listenQuery(*db, Database::collection(kColl), refused);
    // Cleared before the event loop runs, yet the first listener is still expected to fail: the
    // code has to be taken up during listen(), and the listeners after it must not inherit it.
    db->faults().listenErrorCode.clear();
    QueryLog invalid;
    auto r2 = listenQuery(
        *db, Database::collection(kColl).query().where(QStringLiteral("a"), Op::In, Array{}),
        invalid);
    // Strict mode needs its own database object on the same file, since the fixture's was opened
    // without it. Filtering on one field and ordering by another is then refused, as no index for
    // the pair has been supplied.
    EmbeddedOptions strict;
    strict.strictIndexes = true;
    auto strictDb = open(strict);
    QueryLog needsIndex;
    auto r3 = listenQuery(*strictDb,
                          Database::collection(kColl)
                              .query()
                              .where(QStringLiteral("company"), Op::Equal, QStringLiteral("A"))
                              .orderBy(QStringLiteral("n")),
                          needsIndex);
    settle();
    ASSERT_EQ(refused.errors.size(), 1);
    EXPECT_EQ(refused.errors.first().code, QStringLiteral("permission-denied"));
    ASSERT_EQ(invalid.errors.size(), 1);
    EXPECT_EQ(invalid.errors.first().code, QStringLiteral("invalid-argument"));
    ASSERT_EQ(needsIndex.errors.size(), 1);
    EXPECT_EQ(needsIndex.errors.first().code, QStringLiteral("failed-precondition"));
    // A refused listener gets its error in place of a first snapshot, not in addition to one.
    EXPECT_TRUE(refused.snapshots.isEmpty() && invalid.snapshots.isEmpty() &&
                needsIndex.snapshots.isEmpty());
    // A failed listener stays silent afterwards.
    write(QStringLiteral("c1"), card(3));
    // c1 belongs to the refused listener's collection, so a listener still registered would have
    // had something to report here.
    settle();
    EXPECT_EQ(refused.errors.size(), 1);
    EXPECT_TRUE(refused.snapshots.isEmpty());
}

TEST_F(Listen, AnotherProcessOnTheSameFile) {
    QueryLog log;
    auto reg = listenQuery(
        *db, Database::collection(kColl).query().where(QStringLiteral("n"), Op::GreaterOrEqual, 40),
        log);
    QList<DocumentSnapshot> docSeen;
    auto docReg = db->listen(Database::doc(kColl + QStringLiteral("/c1")),
                             [&](const DocumentSnapshot &s) { docSeen.append(s); });
    QueryLog untouched;
    auto otherReg = listenQuery(*db, Database::collection(QStringLiteral("elsewhere")), untouched);
    settle();
    ASSERT_EQ(log.snapshots.size(), 1);

    // A second connection is what another process has: its own file handle.
    auto second = open();
    QElapsedTimer timer;
    timer.start();
    put(*second, kColl + QStringLiteral("/c9"), card(45));
    // n = 1 stays outside the range from 40 up, just as 10 did. Only the document listener may
    // report this write, which is why exactly two snapshots are awaited in each log.
    put(*second, kColl + QStringLiteral("/c1"), card(1));
    ASSERT_TRUE(spinUntil([&] { return log.snapshots.size() == 2 && docSeen.size() == 2; }, 2000));
    // The wait above allows 2000 ms so that a late arrival is reported as slow here rather than as
    // missing.
    EXPECT_LT(timer.elapsed(), 500);
    // c9 with 45 belongs between c4 with 40 and c5 with 50.
    EXPECT_EQ(log.lastIds(), (QStringList{"c4", "c9", "c5"}));
    EXPECT_EQ(docSeen.last().get(QStringLiteral("n")), Value(1));
    EXPECT_EQ(untouched.snapshots.size(), 1);
}

// Another process's write is applied from the change log: the listening
// process reads the changed document again, not the listeners' whole answers.
TEST_F(Listen, AnotherProcessesWriteRereadsOnlyWhatChanged) {
    // These documents have n from 100 to 399 and sort behind the five of the fixture, giving 305
    // in all. Reading the whole answer again would therefore stand out clearly in the decode
    // count.
    auto batch = db->batch();
    for (int i = 0; i < 300; ++i)
        batch.set(Database::doc(kColl + QStringLiteral("/m%1").arg(i)), card(100 + i));
    ASSERT_TRUE(run(batch.commit()).ok());
    QueryLog log;
    auto reg =
        listenQuery(*db, Database::collection(kColl).query().orderBy(QStringLiteral("n")), log);
    settle();
    ASSERT_EQ(log.lastIds().size(), 305);

    auto second = open();
    // Taken after the second connection is open and the first answer has arrived, so that neither
    // is counted.
    const quint64 before = codec::decodedDocuments();
    put(*second, kColl + QStringLiteral("/m7"), card(0));
    // m7 falls from 107 to 0 and passes c1 with 10, so its arrival at the front shows that the
    // change was applied. first() needs a list with entries, which the check for 305 ids ensures.
    ASSERT_TRUE(spinUntil([&] { return log.lastIds().first() == QStringLiteral("m7"); }, 2000));
    EXPECT_LE(codec::decodedDocuments() - before, 3u); // the writer's own read, the change
    EXPECT_EQ(log.snapshots.last().changes.size(), 1);
}

TEST_F(Listen, ARealSecondProcess) {
    QueryLog log;
    auto reg =
        listenQuery(*db, Database::collection(QStringLiteral("crash")).query().limit(1), log);
    settle();
    ASSERT_EQ(log.snapshots.size(), 1);
    EXPECT_TRUE(log.lastIds().isEmpty());
    QProcess writer;
    writer.start(QStringLiteral(DB_CRASH_WRITER), {path(), QStringLiteral("1")});
    ASSERT_TRUE(writer.waitForStarted(5000));
    ASSERT_TRUE(writer.waitForReadyRead(5000)); // its first batch is committed
    QElapsedTimer timer;
    timer.start();
    // At least two, not exactly two, since further commits may change the result before the writer
    // is stopped. Outcome and time are kept in variables so that the writer can be ended before an
    // assertion leaves the test.
    const bool seen = spinUntil([&] { return log.snapshots.size() >= 2; }, 2000);
    const qint64 elapsed = timer.elapsed();
    writer.kill();
    writer.waitForFinished(5000);
    ASSERT_TRUE(seen);
    EXPECT_LT(elapsed, 500);
    ASSERT_EQ(log.lastIds().size(), 1);
    EXPECT_TRUE(log.lastIds().first().startsWith(QLatin1Char('b')));
}

// The listening process writes right after each commit of the other one: the
// other one's commit must still reach the listener.
TEST_F(Listen, AWritingListenerMissesNoWriteOfAnotherProcess) {
    QList<qint64> seen;
    auto reg =
        db->listen(Database::doc(QStringLiteral("meta/counter")), [&](const DocumentSnapshot &s) {
            // The counter document does not exist at first, and a missing field is recorded as 0.
            // The rounds start at 1, so this first entry can't be mistaken for a round.
            seen.append(s.get(QStringLiteral("last")).value_or(Value(0)).toInteger());
        });
    settle();
    QProcess writer;
    writer.start(QStringLiteral(DB_CRASH_WRITER),
                 {path(), QStringLiteral("1"), QStringLiteral("step")});
    ASSERT_TRUE(writer.waitForStarted(5000));
    for (int round = 1; round <= 30; ++round) {
        // In this mode each line sent lets the writer commit one batch, and its output tells that
        // the commit is done. The file is new, so the counter's value equals the round.
        writer.write("\n");
        ASSERT_TRUE(writer.waitForReadyRead(5000)) << round;
        writer.readAll();
        // This write comes before the event loop gets a chance to deliver the other process's
        // commit. If the listening side took its own commit as proof that it was up to date, the
        // counter's change would be lost.
        write(QStringLiteral("own%1").arg(round), card(round));
        ASSERT_TRUE(spinUntil([&] { return !seen.isEmpty() && seen.last() == round; }, 2000))
            << "round " << round;
    }
    // Closing the channel gives the writer the end of its input, so it can finish by itself within
    // the wait.
    writer.closeWriteChannel();
    writer.waitForFinished(5000);
}

// A lock held longer than the busy timeout: the listener's first answer needs
// a new index, waits for the lock to go, and arrives then without an error.
TEST_F(Listen, AShortLockOfAnotherProcessDelaysListenersWithoutFailingThem) {
    // Time stands still until advance() is called, so retries that wait on this clock happen at
    // moments the test picks.
    core::ScopedClock clock;
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write of its own. Creating the
    // index for the company filter needs that same lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QueryLog log;
    auto reg = listenQuery(*db,
                           Database::collection(kColl).query().where(
                               QStringLiteral("company"), Op::Equal, QStringLiteral("A")),
                           log);
    settle();
    clock.advance(std::chrono::seconds(1)); // still held: a second try fails too
    settle();
    EXPECT_TRUE(log.errors.isEmpty());
    EXPECT_TRUE(log.snapshots.isEmpty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Ten seconds in one step is meant to pass whatever retry delay has built up by now. The next
    // test measures how short that delay must stay.
    clock.advance(std::chrono::seconds(10));
    settle();
    EXPECT_TRUE(log.errors.isEmpty());
    ASSERT_EQ(log.snapshots.size(), 1);
    EXPECT_EQ(log.lastIds().size(), 5);
    // The delayed first answer must leave a working listener behind, so a later write has to reach
    // it as usual.
    write(QStringLiteral("c6"), card(60));
    settle();
    EXPECT_EQ(log.lastIds().size(), 6);
}

// Another process holding the file for seconds: the listener held up tries
// again often, and is current within 100 ms of the lock going, however long
// it was held.
TEST_F(Listen, AListenerHeldUpBySecondsOfLockIsCurrentRightAfter) {
    core::ScopedClock clock;
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QueryLog log;
    auto reg = listenQuery(*db,
                           Database::collection(kColl).query().where(
                               QStringLiteral("company"), Op::Equal, QStringLiteral("A")),
                           log);
    // Eighty steps of 50 ms make the four seconds. Small steps with settle() between them let each
    // retry run and schedule the next one; a single jump would not exercise repeated attempts.
    for (int step = 0; step < 80; ++step) { // four seconds
        clock.advance(std::chrono::milliseconds(50));
        settle();
    }
    EXPECT_TRUE(log.snapshots.isEmpty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Four steps of 25 ms add up to the 100 ms allowed. The loop ends early once a snapshot is
    // there, so the check below sees either that one or none in time.
    for (int step = 0; step < 4 && log.snapshots.isEmpty(); ++step) {
        clock.advance(std::chrono::milliseconds(25));
        settle();
    }
    EXPECT_TRUE(log.errors.isEmpty());
    ASSERT_EQ(log.snapshots.size(), 1) << "not current 100 ms after the lock went";
    EXPECT_EQ(log.lastIds().size(), 5);
}

// Large: run by hand with ORVANTO_LARGE_TESTS=1 (ORVANTO_LARGE_DOCS sets the
// collection's size, 200,000 by default). Two other processes listen to a
// query on the large collection while this one writes into it: each of them
// is current within 500 ms of every write.
TEST_F(DbTest, LargeTwoListeningProcessesKeepUpWithWrites) {
    if (qEnvironmentVariableIntValue("ORVANTO_LARGE_TESTS") != 1)
        GTEST_SKIP() << "large test: ORVANTO_LARGE_TESTS=1 runs it";
    const int docs = qEnvironmentVariableIsSet("ORVANTO_LARGE_DOCS")
                         ? qEnvironmentVariableIntValue("ORVANTO_LARGE_DOCS")
                         : 200'000;
    auto db = open();
    {
        auto batch = db->batch();
        for (int i = 0; i < docs; ++i) {
            // emp repeats every 500 documents, so with 200,000 of them each value, including the 7
            // written later, is held by 400.
            batch.set(Database::doc(QStringLiteral("cards/k%1").arg(i)),
                      {{QStringLiteral("emp"), i % 500},
                       {QStringLiteral("company"), QStringLiteral("C%1").arg(i % 20)},
                       {QStringLiteral("text"), QString(60, QLatin1Char('a' + i % 26))}});
            // Commits every 500 writes to bound the size of a transaction, then starts a fresh
            // batch. With 1,200 documents two full batches go out here and the remaining 200 after
            // the loop; with 200,000 nothing remains.
            if (batch.writes().size() == 500) {
                ASSERT_TRUE(run(batch.commit()).ok());
                batch = db->batch();
            }
        }
        if (!batch.writes().isEmpty()) {
            ASSERT_TRUE(run(batch.commit()).ok());
        }
    }
    // One listening child process and what it has reported. round is -1 until a complete line has
    // been read, which sets it apart from a first snapshot reported as round 0.
    struct Follower {
        // A QProcess can be neither copied nor moved, so it is held by pointer to let the struct
        // live in a vector.
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        QByteArray pending;
        qint64 round = -1;
        qint64 at = 0;
        // Reads what the process printed: the last round it has seen, and when.
        void drain() {
            pending += process->readAllStandardOutput();
            qsizetype end;
            // Output can arrive cut in the middle of a line. Only text up to a newline is taken,
            // and the rest stays in pending for the next call.
            while ((end = pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> parts = pending.left(end).split(' ');
                pending.remove(0, end + 1);
                // A report is two numbers, the round and a time in milliseconds, separated by one
                // space. Lines with another number of parts are skipped.
                if (parts.size() == 2) {
                    round = parts[0].toLongLong();
                    at = parts[1].toLongLong();
                }
            }
        }
    };
    std::vector<Follower> followers(2);
    for (Follower &f : followers) {
        // The children's error output goes straight to the test's own, where it shows why a
        // follower failed to report.
        f.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        f.process->start(QStringLiteral(DB_CRASH_WRITER),
                         {path(), QStringLiteral("0"), QStringLiteral("listen")});
        ASSERT_TRUE(f.process->waitForStarted(5000));
    }
    for (Follower &f : followers) {
        ASSERT_TRUE(spinUntil(
            [&] {
                // Waits briefly for output inside the predicate, so new lines are picked up as
                // they come rather than after a full sleep.
                f.process->waitForReadyRead(10);
                f.drain();
                return f.round >= 0;
            },
            120'000))
            << "no first snapshot";
    }
    qint64 worst = 0;
    for (int round = 1; round <= 30; ++round) {
        // Subtracting this from the child's time requires both processes to read the same clock.
        // On Linux steady_clock counts from one point for the whole system, and wall clock
        // adjustments don't disturb it.
        const qint64 writtenAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        put(*db, QStringLiteral("cards/w%1").arg(round),
            {{QStringLiteral("emp"), 7}, {QStringLiteral("round"), round}});
        for (Follower &f : followers) {
            ASSERT_TRUE(spinUntil(
                [&] {
                    f.process->waitForReadyRead(5);
                    f.drain();
                    // A follower may already have reported a later state, so any round from this
                    // one on counts.
                    return f.round >= round;
                },
                30'000))
                << "round " << round;
            // Uses the time the child printed, not the time it was read here. Waiting for the
            // first follower therefore adds nothing to the second one's figure.
            worst = std::max(worst, f.at - writtenAt);
            EXPECT_LT(f.at - writtenAt, 500) << "round " << round;
        }
        QThread::msleep(50);
    }
    std::printf("[ large ] %d documents: the slower listener was %lld ms behind at worst\n", docs,
                static_cast<long long>(worst));
    for (Follower &f : followers) {
        f.process->kill();
        f.process->waitForFinished(5000);
    }
}

TEST_F(Listen, StreamsAndDestroyedDatabase) {
    QList<QuerySnapshot> seen;
    QList<core::StreamError> errors;
    core::Subscription sub = db->snapshots(Database::collection(kColl).query().limit(2))
                                 .subscribe([&](const QuerySnapshot &s) { seen.append(s); },
                                            [&](const core::StreamError &e) { errors.append(e); });
    settle();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().size(), 2);
    // Made while the database is open but subscribed to after it is gone, to show what a stream
    // does that has outlived its source.
    auto stream = db->snapshots(Database::doc(kColl + QStringLiteral("/c1")));
    db.reset(); // the registration outlives the database harmlessly
    sub.reset();
    QList<core::StreamError> late;
    auto sub2 = stream.subscribe([](const DocumentSnapshot &) {},
                                 [&](const core::StreamError &e) { late.append(e); });
    // Checked without running the event loop: the error is delivered inside subscribe() itself.
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late.first().code, QStringLiteral("unavailable"));
}

TEST_F(Listen, ACallbackMayCloseTheDatabase) {
    int calls = 0;
    auto first = db->listen(Database::collection(kColl), [&](const QuerySnapshot &) {
        ++calls;
        // Drops the test's reference in the middle of a delivery. The delivering code must survive
        // this, and the second listener's first snapshot, already due, must not be delivered any
        // more.
        db.reset();
    });
    auto second = db->listen(Database::collection(kColl), [&](const QuerySnapshot &) { ++calls; });
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(db);
}

// Awaits a task, then appends name to log and stores the answer if out is given. A QCoro task
// starts running at once, so an answer available immediately is logged before this call returns.
// task and name are taken by value because the coroutine can outlive the caller's temporaries; log
// and out are pointers and must stay valid until it has finished.
template <typename T>
QCoro::Task<void> noteWhenDone(QCoro::Task<T> task, QStringList *log, QString name,
                               std::optional<T> *out = nullptr) {
    T answer = co_await std::move(task);
    // An answer resumed on another thread gets a different name, so the comparisons of the order
    // fail and show which call it was.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        name += QStringLiteral(" (off the UI thread)");
    log->append(name);
    if (out)
        out->emplace(std::move(answer));
}

// With no wait at all every answer comes from the event loop: calls made one
// after another without awaiting are answered in that order, on the UI
// thread, each seeing the writes before it; a closing database still answers.
TEST_F(DbTest, AnswersFromTheEventLoopKeepTheOrderOfTheCalls) {
    const QByteArray saved = qgetenv("ORVANTO_DB_ANSWER_WAIT_MS");
    // Set just around open(), which is where the test relies on it being picked up, and put back
    // at once so that databases opened later are not affected.
    qputenv("ORVANTO_DB_ANSWER_WAIT_MS", "0");
    auto db = open();
    qputenv("ORVANTO_DB_ANSWER_WAIT_MS", saved);
    QueryLog live;
    auto reg =
        listenQuery(*db, Database::collection(kColl).query().orderBy(QStringLiteral("n")), live);
    // With no waiting, the worker's answer comes at an unknown moment, so this spins until it is
    // there; settle() handles only what is queued already.
    ASSERT_TRUE(spinUntil([&] { return live.snapshots.size() == 1; }));

    QStringList order;
    std::vector<QCoro::Task<void>> tasks;
    std::optional<core::Result<QuerySnapshot>> afterFirst;
    std::optional<core::Result<DocumentSnapshot>> afterSecond;
    std::optional<core::Result<DocumentSnapshot>> atClose;
    const DocumentReference c1 = Database::doc(kColl + QStringLiteral("/c1"));
    // None of the four calls is awaited here, so later ones are made while earlier ones are still
    // unanswered. The names record the order of the answers.
    tasks.push_back(noteWhenDone(db->set(c1, card(1)), &order, QStringLiteral("write 1")));
    tasks.push_back(noteWhenDone(db->get(Database::collection(kColl).query()), &order,
                                 QStringLiteral("query"), &afterFirst));
    tasks.push_back(noteWhenDone(db->update(c1, Map{{QStringLiteral("n"), 2}}), &order,
                                 QStringLiteral("write 2")));
    tasks.push_back(noteWhenDone(db->get(c1), &order, QStringLiteral("read"), &afterSecond));
    EXPECT_TRUE(order.isEmpty()); // nothing answered from inside the calls
    ASSERT_TRUE(spinUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (QStringList{"write 1", "query", "write 2", "read"}));
    ASSERT_TRUE(afterFirst->ok());
    // c1 is the only document in this new file, and the query was made after the write that
    // creates it.
    EXPECT_EQ(ids(afterFirst->value()), QStringList{"c1"});
    ASSERT_TRUE(afterSecond->ok());
    EXPECT_EQ(afterSecond->value().get(QStringLiteral("n")), Value(2));
    // The two writes may reach the listener as one snapshot or two, so the final state is awaited,
    // not a number of snapshots.
    ASSERT_TRUE(spinUntil([&] {
        return !live.snapshots.isEmpty() && live.lastIds() == QStringList{"c1"} &&
               live.snapshots.last().docs.first().get(QStringLiteral("n")) == Value(2);
    }));

    // Still unanswered when the database is closed on the next line. It must end with the document
    // and not with an error, or its coroutine would stay suspended.
    tasks.push_back(noteWhenDone(db->get(c1), &order, QStringLiteral("read at close"), &atClose));
    db.reset();
    ASSERT_TRUE(spinUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order.last(), QStringLiteral("read at close"));
    ASSERT_TRUE(atClose->ok());
    EXPECT_TRUE(atClose->value().exists());
}

// A point read with nothing unanswered before it is answered inside the call,
// without waiting for the worker, even when every answer of the worker comes
// from the event loop; one made after an unanswered write waits its turn and
// sees the write.
TEST_F(DbTest, APointReadIsAnsweredOnTheCallingThreadWhenNothingIsPending) {
    const QByteArray saved = qgetenv("ORVANTO_DB_ANSWER_WAIT_MS");
    qputenv("ORVANTO_DB_ANSWER_WAIT_MS", "0");
    auto db = open();
    qputenv("ORVANTO_DB_ANSWER_WAIT_MS", saved);
    const DocumentReference c1 = Database::doc(kColl + QStringLiteral("/c1"));
    const DocumentReference none = Database::doc(kColl + QStringLiteral("/none"));
    // run() returns once the write is answered, and settle() then clears what is queued, so
    // nothing is pending when the reads begin.
    ASSERT_TRUE(run(db->set(c1, card(1))).ok());
    settle();

    QStringList order;
    std::optional<core::Result<DocumentSnapshot>> read;
    std::optional<core::Result<DocumentSnapshot>> missing;
    auto first = noteWhenDone(db->get(c1), &order, QStringLiteral("read"), &read);
    auto second = noteWhenDone(db->get(none), &order, QStringLiteral("missing"), &missing);
    // No event loop has run since the two calls, so the names can be here only if both reads were
    // answered inside get().
    EXPECT_EQ(order, (QStringList{"read", "missing"}));
    ASSERT_TRUE(read && read->ok());
    EXPECT_EQ(read->value().get(QStringLiteral("n")), Value(1));
    ASSERT_TRUE(missing && missing->ok());
    // A missing document is a successful read whose snapshot says it doesn't exist.
    EXPECT_FALSE(missing->value().exists());

    order.clear();
    std::optional<core::Result<DocumentSnapshot>> afterWrite;
    // Left unanswered on purpose. Answering the following read at once would let it overtake this
    // write and return n = 1.
    auto write = noteWhenDone(db->update(c1, Map{{QStringLiteral("n"), 2}}), &order,
                              QStringLiteral("write"));
    auto third = noteWhenDone(db->get(c1), &order, QStringLiteral("read"), &afterWrite);
    EXPECT_TRUE(order.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"write", "read"}));
    ASSERT_TRUE(afterWrite->ok());
    EXPECT_EQ(afterWrite->value().get(QStringLiteral("n")), Value(2));
}

} // namespace
} // namespace orv::db::test
