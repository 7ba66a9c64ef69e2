/*
 * Drives the write calls of the database against a real SQLite file and checks both the status
 * that comes back and what a later read finds. A typical test opens a database through the
 * fixture, seeds it with put, runs a write to its end with run, and then compares getDoc or count.
 * Refusals are told apart by error code, so a test that fails for another reason does not pass
 * unnoticed. The lock, damage and disk tests also reach the same file from outside, through a raw
 * SQLite connection, QFile or a VFS of their own.
 */
#include "db_fixture.h"

#include "platform/core/clock.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <future>
#include <map>
#include <thread>

namespace orv::db::test {
namespace {

const QString kDoc = QStringLiteral("things/one");
// U+D83D and U+DE00 are the two halves of one character, U+1F600. Each is kept alone here, which
// is not valid UTF-16 and has no UTF-8 form.
const QString kLoneHigh = QString(QChar(0xD83D));
const QString kLoneLow = QString(QChar(0xDE00));

DocumentReference ref(const QString &path = kDoc) {
    return Database::doc(path);
}

// Each case must fail as invalid-argument before anything reaches the file, which the two checks
// after the loop confirm for all of them together.
TEST_F(DbTest, BadInputIsRefusedAndNothingIsWritten) {
    auto db = open();
    // This is the only document that may exist at the end. Its field is also the target of the
    // deleteField case, so a delete that slipped through would show.
    put(*db, kDoc, {{QStringLiteral("keep"), 1}});
    // The calls are wrapped in functions so that each write is created only when the loop reaches
    // it, one after the other.
    const std::vector<std::pair<const char *, std::function<QCoro::Task<core::Status>()>>> cases = {
        {"empty path segment",
         [&] {
             // Splitting at the slashes gives "things", an empty segment and "x".
             return db->set(ref(QStringLiteral("things//x")), {{QStringLiteral("a"), 1}});
         }},
        {"slash inside an id",
         [&] {
             // Joined unchecked, this id would give things/a/b, a path with one segment more than
             // the document meant.
             return db->set(
                 Database::collection(QStringLiteral("things")).doc(QStringLiteral("a/b")), {});
         }},
        {"path of the wrong depth",
         [&] {
             // A single segment names a collection, not a document.
             return db->set(ref(QStringLiteral("things")), {{QStringLiteral("a"), 1}});
         }},
        {"array directly inside an array",
         [&] {
             return db->set(ref(), {{QStringLiteral("a"), Array{Array{1}}}});
         }},
        {"array inside an array inside a map",
         [&] {
             // The inner array is empty and sits below a map, so the check has to descend through
             // maps and cannot rely on finding an element.
             return db->set(ref(),
                            {{QStringLiteral("m"), Map{{QStringLiteral("a"), Array{1, Array{}}}}}});
         }},
        {"deleteField in a plain set",
         [&] {
             // The same marker is accepted in a set with merge, where there are earlier fields to
             // delete from.
             return db->set(ref(), {{QStringLiteral("keep"), FieldValue::deleteField()}});
         }},
        {"transform inside an array",
         [&] {
             return db->set(ref(), {{QStringLiteral("a"), Array{FieldValue::serverTimestamp()}}});
         }},
        {"empty field name",
         [&] {
             return db->set(ref(), {{QString(), 1}});
         }},
        {"reserved field name",
         [&] {
             return db->set(ref(), {{QStringLiteral("__x__"), 1}});
         }},
        {"bad reference value",
         [&] {
             // "users" has one segment, so it does not point to a document.
             return db->set(ref(),
                            {{QStringLiteral("r"), Value::reference(QStringLiteral("users"))}});
         }},
        {"geo point out of range",
         [&] {
             // Latitude ends at 90 degrees, so 91 is the first whole number outside.
             return db->set(ref(), {{QStringLiteral("g"), GeoPoint{91, 0}}});
         }},
        {"field path with an empty segment",
         [&] {
             // A string key is split at its dots, here into "a", an empty segment and "b".
             return db->update(ref(), Map{{QStringLiteral("a..b"), 1}});
         }},
        {"empty explicit segment",
         [&] {
             // An explicit segment list is not split at dots, so the empty segment has to be
             // caught in the list itself.
             return db->update(
                 ref(), FieldUpdates{{FieldPath(QStringList{QStringLiteral("a"), QString()}), 1}});
         }},
        {"overlapping update paths",
         [&] {
             // "a" is a prefix of "a.b": one update replaces the value that the other writes into,
             // and the result would depend on their order.
             return db->update(ref(), Map{{QStringLiteral("a"), 1}, {QStringLiteral("a.b"), 2}});
         }},
        {"update without fields", [&] { return db->update(ref(), Map{}); }},
        {"more than 500 writes",
         [&] {
             auto b = db->batch();
             // Counting from 0 up to 500 gives 501 writes, one over the limit.
             for (int i = 0; i < 501; ++i)
                 b.set(ref(QStringLiteral("things/n%1").arg(i)), {{QStringLiteral("i"), i}});
             return b.commit();
         }},
        // A lone half of a surrogate pair would be stored as "?" and collide.
        {"unpaired surrogate in an id",
         [&] {
             return db->set(Database::collection(QStringLiteral("things")).doc(kLoneHigh),
                            {{QStringLiteral("a"), 1}});
         }},
        {"unpaired surrogate in a field name",
         [&] {
             return db->set(ref(), {{QStringLiteral("k") + kLoneLow, 1}});
         }},
        {"unpaired surrogate in a nested map key",
         [&] {
             return db->set(ref(), {{QStringLiteral("m"), Map{{kLoneHigh, 1}}}});
         }},
        {"unpaired surrogate in an updated field path",
         [&] {
             return db->update(ref(), FieldUpdates{{FieldPath(QStringList{kLoneLow}), 1}});
         }},
        {"unpaired surrogate in a string value",
         [&] {
             return db->set(ref(), {{QStringLiteral("s"), QStringLiteral("a") + kLoneHigh}});
         }},
        {"unpaired surrogate in an array union",
         [&] {
             // The operand of a transform is stored too, so its strings need the same check as
             // plain values.
             return db->update(ref(),
                               Map{{QStringLiteral("a"), FieldValue::arrayUnion({kLoneLow})}});
         }},
        {"unpaired surrogate in a reference",
         [&] {
             return db->set(ref(), {{QStringLiteral("r"),
                                     Value::reference(QStringLiteral("users/") + kLoneLow)}});
         }},
        {"one bad write spoils the batch",
         [&] {
             // The first write is valid by itself. The second has an empty id after the slash, and
             // must keep things/fine from being stored.
             auto b = db->batch();
             b.set(ref(QStringLiteral("things/fine")), {{QStringLiteral("a"), 1}});
             b.set(ref(QStringLiteral("things/")), {{QStringLiteral("a"), 1}});
             return b.commit();
         }},
    };
    for (const auto &[name, call] : cases) {
        const core::Status st = run(call());
        // Stops the test here, since the lines below read the error, which a successful status
        // does not have.
        ASSERT_FALSE(st.ok()) << name;
        EXPECT_EQ(st.error().code, QStringLiteral("invalid-argument")) << name;
        EXPECT_FALSE(st.error().message.isEmpty()) << name;
    }
    // Only the seeded document counts. One more would mean that a refused call, or the valid part
    // of a refused batch, had been written.
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("things")))).value(), 1);
    EXPECT_EQ(getDoc(*db, kDoc).data(), (Map{{QStringLiteral("keep"), 1}}));
}

TEST_F(DbTest, SetUpdateRemove) {
    auto db = open();
    EXPECT_FALSE(getDoc(*db, kDoc).exists());
    put(*db, kDoc,
        {{QStringLiteral("a"), 1},
         {QStringLiteral("m"), Map{{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}}}});
    // Set overwrites the whole document.
    put(*db, kDoc, {{QStringLiteral("b"), 2}});
    // Both "a" and the whole map "m" are gone, not only the fields named in the second set.
    EXPECT_EQ(getDoc(*db, kDoc).data(), (Map{{QStringLiteral("b"), 2}}));

    // Update of a dotted path writes inside maps; an explicit segment with a dot is literal.
    ASSERT_TRUE(run(db->update(ref(), Map{{QStringLiteral("m.x"), 5}})).ok());
    ASSERT_TRUE(
        run(db->update(ref(), FieldUpdates{{FieldPath(QStringList{QStringLiteral("m.y")}), 6}}))
            .ok());
    // "m" was created by the dotted update and holds only x, as the earlier y went with the
    // overwrite. "m.y" is a field of the top level beside it.
    EXPECT_EQ(getDoc(*db, kDoc).data(), (Map{{QStringLiteral("b"), 2},
                                             {QStringLiteral("m"), Map{{QStringLiteral("x"), 5}}},
                                             {QStringLiteral("m.y"), 6}}));

    // Merge keeps other fields, merges nested maps and can delete.
    ASSERT_TRUE(run(db->set(ref(),
                            {{QStringLiteral("m"), Map{{QStringLiteral("z"), 7}}},
                             {QStringLiteral("b"), FieldValue::deleteField()}},
                            SetOptions{true}))
                    .ok());
    // m.x survives beside the new m.z, so the nested map was merged and not replaced, while "b"
    // was deleted by its marker.
    EXPECT_EQ(getDoc(*db, kDoc).data(),
              (Map{{QStringLiteral("m"), Map{{QStringLiteral("x"), 5}, {QStringLiteral("z"), 7}}},
                   {QStringLiteral("m.y"), 6}}));

    // An update needs an existing document. It neither creates one nor passes silently, unlike a
    // remove of a document that is gone.
    const core::Status missing =
        run(db->update(ref(QStringLiteral("things/none")), Map{{QStringLiteral("a"), 1}}));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, QStringLiteral("not-found"));
    EXPECT_FALSE(getDoc(*db, QStringLiteral("things/none")).exists());

    ASSERT_TRUE(run(db->remove(ref())).ok());
    EXPECT_FALSE(getDoc(*db, kDoc).exists());
    EXPECT_TRUE(run(db->remove(ref())).ok()); // already gone
    // This query would have matched the document while m.x was 5. Zero shows that removal also
    // reaches what queries see, not just reads by path.
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("things"))
                                .query()
                                .where(QStringLiteral("m.x"), Op::Equal, 5)))
                  .value(),
              0);

    auto added =
        run(db->add(Database::collection(QStringLiteral("things")), {{QStringLiteral("n"), 1}}));
    ASSERT_TRUE(added.ok());
    // An id made by add has 20 characters.
    EXPECT_EQ(added->id().size(), 20);
    EXPECT_TRUE(getDoc(*db, added->path()).exists());
}

TEST_F(DbTest, Transforms) {
    // Sets the time to 10:30:15.250 UTC, so the server timestamp can be compared exactly: 250 ms
    // become 250,000,000 ns.
    core::ScopedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 30, 15, 250), Qt::UTC));
    auto db = open();
    const QString n = QStringLiteral("n");
    struct Row {
        const char *name;
        Value before; // null Value with absent=true means missing
        bool absent;
        Value transform;
        Value after;
    };
    // Numbers match by value across integer and double: a union of [1, 2] with 2.0, 3, 3 adds one
    // 3, and removing 1 also takes 1.0. An increment treats a string like a missing field and
    // starts from zero, and stops at the largest integer instead of wrapping. A removal on
    // something that is not an array leaves an empty array.
    const Row rows[] = {
        {"increment an integer", 5, false, FieldValue::increment(2), 7},
        {"increment by a double", 5, false, FieldValue::increment(0.5), 5.5},
        {"increment a double by an integer", 1.5, false, FieldValue::increment(1), 2.5},
        {"increment a missing field", Value(), true, FieldValue::increment(3), 3},
        {"increment a string", QStringLiteral("x"), false, FieldValue::increment(3), 3},
        {"increment saturates", Value(std::numeric_limits<qint64>::max()), false,
         FieldValue::increment(1), Value(std::numeric_limits<qint64>::max())},
        {"array union adds what is missing", Array{1, 2}, false,
         FieldValue::arrayUnion({2.0, 3, 3}), Array{1, 2, 3}},
        {"array union on a missing field", Value(), true, FieldValue::arrayUnion({1}), Array{1}},
        {"array remove removes every equal element", Array{1, 2, 1.0, 3}, false,
         FieldValue::arrayRemove({1}), Array{2, 3}},
        {"array remove on a scalar", 4, false, FieldValue::arrayRemove({4}), Array{}},
        {"server timestamp", 1, false, FieldValue::serverTimestamp(),
         Timestamp{clock.now().toSecsSinceEpoch(), 250'000'000}},
    };
    for (const Row &r : rows) {
        // A second field travels along in each row to show that the update touches only its own
        // path.
        Map start{{QStringLiteral("other"), true}};
        // A missing field is left out of the document altogether, which is not the same as storing
        // a null.
        if (!r.absent)
            start.insert(n, r.before);
        // Being a full overwrite, this clears what the previous row left behind.
        put(*db, kDoc, start);
        const auto st = run(db->update(ref(), Map{{n, r.transform}}));
        ASSERT_TRUE(st.ok()) << r.name << ": " << qPrintable(st.error().message);
        const DocumentSnapshot s = getDoc(*db, kDoc);
        EXPECT_EQ(s.get(n), r.after)
            << r.name << ": " << qPrintable(s.get(n).value_or(Value()).debugString());
        EXPECT_EQ(s.get(QStringLiteral("other")), Value(true)) << r.name;
    }
    // In a set, transforms see no previous value; inside maps they apply at their path.
    put(*db, kDoc, {{n, 10}});
    ASSERT_TRUE(run(db->set(ref(), {{n, FieldValue::increment(1)},
                                    {QStringLiteral("m"),
                                     Map{{QStringLiteral("t"), FieldValue::serverTimestamp()}}}}))
                    .ok());
    const DocumentSnapshot s = getDoc(*db, kDoc);
    // The stored 10 is ignored: a plain set starts from nothing, so the increment gives 0 + 1.
    EXPECT_EQ(s.get(n), Value(1));
    EXPECT_EQ(s.get(QStringLiteral("m.t"))->kind(), Value::Kind::Timestamp);
    // Delete field through update, also nested.
    put(*db, kDoc,
        {{n, 1}, {QStringLiteral("m"), Map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}}});
    ASSERT_TRUE(run(db->update(ref(), Map{{n, FieldValue::deleteField()},
                                          {QStringLiteral("m.a"), FieldValue::deleteField()}}))
                    .ok());
    // The deleted fields are absent, not null, and the map keeps its other key.
    EXPECT_EQ(getDoc(*db, kDoc).data(),
              (Map{{QStringLiteral("m"), Map{{QStringLiteral("b"), 2}}}}));
}

// Matching elements one against another took minutes at this size.
TEST_F(DbTest, ArrayUnionAndRemoveOnLargeArraysTakeLinearTime) {
    auto db = open();
    Array existing;
    // Integers from 0 to 99,999.
    for (int i = 0; i < 100'000; ++i)
        existing.append(i);
    put(*db, kDoc, {{QStringLiteral("a"), existing}});
    Array added;
    for (int i = 90'000; i < 110'000; ++i)
        added.append(double(i)); // the first 10,000 are already there as integers
    // Started after seeding, so only the two updates are timed.
    QElapsedTimer timer;
    timer.start();
    // Of the 20,000 doubles, 10,000 equal integers already stored, so the array grows from 100,000
    // to 110,000 elements.
    ASSERT_TRUE(
        run(db->update(ref(), Map{{QStringLiteral("a"), FieldValue::arrayUnion(added)}})).ok());
    // Takes out the 100,000 integers again and leaves the 10,000 values that the union added.
    ASSERT_TRUE(
        run(db->update(ref(), Map{{QStringLiteral("a"), FieldValue::arrayRemove(existing)}})).ok());
    // The limit is wide on purpose for slow machines, yet far below the minutes that pairwise
    // matching needs.
    EXPECT_LT(timer.elapsed(), 10'000);
    const Array left = getDoc(*db, kDoc).get(QStringLiteral("a"))->toArray();
    ASSERT_EQ(left.size(), 10'000);
    // What remains came from the union, so it runs from 100,000 to 109,999 as doubles and in the
    // order added.
    EXPECT_EQ(left.first(), Value(100'000.0));
    EXPECT_EQ(left.last(), Value(109'999.0));
}

TEST_F(DbTest, ABatchIsAllOrNothing) {
    auto db = open();
    put(*db, QStringLiteral("things/keep"), {{QStringLiteral("v"), 0}});
    // Builds the same four writes afresh for each attempt. things/keep is updated and later
    // removed, so a rollback has to bring back a changed document as well as a deleted one.
    auto makeBatch = [&] {
        auto b = db->batch();
        b.set(ref(QStringLiteral("things/a")), {{QStringLiteral("v"), 1}});
        b.update(ref(QStringLiteral("things/keep")), Map{{QStringLiteral("v"), 2}});
        b.set(ref(QStringLiteral("things/b")), {{QStringLiteral("v"), 3}});
        b.remove(ref(QStringLiteral("things/keep")));
        return b;
    };
    // The position counts from 1 and moves through all four writes. At 4, three writes have gone
    // before and must be undone.
    for (int failing = 1; failing <= 4; ++failing) {
        db->faults().failBatchWrite = failing;
        db->faults().writeErrorCode = QStringLiteral("permission-denied");
        const core::Status st = run(makeBatch().commit());
        ASSERT_FALSE(st.ok()) << failing;
        EXPECT_EQ(st.error().code, QStringLiteral("permission-denied"));
        EXPECT_FALSE(getDoc(*db, QStringLiteral("things/a")).exists()) << failing;
        EXPECT_FALSE(getDoc(*db, QStringLiteral("things/b")).exists()) << failing;
        // Back at the seeded 0, not the 2 that the second write of the batch sets.
        EXPECT_EQ(getDoc(*db, QStringLiteral("things/keep")).get(QStringLiteral("v")), Value(0))
            << failing;
        // things/a would match here. Queries must show the rollback just as reads by path do.
        EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("things"))
                                    .query()
                                    .where(QStringLiteral("v"), Op::Equal, 1)))
                      .value(),
                  0);
    }
    // A later update of a missing document also undoes the earlier writes.
    db->faults().failBatchWrite = 0;
    // With the injected failure off, the batch fails by itself at its second write, and the code
    // is now not-found.
    auto b = db->batch();
    b.set(ref(QStringLiteral("things/a")), {{QStringLiteral("v"), 1}});
    b.update(ref(QStringLiteral("things/none")), Map{{QStringLiteral("v"), 1}});
    EXPECT_EQ(run(b.commit()).errorCode(), QStringLiteral("not-found"));
    EXPECT_FALSE(getDoc(*db, QStringLiteral("things/a")).exists());

    // The same four writes go through once nothing fails, which shows that the earlier failures
    // came from the injection alone.
    ASSERT_TRUE(run(makeBatch().commit()).ok());
    EXPECT_TRUE(getDoc(*db, QStringLiteral("things/a")).exists());
    EXPECT_FALSE(getDoc(*db, QStringLiteral("things/keep")).exists());
    // Writes later in the batch see the earlier ones.
    auto c = db->batch();
    c.set(ref(QStringLiteral("things/c")), {{QStringLiteral("v"), 1}});
    // Without sight of the set before it, this update would end in not-found. With it, the
    // increment turns 1 into 2.
    c.update(ref(QStringLiteral("things/c")), Map{{QStringLiteral("v"), FieldValue::increment(1)}});
    ASSERT_TRUE(run(c.commit()).ok());
    EXPECT_EQ(getDoc(*db, QStringLiteral("things/c")).get(QStringLiteral("v")), Value(2));
}

TEST_F(DbTest, ALockedFileIsUnavailableAndLosesNothing) {
    auto db = open();
    put(*db, QStringLiteral("things/a"), {{QStringLiteral("v"), 1}});
    // A raw connection beside the database plays the other process.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything, and holds it until
    // the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const core::Status st =
        run(db->set(ref(QStringLiteral("things/b")), {{QStringLiteral("v"), 2}}));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().code, QStringLiteral("unavailable"));
    // Reads go on while another process writes.
    EXPECT_TRUE(getDoc(*db, QStringLiteral("things/a")).exists());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same open database can write again as soon as the lock is gone, without being reopened.
    ASSERT_TRUE(run(db->set(ref(QStringLiteral("things/b")), {{QStringLiteral("v"), 2}})).ok());
    // The seeded document and the repeated write make two.
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("things")))).value(), 2);
}

// Opening waits for another process's write that outlasts the busy timeout.
TEST_F(DbTest, OpeningWaitsForALongWriteOfAnotherProcess) {
    // Creates the file and closes it again, so the other thread finds a database already there.
    open().reset();
    // Signals that the thread has sent its BEGIN IMMEDIATE. Without it the opening below could run
    // before the lock is taken.
    std::promise<void> locked;
    // The path is copied into the thread, while the promise is used by reference and has to
    // outlive it, which the join ensures.
    std::thread other([&, file = path().toUtf8()] {
        sqlite3 *raw = nullptr;
        sqlite3_open(file.constData(), &raw);
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    });
    locked.get_future().wait();
    auto r = openEmbeddedDatabase(path());
    // Joins before any assertion: a failing ASSERT returns from the test, and destroying a thread
    // not yet joined would end the whole program.
    other.join();
    ASSERT_TRUE(r.ok()) << qPrintable(r.error().message);
    put(*r.value(), QStringLiteral("things/a"), {{QStringLiteral("v"), 1}});
}

// Opening a file already in shape only reads it: another process's long
// write does not hold it up.
TEST_F(DbTest, OpeningAFileInShapeTakesNoWriteLock) {
    {
        // Closed at the end of the block, so the opening timed below starts from a finished file
        // with no other user.
        auto first = open();
        put(*first, QStringLiteral("things/a"), {{QStringLiteral("v"), 1}});
    }
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer timer;
    timer.start();
    auto r = openEmbeddedDatabase(path());
    const qint64 took = timer.elapsed();
    ASSERT_TRUE(r.ok()) << qPrintable(r.error().message);
    // The lock is released only further down, so an opening that needed it could not have
    // succeeded at all. The time limit also rules out a long wait before going on.
    EXPECT_LT(took, 1000);
    EXPECT_TRUE(getDoc(*r.value(), QStringLiteral("things/a")).exists());
    // A write meanwhile is refused plainly.
    const auto refused =
        run(r.value()->set(Database::doc(QStringLiteral("things/b")), {{QStringLiteral("v"), 2}}));
    EXPECT_EQ(refused.errorCode(), QStringLiteral("unavailable"));
    if (!refused.ok()) {
        // The Italian text says that the database is busy.
        EXPECT_TRUE(refused.error().message.contains(QStringLiteral("database occupato")))
            << qPrintable(refused.error().message);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// A damaged or emptied file is refused, never read as partly there or new.
TEST_F(DbTest, ADamagedFileIsRefusedWithItsPath) {
    // A file of zero bytes. SQLite itself accepts such a file as a new, empty database, so the
    // refusal has to come from the code that opens it.
    const QString empty = path(QStringLiteral("vuoto.sqlite"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto none = openEmbeddedDatabase(empty);
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().message.startsWith(QStringLiteral("Database danneggiato: ") + empty))
        << qPrintable(none.error().message);

    {
        auto db = open();
        // Writes go in batches of 500, the most one commit accepts. 3000 documents make six full
        // batches, so nothing is left over after the loop.
        WriteBatch batch = db->batch();
        for (int i = 0; i < 3000; ++i) {
            batch.set(
                Database::doc(QStringLiteral("things/t%1").arg(i)),
                {{QStringLiteral("v"), i}, {QStringLiteral("s"), QString(40, QLatin1Char('x'))}});
            if (batch.writes().size() == 500) {
                ASSERT_TRUE(run(batch.commit()).ok());
                batch = db->batch();
            }
        }
    }
    // Pages in the middle of the file overwritten.
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Counts in steps of 4096 bytes, the page size assumed here for both seeking and
        // overwriting.
        const qint64 pages = f.size() / 4096;
        // Makes sure that the middle lies well away from the first page, which holds the file
        // header.
        ASSERT_GT(pages, 20);
        // Overwrites three pages in a row and leaves the header whole, so the file still looks
        // like a database from its start.
        for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
            f.seek(page * 4096);
            f.write(QByteArray(4096, char(0x5A)));
        }
    }
    // Holds the message from whichever step notices the damage, as both ways must report it alike.
    QString seen;
    auto damaged = openEmbeddedDatabase(path());
    if (!damaged.ok()) {
        seen = damaged.error().message;
    } else {
        // Opening may succeed if it does not touch the damaged pages. Then the count must fail
        // instead of returning a number that is too small.
        const auto counted =
            run(damaged.value()->count(Database::collection(QStringLiteral("things"))));
        ASSERT_FALSE(counted.ok()) << "counted " << counted.value();
        seen = counted.error().message;
        // A write must be refused as well, even though it concerns a document that was never in
        // the file.
        const auto written = run(damaged.value()->set(Database::doc(QStringLiteral("things/new")),
                                                      {{QStringLiteral("v"), 1}}));
        EXPECT_FALSE(written.ok());
    }
    EXPECT_TRUE(seen.startsWith(QStringLiteral("Database danneggiato: ") + path()))
        << qPrintable(seen);
}

// Counts the syncs of write-ahead log files: the default file system of
// SQLite with the sync of each opened file counted on the way.
struct SyncCounter {
    // The members are static because SQLite calls plain C function pointers, and lambdas without
    // captures can reach nothing else. The count is not reset between instances, so a test
    // compares it with an earlier reading.
    static inline int walSyncs = 0;
    static inline sqlite3_vfs *root = nullptr;
    // Files share their constant method tables, so each table is copied once and the copy changed.
    // Entries of a map keep their address, which lets open files point into it.
    static inline std::map<const sqlite3_io_methods *, sqlite3_io_methods> patched;
    // Gives for each opened file its original method table and whether it is a write-ahead log.
    static inline std::map<sqlite3_file *, std::pair<const sqlite3_io_methods *, bool>> files;
    sqlite3_vfs vfs{};

    SyncCounter() {
        // Has to be looked up before this VFS is registered as the default, or it would find
        // itself and call itself without end.
        root = sqlite3_vfs_find(nullptr);
        // Copying the whole structure keeps the file size and all other functions of the default
        // VFS. Only the name and the open function change.
        vfs = *root;
        vfs.zName = "sync-counter";
        vfs.xOpen = [](sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *out) {
            const int rc = root->xOpen(root, name, f, flags, out);
            // After a failed open there may be no method table to replace, so the result is handed
            // on untouched.
            if (rc != SQLITE_OK || !f->pMethods)
                return rc;
            const sqlite3_io_methods *original = f->pMethods;
            auto [it, added] = patched.try_emplace(original, *original);
            // The copy needs its sync replaced only the first time its table is seen.
            if (added)
                it->second.xSync = [](sqlite3_file *file, int syncFlags) {
                    const auto &[methods, wal] = files.at(file);
                    walSyncs += wal ? 1 : 0;
                    // Calls the original function, so the data still really reaches the disk.
                    return methods->xSync(file, syncFlags);
                };
            // Recorded before the table is swapped, since the new sync function looks the file up
            // and at throws for an unknown one. A reused file address simply gets its new entry.
            files[f] = {original, (flags & SQLITE_OPEN_WAL) != 0};
            f->pMethods = &it->second;
            return rc;
        };
        // The 1 makes it the default, so databases opened without naming a VFS pass through it.
        sqlite3_vfs_register(&vfs, 1);
    }
    ~SyncCounter() { sqlite3_vfs_unregister(&vfs); }
};

// An acknowledged commit is on disk, not only in the log's cache.
TEST_F(DbTest, EveryCommitSyncsTheLog) {
    // Declared before the database so that it is destroyed after it: files still open use the
    // tables and the VFS held here.
    SyncCounter counter;
    auto db = open();
    put(*db, QStringLiteral("things/a"), {{QStringLiteral("v"), 1}});
    // Read after a first write, so syncs that belong to starting a new log are not taken for those
    // of the commit.
    const int before = SyncCounter::walSyncs;
    put(*db, QStringLiteral("things/b"), {{QStringLiteral("v"), 2}});
    // Asks for at least one more sync, not exactly one, as a commit may need several.
    EXPECT_GT(SyncCounter::walSyncs, before);
}

TEST_F(DbTest, AFullDiskIsUnavailableAndLosesNothing) {
    auto db = open();
    put(*db, QStringLiteral("things/a"), {{QStringLiteral("v"), 1}});
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA page_count", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // The present size of the database in pages, read through a separate connection that is closed
    // before the test goes on.
    const int pages = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(raw);

    // Capping the database at its present size leaves it no room to grow, which acts like a full
    // disk.
    db->faults().maxPageCount = pages;
    auto big = db->batch();
    // 200 texts of 2000 characters come to about 400,000 bytes, far more than free space in the
    // existing pages could take.
    for (int i = 0; i < 200; ++i)
        big.set(ref(QStringLiteral("things/n%1").arg(i)),
                {{QStringLiteral("text"), QString(2000, QLatin1Char('x'))}});
    const core::Status st = run(big.commit());
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().code, QStringLiteral("unavailable"));
    // Writes that still fitted before the limit was reached are undone too, and only the seeded
    // document is left.
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("things")))).value(), 1);

    db->faults().maxPageCount = 0;
    // Zero lifts the cap. The same batch object is committed again, so a failed commit must leave
    // its writes in place.
    ASSERT_TRUE(run(big.commit()).ok());
    // Closes the database before opening it again, so that the counts below come from the file:
    // 200 documents from the batch and the seeded one.
    db.reset();
    db = open();
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("things")))).value(), 201);
    EXPECT_EQ(getDoc(*db, QStringLiteral("things/a")).get(QStringLiteral("v")), Value(1));
}

} // namespace
} // namespace orv::db::test
