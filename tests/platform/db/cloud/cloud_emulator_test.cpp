// The cloud backend against the cloud database's own emulator.
#include "cloud_emulator_fixture.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>

namespace orv::db::test {
namespace {

TEST_F(CloudEmulatorTest, EveryKindOfValueComesBackAsWritten) {
    // The values sit at the edges of their kinds. The largest qint64 has no exact double, so it
    // would change if integers passed through one; the timestamp is a whole number of
    // microseconds, so nothing is cut; the bytes are given with their length because they start
    // with a zero; and "weird key.with dot" is one key, not a path into a map.
    const Map data{
        {"null", Value()},
        {"yes", true},
        {"big", std::numeric_limits<qint64>::max()},
        {"negative", qint64(-42)},
        {"half", 0.5},
        {"nan", std::nan("")},
        {"when", Timestamp{1'700'000'000, 123'456'000}},
        {"text", QStringLiteral("caffè ☕ 𝄞")},
        {"raw", Value::bytes(QByteArray("\x00\xff\x01", 3))},
        {"ref", Value::reference(QStringLiteral("users/anna/notes/n1"))},
        {"where", GeoPoint{45.46, 9.19}},
        {"list", Array{1, QStringLiteral("due"), Value(), Map{{"x", 1.5}}}},
        {"nested", Map{{"a", Map{{"b", Array{}}}}, {"weird key.with dot", 1}}},
    };
    put(QStringLiteral("kinds/one"), data);
    const DocumentSnapshot snapshot = read(QStringLiteral("kinds/one"));
    ASSERT_TRUE(snapshot.exists());
    // The loop below visits only the keys that were written, so this comparison is what catches a
    // field too many.
    EXPECT_EQ(snapshot.data().keys(), data.keys());
    // The NaN entry passes through this check too, so Value's equality has to hold NaN equal to
    // itself, unlike a plain double.
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        EXPECT_EQ(snapshot.data().value(it.key()), it.value())
            << it.key().toStdString() << ": "
            << snapshot.data().value(it.key()).debugString().toStdString();

    // The database keeps timestamps to the microsecond.
    put(QStringLiteral("kinds/fine"), {{"when", Timestamp{100, 123'456'789}}});
    // The nanoseconds are cut, not rounded: 123,456,789 becomes 123,456,000, where rounding would
    // give 123,457,000.
    EXPECT_EQ(fields(QStringLiteral("kinds/fine")).value("when"),
              Value(Timestamp{100, 123'456'000}));

    // A missing document is not an error: the read succeeds, and the snapshot still knows its id
    // from the path.
    const DocumentSnapshot missing = read(QStringLiteral("kinds/none"));
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.id(), QStringLiteral("none"));
}

TEST_F(CloudEmulatorTest, SetMergeUpdateAndRemove) {
    const QString path = QStringLiteral("people/anna");
    put(path, {{"name", "Anna"}, {"address", Map{{"city", "Roma"}, {"zip", "00100"}}}, {"n", 1}});

    // With merge on, nested maps are merged as well: address gets a new city but keeps its zip,
    // and name stays although the data does not mention it.
    ASSERT_TRUE(run(db->set(Database::doc(path), {{"address", Map{{"city", "Milano"}}}, {"n", 2}},
                            SetOptions{true}))
                    .ok());
    EXPECT_EQ(
        fields(path),
        (Map{{"name", "Anna"}, {"address", Map{{"city", "Milano"}, {"zip", "00100"}}}, {"n", 2}}));

    // In an update a dotted key is a path, so "address.zip" changes that one entry and leaves city
    // alone. A plain "address" key would replace the whole map.
    ASSERT_TRUE(run(db->update(Database::doc(path),
                               Map{{"address.zip", "20100"}, {"name", FieldValue::deleteField()}}))
                    .ok());
    EXPECT_EQ(fields(path),
              (Map{{"address", Map{{"city", "Milano"}, {"zip", "20100"}}}, {"n", 2}}));

    // Without merge a set replaces the document, so name-less leftovers such as address and n must
    // be gone.
    ASSERT_TRUE(run(db->set(Database::doc(path), {{"only", true}})).ok());
    EXPECT_EQ(fields(path), (Map{{"only", true}}));

    // An update needs an existing document. It fails with not-found and must not create one,
    // unlike a set.
    const auto missing =
        run(db->update(Database::doc(QStringLiteral("people/none")), Map{{"a", 1}}));
    EXPECT_EQ(missing.errorCode(), QStringLiteral("not-found"));
    EXPECT_FALSE(read(QStringLiteral("people/none")).exists());

    ASSERT_TRUE(run(db->remove(Database::doc(path))).ok());
    EXPECT_FALSE(read(path).exists());
    EXPECT_TRUE(run(db->remove(Database::doc(path))).ok()) << "deleting a missing document";

    const auto added =
        run(db->add(Database::collection(QStringLiteral("people")), {{"name", "Bruno"}}));
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(added->id().size(), 20);
    // The returned reference carries the generated id, so its path leads straight to the new
    // document.
    EXPECT_EQ(fields(added->path()), (Map{{"name", "Bruno"}}));
}

TEST_F(CloudEmulatorTest, TransformsApplyOnTheServer) {
    const QString path = QStringLiteral("counters/c");
    // Each start value suits one transform: 5 + 2 stays an integer 7, 1.5 + 1 gives 2.5, the
    // absent "fresh" counts from 0 to 3, and the union of a, b with b, c adds only c.
    put(path, {{"i", 5}, {"d", 1.5}, {"tags", Array{"a", "b"}}, {"keep", 1}});
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(
        run(db->update(Database::doc(path), Map{{"i", FieldValue::increment(2)},
                                                {"d", FieldValue::increment(1)},
                                                {"fresh", FieldValue::increment(3)},
                                                {"tags", FieldValue::arrayUnion({"b", "c"})},
                                                {"at", FieldValue::serverTimestamp()},
                                                {"keep", FieldValue::deleteField()}}))
            .ok());
    Map after = fields(path);
    EXPECT_EQ(after.value("i"), Value(7));
    EXPECT_EQ(after.value("d"), Value(2.5));
    EXPECT_EQ(after.value("fresh"), Value(3));
    EXPECT_EQ(after.value("tags"), Value(Array{"a", "b", "c"}));
    EXPECT_FALSE(after.contains("keep"));
    ASSERT_EQ(after.value("at").kind(), Value::Kind::Timestamp);
    // The margin of a minute either way only shows that the time is a current one, not a fixed or
    // zero value. The kind is asserted first so that toTimestamp() is used on a timestamp.
    EXPECT_NEAR(double(after.value("at").toTimestamp().toMSecsSinceEpoch()), double(before),
                60'000);

    // An update of transforms alone leaves the other fields as they are.
    ASSERT_TRUE(run(db->update(Database::doc(path), Map{{"i", FieldValue::increment(1)}})).ok());
    // The expected map is the previous read with i alone changed from 7 to 8. Comparing it whole
    // also shows that the earlier server time in "at" was not set anew.
    EXPECT_EQ(fields(path), [&] {
        Map expected = after;
        expected.insert("i", 8);
        return expected;
    }());
    after = fields(path);
    EXPECT_EQ(after.value("i"), Value(8));

    // Transforms nested in the data of a set, with and without merge.
    ASSERT_TRUE(run(db->set(Database::doc(path),
                            {{"tags", FieldValue::arrayRemove({"a", "c"})},
                             {"meta", Map{{"seen", FieldValue::increment(1)}}}},
                            SetOptions{true}))
                    .ok());
    // Removing a and c from a, b, c leaves b, and the nested counter starts from nothing and
    // reaches 1. The merge keeps i at 8.
    after = fields(path);
    EXPECT_EQ(after.value("tags"), Value(Array{"b"}));
    EXPECT_EQ(after.value("meta"), Value(Map{{"seen", 1}}));
    EXPECT_EQ(after.value("i"), Value(8));

    ASSERT_TRUE(
        run(db->set(Database::doc(path), {{"meta", Map{{"at", FieldValue::serverTimestamp()}}}}))
            .ok());
    after = fields(path);
    // The last set held nothing but a transform, yet without merge it still replaces the document,
    // so tags, i and the others are gone.
    ASSERT_EQ(after.keys(), QStringList{"meta"});
    EXPECT_EQ(after.value("meta").toMap().value("at").kind(), Value::Kind::Timestamp);
}

TEST_F(CloudEmulatorTest, ABatchIsAllOrNothing) {
    put(QStringLiteral("b/kept"), {{"v", 1}});
    WriteBatch failing = db->batch();
    failing.set(Database::doc(QStringLiteral("b/new")), {{"v", 1}});
    failing.remove(Database::doc(QStringLiteral("b/kept")));
    // The failing write comes last, after a set and a remove that would succeed alone. Neither of
    // those may leave a trace once the commit is refused.
    failing.update(Database::doc(QStringLiteral("b/missing")), Map{{"v", 2}});
    EXPECT_EQ(run(failing.commit()).errorCode(), QStringLiteral("not-found"));
    EXPECT_FALSE(read(QStringLiteral("b/new")).exists());
    EXPECT_TRUE(read(QStringLiteral("b/kept")).exists());

    WriteBatch full = db->batch();
    for (int i = 0; i < 500; ++i)
        full.set(Database::doc(QStringLiteral("b/d%1").arg(i, 3, 10, QLatin1Char('0'))),
                 {{"i", i}});
    const auto status = run(full.commit());
    ASSERT_TRUE(status.ok()) << status.error().message.toStdString();
    // The 500 new documents plus b/kept make 501, so the count also confirms that the refused
    // batch added nothing.
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("b")))).value(), 501);
}

// One row of the query table: build adds its clauses to a base query passed by value, so the rows
// cannot affect one another, and name labels a failure.
struct QueryCase {
    const char *name;
    std::function<Query(Query)> build;
    QStringList expected; // ids in order
};

TEST_F(CloudEmulatorTest, QueriesSelectAndOrderAsTheDatabaseDoes) {
    // One document per kind under "v"; "q" lacks it.
    const QList<std::pair<const char *, Map>> seed = {
        {"a", {{"v", Value()}, {"tags", Array{"x", "y"}}, {"rank", 3}}},
        {"b", {{"v", false}, {"tags", Array{"y"}}, {"rank", 1}}},
        {"c", {{"v", true}, {"tags", Array{1}}, {"rank", 2}}},
        {"d", {{"v", 1}, {"tags", "x"}, {"rank", 2}}},
        {"e", {{"v", 1.0}, {"rank", 1}}},
        {"f", {{"v", 2.5}}},
        {"g", {{"v", std::nan("")}}},
        {"h", {{"v", -7}}},
        {"i", {{"v", Timestamp{100, 5000}}}},
        {"j", {{"v", "1"}}},
        {"k", {{"v", "abc"}}},
        {"l", {{"v", Value::bytes(QByteArray("\x01", 1))}}},
        {"m", {{"v", Value::reference(QStringLiteral("items/a"))}}},
        {"n", {{"v", GeoPoint{1, 2}}}},
        {"o", {{"v", Array{1, "x"}}}},
        {"p", {{"v", Map{{"x", 1}}}}},
        {"q", {{"w", 1}}},
    };
    WriteBatch batch = db->batch();
    for (const auto &[id, data] : seed)
        batch.set(Database::doc(QStringLiteral("items/") + QLatin1String(id)), data);
    // This document in a subcollection also has v = 1. A query on items that reached below its own
    // level would return s1 and fail the expected lists.
    batch.set(Database::doc(QStringLiteral("items/a/sub/s1")), {{"v", 1}});
    ASSERT_TRUE(run(batch.commit()).ok());

    const FieldPath v(QStringLiteral("v"));
    // Only a to e have a rank: 3, 1, 2, 2, 1. Ordering by it drops the rest and gives b e c d a,
    // equal ranks by id; descending reverses the ties too and gives a d c e b.
    const FieldPath rank(QStringLiteral("rank"));
    // Turns "de" into the ids d and e, one per character, which works because the ids in items are
    // single letters.
    const auto split = [](const char *ids) {
        QStringList out;
        for (const char *c = ids; *c; ++c)
            out << QString(QLatin1Char(*c));
        return out;
    };
    // A range or inequality on v orders its result by v, across kinds where several match. For "!=
    // null" that gives false, true, NaN, -7, 1, 1.0, 2.5, then timestamp, strings, bytes,
    // reference, point, array and map. The integer 1 and the double 1.0 are equal, so d comes
    // before e by id alone.
    const std::vector<QueryCase> cases = {
        {"whole collection in id order", [](Query q) { return q; }, split("abcdefghijklmnopq")},
        {"== integer also matches the equal double",
         [&](Query q) { return q.where(v, Op::Equal, 1); }, split("de")},
        {"== null", [&](Query q) { return q.where(v, Op::Equal, Value()); }, split("a")},
        {"== NaN", [&](Query q) { return q.where(v, Op::Equal, std::nan("")); }, split("g")},
        {"!= null orders by the field, NaN first among numbers",
         [&](Query q) { return q.where(v, Op::NotEqual, Value()); }, split("bcghdefijklmnop")},
        {"< stays within numbers", [&](Query q) { return q.where(v, Op::Less, 2); }, split("hde")},
        {"<= also takes the equal double",
         [&](Query q) { return q.where(v, Op::LessOrEqual, 1.0); }, split("hde")},
        {">= on strings", [&](Query q) { return q.where(v, Op::GreaterOrEqual, "1"); },
         split("jk")},
        {"> timestamp",
         [&](Query q) {
             // The stored time is 5,000 nanoseconds past this bound. Strings, arrays and other
             // later kinds do not match, since a range stays within the kind of its operand.
             return q.where(v, Op::Greater, Timestamp{100, 0});
         },
         split("i")},
        {"in",
         [&](Query q) {
             // The result does not follow the order of this list, which would give c k f.
             return q.where(v, Op::In, Array{true, "abc", 2.5});
         },
         split("cfk")},
        {"not-in leaves out missing and null",
         [&](Query q) {
             // The 1 here shuts out both d and e, as integer and double compare equal; a holds
             // null and q has no v, so they drop out as well.
             return q.where(v, Op::NotIn, Array{false, true, 1});
         },
         split("ghfijklmnop")},
        {"array-contains", [&](Query q) { return q.where("tags", Op::ArrayContains, "x"); },
         split("a")},
        {"array-contains-any",
         [&](Query q) {
             // Document a matches through y, b through y and c through 1. In d the tags are a
             // plain string, which never counts as an array.
             return q.where("tags", Op::ArrayContainsAny, Array{"y", 1});
         },
         split("abc")},
        {"order by desc with id ties reversed",
         [&](Query q) { return q.orderBy(rank, Direction::Descending); }, split("adceb")},
        {"two orderings", [&](Query q) { return q.orderBy(rank).orderBy("v"); }, split("becda")},
        {"limit", [&](Query q) { return q.orderBy(rank).limit(2); }, split("be")},
        {"start after values", [&](Query q) { return q.orderBy(rank).startAfter(QList<Value>{1}); },
         split("cda")},
        {"start at values", [&](Query q) { return q.orderBy(rank).startAt(QList<Value>{2}); },
         split("cda")},
        {"map field path", [&](Query q) { return q.where("v.x", Op::Equal, 1); }, split("p")},
    };
    const Query items = Database::collection(QStringLiteral("items")).query();
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(c.build(items)), c.expected);
    }

    // A document cursor continues after that document among equal values.
    const DocumentSnapshot c = read(QStringLiteral("items/c"));
    // The cursor holds c's place and not just its rank: d, also of rank 2, still follows. A cursor
    // on the value 2 alone would skip it and leave only a.
    EXPECT_EQ(ids(items.orderBy(rank).startAfter(c)), split("da"));
    EXPECT_EQ(ids(items.orderBy(rank, Direction::Descending).startAt(c)), split("ceb"));
    EXPECT_EQ(ids(Database::collection(QStringLiteral("items/a/sub"))),
              QStringList{QStringLiteral("s1")});

    // The ranks of at least 2 belong to a, c and d. Below, five documents have a rank, so a count
    // that ignored the limit would give 5 instead of 4.
    const auto counted = run(db->count(items.where(rank, Op::GreaterOrEqual, 2)));
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(counted.value(), 3);
    EXPECT_EQ(run(db->count(items.orderBy(rank).limit(4))).value(), 4);
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("empty")))).value(), 0);
}

TEST_F(CloudEmulatorTest, RulesRefusalsReachTheCaller) {
    // An empty token makes open() send none, so the rules see a caller who is not signed in, while
    // db remains the owner.
    const auto guest = open(QString());
    const auto denied = run(guest->get(Database::doc(QStringLiteral("secret/s"))));
    EXPECT_EQ(denied.errorCode(), QStringLiteral("permission-denied"));
    const auto write = run(guest->set(Database::doc(QStringLiteral("secret/s")), {{"a", 1}}));
    EXPECT_EQ(write.errorCode(), QStringLiteral("permission-denied"));
    const auto query = run(guest->get(Database::collection(QStringLiteral("secret")).query()));
    EXPECT_EQ(query.errorCode(), QStringLiteral("permission-denied"));
    // The owner passes the rules, so a missing document here means that the refused write stored
    // nothing, and not that the read was refused.
    EXPECT_FALSE(read(QStringLiteral("secret/s")).exists());

    EXPECT_TRUE(run(guest->set(Database::doc(QStringLiteral("open/o")), {{"a", 1}})).ok());
    EXPECT_EQ(fields(QStringLiteral("open/o")), (Map{{"a", 1}}));
}

TEST_F(CloudEmulatorTest, TheServiceRefusesWhatItCannotStore) {
    // Over the 1 MiB limit of one document.
    const QString big(1'100'000, QLatin1Char('x'));
    // The text alone has 1,100,000 bytes against a limit of 1,048,576.
    const auto status = run(db->set(Database::doc(QStringLiteral("big/one")), {{"text", big}}));
    EXPECT_EQ(status.errorCode(), QStringLiteral("invalid-argument"));
    EXPECT_FALSE(read(QStringLiteral("big/one")).exists());
}

// A service that stops answering: the write ends at its deadline with its
// outcome unknown ("deadline-exceeded", not "unavailable": it was sent), and
// afterwards the batch is there whole or not at all.
TEST_F(CloudEmulatorTest, AWriteToAStoppedServiceEndsAtItsDeadline) {
    const auto impatient = open(QStringLiteral("owner"), 1500ms);
    // This write opens the connection while the service still answers, so the batch below goes out
    // on a working channel. It also leaves one document that the final count has to allow for.
    ASSERT_TRUE(run(impatient->set(Database::doc(QStringLiteral("s/warm")), {{"v", 1}})).ok());

    ASSERT_EQ(::kill(pid_t(emulator->pid()), SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    WriteBatch batch = impatient->batch();
    for (int i = 0; i < 20; ++i)
        batch.set(Database::doc(QStringLiteral("s/d%1").arg(i)), {{"i", i}});
    const core::Status status = run(batch.commit());
    const qint64 elapsed = timer.elapsed();
    ::kill(pid_t(emulator->pid()), SIGCONT);

    EXPECT_EQ(status.errorCode(), QStringLiteral("deadline-exceeded"));
    // The lower bound sits 100 ms under the 1,500 ms deadline to allow for timer slack. It shows
    // that the call waited for an answer, and the upper one that it did not hang.
    EXPECT_GE(elapsed, 1400);
    EXPECT_LT(elapsed, 10'000);
    // The same connection answers again once the service does.
    EXPECT_TRUE(run(impatient->get(Database::doc(QStringLiteral("s/warm")))).ok());
    // One is taken off for s/warm. The emulator may still handle the batch it received once it
    // runs again, so 0 and 20 are both right, and anything between would mean a split batch.
    const qint64 written = run(db->count(Database::collection(QStringLiteral("s")))).value() - 1;
    EXPECT_TRUE(written == 0 || written == 20) << written;
}

} // namespace
} // namespace orv::db::test
