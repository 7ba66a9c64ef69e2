/*
 * Checks what queries on the embedded database answer: which documents match, in which order, from
 * which cursor, and which queries are refused. Seeding helpers write a small fixed data set,
 * builders produce the queries, and the tests run them through get and count and compare ids with
 * hand-written strings or with a second database. The card tests add declared composite indexes
 * and strict mode, so the same queries run on different index paths. Some tests also open the file
 * directly with SQLite, to hold its write lock or to change stored bytes behind the database's
 * back. The expected strings depend on the exact seed values, so a changed seed changes many cases
 * at once.
 */
#include "db_fixture.h"

#include "platform/db/codec.h"

#include <QElapsedTimer>
#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace orv::db::test {
namespace {

const QString kItems = QStringLiteral("items");

// One document per kind under "v"; "q" lacks it.
void seedItems(Database &db) {
    // The assertion sits in a lambda, so a failed write leaves the lambda only: the failure is
    // recorded and seeding goes on with the next document.
    const auto doc = [&](const char *id, const Map &data) {
        const auto st =
            run(db.set(Database::doc(kItems + QLatin1Char('/') + QString::fromLatin1(id)), data));
        ASSERT_TRUE(st.ok()) << qPrintable(st.error().message);
    };
    const QString v = QStringLiteral("v");
    const QString tags = QStringLiteral("tags");
    // The ids follow the sort order of the kinds except for two numbers: NaN (g) and -7 (h) sort
    // before the 1 of d. Ordering by v therefore gives abcghdefijklmnop. d and e hold the same
    // number as an integer and as a double, so they tie and their order rests on the id.
    doc("a", {{v, Value()}, {tags, Array{QStringLiteral("x"), QStringLiteral("y")}}});
    doc("b", {{v, false}, {tags, Array{QStringLiteral("y")}}});
    doc("c", {{v, true}, {tags, Array{1}}});
    // Here tags is a plain string and not an array, which lets a case show that array-contains "x"
    // finds a but passes over d.
    doc("d", {{v, 1}, {tags, QStringLiteral("x")}});
    doc("e", {{v, 1.0}});
    doc("f", {{v, 2.5}});
    doc("g", {{v, std::nan("")}});
    doc("h", {{v, -7}});
    doc("i", {{v, Timestamp{100, 5000}}});
    doc("j", {{v, QStringLiteral("1")}});
    doc("k", {{v, QStringLiteral("abc")}});
    doc("l", {{v, QByteArray("\x01", 1)}});
    doc("m", {{v, Value::reference(QStringLiteral("items/a"))}});
    doc("n", {{v, GeoPoint{1, 2}}});
    doc("o", {{v, Array{1, QStringLiteral("x")}}});
    doc("p", {{v, Map{{QStringLiteral("x"), 1}}}});
    // Being the one document with w and without v, q must be missing from every filter or order on
    // v, and it serves as the cursor that cannot be placed.
    doc("q", {{QStringLiteral("w"), 1}});
}

// One row of the table. The ids are single letters, so expected is both the joined id list and, by
// its length, the expected count; a longer id in the seed would break the second use.
struct Case {
    const char *name;
    std::function<Query(Query)> build;
    const char *expected; // ids in order
};

Query items() {
    return Database::collection(kItems);
}

const FieldPath kV = QStringLiteral("v");

// Built once on the first call and then shared by both runs of the parameterized test. The
// builders hold no state: each receives a fresh base query and returns the finished one, so a row
// can be built again for get and for count.
const std::vector<Case> &itemCases() {
    static const std::vector<Case> cases = {
        {"whole collection in id order", [](Query q) { return q; }, "abcdefghijklmnopq"},
        {"== integer also matches the equal double",
         [](Query q) { return q.where(kV, Op::Equal, 1); }, "de"},
        {"== double also matches the equal integer",
         [](Query q) { return q.where(kV, Op::Equal, 1.0); }, "de"},
        {"== null matches only an explicit null",
         [](Query q) { return q.where(kV, Op::Equal, Value()); }, "a"},
        {"== NaN", [](Query q) { return q.where(kV, Op::Equal, std::nan("")); }, "g"},
        {"== string stays a string",
         [](Query q) { return q.where(kV, Op::Equal, QStringLiteral("1")); }, "j"},
        {"== timestamp",
         [](Query q) {
             return q.where(kV, Op::Equal, Timestamp{100, 5000});
         },
         "i"},
        {"== reference",
         [](Query q) {
             return q.where(kV, Op::Equal, Value::reference(QStringLiteral("items/a")));
         },
         "m"},
        {"== array",
         [](Query q) {
             return q.where(kV, Op::Equal, Array{1, QStringLiteral("x")});
         },
         "o"},
        {"== map",
         [](Query q) {
             // The stored map holds the integer 1 and the filter the double 1.0, so equality of
             // numbers has to reach inside maps too.
             return q.where(kV, Op::Equal, Map{{QStringLiteral("x"), 1.0}});
         },
         "p"},
        {"== on a field nobody has",
         [](Query q) { return q.where(QStringLiteral("zz"), Op::Equal, 1); }, ""},
        {"!= leaves out the missing field and null",
         [](Query q) { return q.where(kV, Op::NotEqual, 1); }, "bcghfijklmnop"},
        {"!= null", [](Query q) { return q.where(kV, Op::NotEqual, Value()); }, "bcghdefijklmnop"},
        {"> number stays within numbers", [](Query q) { return q.where(kV, Op::Greater, 1); }, "f"},
        {">= number orders by value then id",
         [](Query q) { return q.where(kV, Op::GreaterOrEqual, 1); }, "def"},
        {"< number leaves out NaN", [](Query q) { return q.where(kV, Op::Less, 1); }, "h"},
        {"<= number", [](Query q) { return q.where(kV, Op::LessOrEqual, 1.0); }, "hde"},
        {"range of two bounds",
         [](Query q) { return q.where(kV, Op::Greater, -10).where(kV, Op::Less, 2); }, "hde"},
        {"< string", [](Query q) { return q.where(kV, Op::Less, QStringLiteral("b")); }, "jk"},
        {"> false", [](Query q) { return q.where(kV, Op::Greater, false); }, "c"},
        {"> timestamp",
         [](Query q) {
             // The bound shares its seconds with the stored {100, 5000} and differs only in the
             // second part, so a comparison of seconds alone would lose i.
             return q.where(kV, Op::Greater, Timestamp{100, 4999});
         },
         "i"},
        {"> geo point",
         [](Query q) {
             // Arrays and maps sort after geo points, yet only n is expected: a range stays within
             // the kind of its bound.
             return q.where(kV, Op::Greater, GeoPoint{0, 0});
         },
         "n"},
        {"in",
         [](Query q) {
             // The null in the list matches nothing, although == null finds a. The 1 brings d and
             // e, and "abc" brings k.
             return q.where(kV, Op::In, Array{1, QStringLiteral("abc"), Value()});
         },
         "dek"},
        {"not-in",
         [](Query q) {
             // Besides d, e and k, which the list names, the null of a and the missing field of q
             // are left out. The rest comes in value order, which is why g and h stand before f.
             return q.where(kV, Op::NotIn, Array{1, QStringLiteral("abc")});
         },
         "bcghfijlmnop"},
        {"not-in with null matches nothing",
         [](Query q) {
             // A single null empties the whole answer, even for documents whose value differs from
             // every listed one.
             return q.where(kV, Op::NotIn, Array{Value(), 1});
         },
         ""},
        {"array-contains",
         [](Query q) {
             return q.where(QStringLiteral("tags"), Op::ArrayContains, QStringLiteral("y"));
         },
         "ab"},
        {"array-contains is not equality on a scalar",
         [](Query q) {
             return q.where(QStringLiteral("tags"), Op::ArrayContains, QStringLiteral("x"));
         },
         "a"},
        {"array-contains-any",
         [](Query q) {
             // c holds the integer 1 in its array and is found by 1.0, so elements compare as
             // numbers just as whole fields do. d stays out because its tags is no array.
             return q.where(QStringLiteral("tags"), Op::ArrayContainsAny,
                            Array{QStringLiteral("x"), 1.0});
         },
         "ac"},
        {"order across kinds, missing field left out", [](Query q) { return q.orderBy(kV); },
         "abcghdefijklmnop"},
        {"descending order, ties by id descending",
         [](Query q) { return q.orderBy(kV, Direction::Descending); }, "ponmlkjifedhgcba"},
        {"limit", [](Query q) { return q.orderBy(kV).limit(3); }, "abc"},
        {"limit 0 is no limit", [](Query q) { return q.orderBy(kV).limit(0); }, "abcghdefijklmnop"},
        {"limit without order", [](Query q) { return q.limit(2); }, "ab"},
        {"start after values skips ties", [](Query q) { return q.orderBy(kV).startAfter({1}); },
         "fijklmnop"},
        {"start at values keeps ties",
         [](Query q) { return q.orderBy(kV).startAt({1.0}).limit(4); }, "defi"},
        {"start after values descending",
         [](Query q) { return q.orderBy(kV, Direction::Descending).startAfter({1}); }, "hgcba"},
        {"filter, order and limit",
         [](Query q) { return q.where(kV, Op::NotEqual, Value()).orderBy(kV).limit(4); }, "bcgh"},
        {"order by a field only one document has",
         [](Query q) { return q.orderBy(QStringLiteral("w")); }, "q"},
    };
    return cases;
}

// The parameter is the value given to strictIndexes.
class ItemQueries : public DbTest, public ::testing::WithParamInterface<bool> {};

// The same table on both index paths: with the composite indexes declared
// (strict) and with single-field indexes only.
TEST_P(ItemQueries, TableOfCases) {
    EmbeddedOptions options;
    options.strictIndexes = GetParam();
    auto db = open(options);
    seedItems(*db);
    // All rows read the same seeded database, and none writes. A query that fails ends the test at
    // that row, while a wrong answer is only recorded and the following rows still run.
    for (const Case &c : itemCases()) {
        const auto r = run(db->get(c.build(items())));
        ASSERT_TRUE(r.ok()) << c.name << ": " << qPrintable(r.error().message);
        EXPECT_EQ(ids(r.value()).join(QString()), QString::fromLatin1(c.expected)) << c.name;
        // The count has to honour the limit and the cursor as well: the row "limit" expects 3 and
        // not the 16 documents that have v.
        const auto n = run(db->count(c.build(items())));
        ASSERT_TRUE(n.ok()) << c.name;
        EXPECT_EQ(n.value(), qint64(std::strlen(c.expected))) << "count: " << c.name;
    }
}

// The generator names the two runs Plain and Strict in the test output in place of a bare index.
INSTANTIATE_TEST_SUITE_P(DbQuery, ItemQueries, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Strict" : "Plain"; });

// A snapshot cursor marks one document, where a cursor made of values marks a whole group of ties.
// d and e both hold 1: startAfter({1}) skips both, but starting after the snapshot of d must still
// give e.
TEST_F(DbTest, CursorFromASnapshot) {
    auto db = open();
    seedItems(*db);
    const DocumentSnapshot d = getDoc(*db, QStringLiteral("items/d"));
    const DocumentSnapshot e = getDoc(*db, QStringLiteral("items/e"));
    auto after = run(db->get(items().orderBy(kV).startAfter(d).limit(3)));
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(ids(after.value()),
              (QStringList{QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("i")}));
    // d has the same value as e but a smaller id, so it lies before the cursor and stays out.
    auto at = run(db->get(items().orderBy(kV).startAt(e).limit(2)));
    EXPECT_EQ(ids(at.value()), (QStringList{QStringLiteral("e"), QStringLiteral("f")}));
    // Ties run by id descending here, so the order around the cursor is f, e, d, h and the two
    // after e are d and h.
    auto desc = run(db->get(items().orderBy(kV, Direction::Descending).startAfter(e).limit(2)));
    EXPECT_EQ(ids(desc.value()), (QStringList{QStringLiteral("d"), QStringLiteral("h")}));
    // Without an order the cursor goes by id alone, so f and g follow e whatever their values are.
    auto byId = run(db->get(items().startAfter(e).limit(2)));
    EXPECT_EQ(ids(byId.value()), (QStringList{QStringLiteral("f"), QStringLiteral("g")}));
    // A cursor on a document without the ordered field cannot be placed.
    const DocumentSnapshot q = getDoc(*db, QStringLiteral("items/q"));
    auto bad = run(db->get(items().orderBy(kV).startAfter(q)));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, QStringLiteral("invalid-argument"));
}

TEST_F(DbTest, QueryRefusals) {
    auto db = open();
    // Each query can be built without complaint; the refusal comes only as the answer of get. The
    // list sizes are one past the accepted 30 and 10, and they repeat a single value, so entries
    // are counted and not distinct values. A path such as a/b has an even number of segments and
    // names a document, not a collection. The last query gives two cursor values for one order.
    const std::vector<std::pair<const char *, Query>> bad = {
        {"in with 31 values", items().where(kV, Op::In, Array(31, Value(1)))},
        {"not-in with 11 values", items().where(kV, Op::NotIn, Array(11, Value(1)))},
        {"array-contains-any with 31 values",
         items().where(kV, Op::ArrayContainsAny, Array(31, Value(1)))},
        {"in without an array", items().where(kV, Op::In, 1)},
        {"in with an empty array", items().where(kV, Op::In, Array{})},
        {"range on null", items().where(kV, Op::Less, Value())},
        {"empty field path segment", items().where(QStringLiteral("a..b"), Op::Equal, 1)},
        {"array inside an array", items().where(kV, Op::Equal, Array{Array{1}})},
        {"two array-contains",
         items().where(kV, Op::ArrayContains, 1).where(QStringLiteral("w"), Op::ArrayContains, 1)},
        {"bad collection path", Database::collection(QStringLiteral("a/b")).query()},
        {"too many cursor values", items().orderBy(kV).startAt({1, 2})},
    };
    for (const auto &[name, query] : bad) {
        const auto r = run(db->get(query));
        ASSERT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.error().code, QStringLiteral("invalid-argument")) << name;
    }
    // 30 and 10 values are accepted.
    EXPECT_TRUE(run(db->get(items().where(kV, Op::In, Array(30, Value(1))))).ok());
    EXPECT_TRUE(run(db->get(items().where(kV, Op::NotIn, Array(10, Value(1))))).ok());
}

// Three documents hold n = 1 in collections whose last segment is b: under a/x, under a/y and at
// the top level. A query that went by the last segment alone would return all three, and only
// a/x/b/1 is right.
TEST_F(DbTest, SubcollectionsAreScopedToTheirParent) {
    auto db = open();
    put(*db, QStringLiteral("a/x/b/1"), {{QStringLiteral("n"), 1}});
    put(*db, QStringLiteral("a/x/b/2"), {{QStringLiteral("n"), 2}});
    put(*db, QStringLiteral("a/y/b/3"), {{QStringLiteral("n"), 1}});
    put(*db, QStringLiteral("b/4"), {{QStringLiteral("n"), 1}});
    const auto x = run(db->get(Database::collection(QStringLiteral("a/x/b"))
                                   .query()
                                   .where(QStringLiteral("n"), Op::Equal, 1)));
    EXPECT_EQ(ids(x.value()), QStringList{QStringLiteral("1")});
    EXPECT_EQ(x->docs.first().reference().path(), QStringLiteral("a/x/b/1"));
    EXPECT_EQ(run(db->count(Database::collection(QStringLiteral("a/y/b")))).value(), 1);
    EXPECT_FALSE(getDoc(*db, QStringLiteral("a/x")).exists()); // a parent need not exist
}

// Time cards: composite indexes and strict mode.
class CardQueries : public DbTest {
protected:
    // Company with date is declared in both directions, but emp with date only descending. The
    // strict mode test relies on that gap: the same equality on emp ordered by ascending date must
    // be refused, so adding that index here would break it.
    static QByteArray indexJson() {
        return R"({"indexes": [
          {"collectionGroup": "cards", "queryScope": "COLLECTION",
           "fields": [{"fieldPath": "company", "order": "ASCENDING"}, {"fieldPath": "date", "order": "DESCENDING"}]},
          {"collectionGroup": "cards", "queryScope": "COLLECTION",
           "fields": [{"fieldPath": "company", "order": "ASCENDING"}, {"fieldPath": "date", "order": "ASCENDING"}]},
          {"collectionGroup": "cards", "queryScope": "COLLECTION",
           "fields": [{"fieldPath": "marks", "arrayConfig": "CONTAINS"}, {"fieldPath": "date", "order": "ASCENDING"}]},
          {"collectionGroup": "cards", "queryScope": "COLLECTION",
           "fields": [{"fieldPath": "emp", "order": "ASCENDING"}, {"fieldPath": "date", "order": "DESCENDING"}]}
        ]})";
    }

    // The date repeats every 20 documents, and 20 is a multiple of 5 and 4 but not of 3. So c07,
    // c27 and c47 share date, emp 2 and mark 3 but have the companies C1, C0 and C2. Queries on
    // emp or marks thus meet ties in date that only the id can settle, while within one company
    // the seeded dates are all different.
    static void seed(Database &db) {
        auto batch = db.batch();
        for (int i = 0; i < 60; ++i) {
            Map m{{QStringLiteral("company"), QStringLiteral("C%1").arg(i % 3)},
                  {QStringLiteral("emp"), i % 5},
                  {QStringLiteral("date"), Timestamp{1'700'000'000 + (i % 20) * 86400, 0}},
                  {QStringLiteral("marks"), Array{i % 4, QStringLiteral("m%1").arg(i % 2)}}};
            batch.set(Database::doc(QStringLiteral("cards/c%1").arg(i, 2, 10, QLatin1Char('0'))),
                      m);
        }
        ASSERT_TRUE(run(batch.commit()).ok());
    }

    // Each query has a shape that one of the indexes in indexJson serves, and each has exactly one
    // explicit order, which the order check in the comparing test reads. For the last one, emp 2
    // falls on days 2, 7, 12 and 17; the range drops day 2 and the cursor drops day 17, leaving
    // days 12 and 7 from the seed.
    static std::vector<std::pair<const char *, Query>> queries() {
        const Query cards = Database::collection(QStringLiteral("cards"));
        const FieldPath date = QStringLiteral("date");
        const FieldPath company = QStringLiteral("company");
        return {
            {"equality and descending order with limit",
             cards.where(company, Op::Equal, QStringLiteral("C1"))
                 .orderBy(date, Direction::Descending)
                 .limit(7)},
            {"equality and a range on the ordered field",
             cards.where(company, Op::Equal, QStringLiteral("C2"))
                 .where(date, Op::GreaterOrEqual, Timestamp{1'700'000'000 + 3 * 86400, 0})
                 .where(date, Op::Less, Timestamp{1'700'000'000 + 11 * 86400, 0})
                 .orderBy(date, Direction::Descending)},
            {"in and ascending order",
             cards.where(company, Op::In, Array{QStringLiteral("C0"), QStringLiteral("C2")})
                 .orderBy(date)
                 .limit(9)},
            {"array-contains and order",
             cards.where(QStringLiteral("marks"), Op::ArrayContains, 3).orderBy(date)},
            {"equality, range and cursor",
             cards.where(QStringLiteral("emp"), Op::Equal, 2)
                 .where(date, Op::Greater, Timestamp{1'700'000'000 + 2 * 86400, 0})
                 .orderBy(date, Direction::Descending)
                 .startAfter({Timestamp{1'700'000'000 + 17 * 86400, 0}})},
        };
    }
};

TEST_F(CardQueries, CompositeIndexesGiveTheSameAnswersAsSingleFieldOnes) {
    auto plain = open({}, path(QStringLiteral("plain.sqlite")));
    seed(*plain);
    EmbeddedOptions strict;
    strict.strictIndexes = true;
    strict.indexFile = writeIndexFile(indexJson());
    // The strict database gets its data before its indexes, so they are built
    // from stored documents on opening.
    {
        // Closed at the end of this block, before the strict database opens the same file.
        auto first = open({}, path(QStringLiteral("strict.sqlite")));
        seed(*first);
    }
    auto indexed = open(strict, path(QStringLiteral("strict.sqlite")));
    // Written after the indexes exist, so it shows that a write keeps them up as well as the build
    // does. It matches three of the five queries: the one on C1, the one on mark 3 and the one on
    // emp 2. The plain database must get the identical document, or the answers would differ for
    // that reason alone.
    ASSERT_TRUE(
        run(indexed->set(Database::doc(QStringLiteral("cards/late")),
                         {{QStringLiteral("company"), QStringLiteral("C1")},
                          {QStringLiteral("emp"), 2},
                          {QStringLiteral("marks"), Array{3}},
                          {QStringLiteral("date"), Timestamp{1'700'000'000 + 15 * 86400, 1}}}))
            .ok());
    ASSERT_TRUE(
        run(plain->set(Database::doc(QStringLiteral("cards/late")),
                       {{QStringLiteral("company"), QStringLiteral("C1")},
                        {QStringLiteral("emp"), 2},
                        {QStringLiteral("marks"), Array{3}},
                        {QStringLiteral("date"), Timestamp{1'700'000'000 + 15 * 86400, 1}}}))
            .ok());
    for (const auto &[name, query] : queries()) {
        const auto a = run(plain->get(query));
        const auto b = run(indexed->get(query));
        ASSERT_TRUE(a.ok()) << name;
        ASSERT_TRUE(b.ok()) << name << ": " << qPrintable(b.error().message);
        // Two empty answers would agree with each other and prove nothing.
        EXPECT_FALSE(a->docs.isEmpty()) << name;
        EXPECT_EQ(ids(a.value()), ids(b.value())) << name;
        // Checked against the order the semantics give.
        for (qsizetype i = 1; i < b->docs.size(); ++i) {
            // Neighbours must be strictly in order, so a document returned twice fails as well.
            // Both dereferences rely on the rule that ordering by a field leaves out documents
            // without it. Subtracting from zero, as it were, 0 <=> c swaps less and greater, so a
            // descending order passes the same c < 0 test; ties must then run by id in the same
            // direction.
            const auto &prev = b->docs[i - 1];
            const auto &cur = b->docs[i];
            const auto o = query.orderings().first();
            auto c = compareValues(*prev.get(o.field), *cur.get(o.field));
            if (o.direction == Direction::Descending)
                c = 0 <=> c;
            EXPECT_TRUE(c < 0 ||
                        (c == 0 && (o.direction == Direction::Descending ? prev.id() > cur.id()
                                                                         : prev.id() < cur.id())))
                << name << " at " << i;
        }
        EXPECT_EQ(run(indexed->count(query)).value(), run(plain->count(query)).value()) << name;
    }
}

// Declared indexes a file lacks (as after an import) are built on the
// backend's thread: opening waits neither for the build nor for another
// process's write, and the first query waits for the build.
TEST_F(CardQueries, MissingDeclaredIndexesAreBuiltAfterOpening) {
    {
        auto first = open();
        auto batch = first->batch();
        for (int i = 0; i < 20000; ++i) {
            batch.set(Database::doc(QStringLiteral("cards/k%1").arg(i)),
                      {{QStringLiteral("company"), QStringLiteral("C%1").arg(i % 3)},
                       {QStringLiteral("emp"), i % 5},
                       {QStringLiteral("date"), Timestamp{1'700'000'000 + i, 0}},
                       {QStringLiteral("marks"), Array{i % 4}}});
            // Only full batches are committed, so the total has to stay a multiple of 500: 20000
            // makes 40 batches. With 20100 the last 100 documents would never be written, and they
            // are the newest ones, which the query below expects.
            if (batch.writes().size() == 500) {
                ASSERT_TRUE(run(batch.commit()).ok());
                batch = first->batch();
            }
        }
    }
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and holds it, as another process in the middle
    // of a write would. Opening must return while the lock is still held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    EmbeddedOptions strict;
    strict.strictIndexes = true;
    strict.indexFile = writeIndexFile(indexJson());
    QElapsedTimer timer;
    timer.start();
    auto opened = openEmbeddedDatabase(path(), strict);
    // Read before the lock is released, so the time covers the opening alone. The lock is then
    // given up before any assertion can leave the test and before the first query, whose index
    // build needs to write.
    const qint64 took = timer.elapsed();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(opened.ok()) << qPrintable(opened.error().message);
    EXPECT_LT(took, 1000);

    // Company C1 belongs to the numbers with remainder 1 when divided by 3, and the date grows
    // with the number. The newest is therefore k19999, and the following ones go down in steps of
    // 3.
    const Query month = Database::collection(QStringLiteral("cards"))
                            .query()
                            .where(QStringLiteral("company"), Op::Equal, QStringLiteral("C1"))
                            .orderBy(QStringLiteral("date"), Direction::Descending)
                            .limit(5);
    const auto answer = run(opened.value()->get(month));
    ASSERT_TRUE(answer.ok()) << qPrintable(answer.error().message);
    EXPECT_EQ(ids(answer.value()), (QStringList{QStringLiteral("k19999"), QStringLiteral("k19996"),
                                                QStringLiteral("k19993"), QStringLiteral("k19990"),
                                                QStringLiteral("k19987")}));
    // Built once: a second opening has nothing left to build.
    opened.value().reset();
    auto again = open(strict);
    EXPECT_EQ(run(again->get(month)).value().docs.size(), 5);
}

TEST_F(CardQueries, StrictModeRefusesAQueryWithoutItsCompositeIndex) {
    EmbeddedOptions strict;
    strict.strictIndexes = true;
    strict.indexFile = writeIndexFile(indexJson());
    auto db = open(strict);
    seed(*db);
    const Query cards = Database::collection(QStringLiteral("cards"));
    // An index counts only if fields and direction fit: emp with descending date is declared, yet
    // ascending date after the same equality is refused. A range on one field with an order on
    // another also needs a composite index, although neither field alone would.
    const std::vector<std::pair<const char *, Query>> missing = {
        {"equality and an order not declared",
         cards.where(QStringLiteral("emp"), Op::Equal, 1).orderBy(QStringLiteral("company"))},
        {"declared fields, other direction",
         cards.where(QStringLiteral("emp"), Op::Equal, 1).orderBy(QStringLiteral("date"))},
        {"two orders", cards.orderBy(QStringLiteral("emp")).orderBy(QStringLiteral("company"))},
        {"range on one field, order on another",
         cards.where(QStringLiteral("emp"), Op::Greater, 1).orderBy(QStringLiteral("date"))},
    };
    for (const auto &[name, query] : missing) {
        const auto r = run(db->get(query));
        ASSERT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.error().code, QStringLiteral("failed-precondition")) << name;
        EXPECT_TRUE(r.error().message.contains(QStringLiteral("cards"))) << name;
        // count has to refuse what get refuses, so that a missing index shows up whichever of the
        // two a caller uses.
        EXPECT_EQ(run(db->count(query)).errorCode(), QStringLiteral("failed-precondition")) << name;
    }
    // Queries that single-field indexes serve need nothing declared.
    const std::vector<std::pair<const char *, Query>> fine = {
        {"equalities only", cards.where(QStringLiteral("emp"), Op::Equal, 1)
                                .where(QStringLiteral("company"), Op::Equal, QStringLiteral("C1"))},
        {"one range and its order",
         cards.where(QStringLiteral("emp"), Op::Greater, 1).orderBy(QStringLiteral("emp"))},
        {"one order", cards.orderBy(QStringLiteral("date"), Direction::Descending)},
        {"equality and order on the same field",
         cards.where(QStringLiteral("emp"), Op::Equal, 1).orderBy(QStringLiteral("emp"))},
    };
    for (const auto &[name, query] : fine)
        EXPECT_TRUE(run(db->get(query)).ok()) << name;
}

TEST_F(DbTest, AnUnreadableStoredDocumentIsReportedAndTheOthersArrive) {
    auto db = open();
    for (const char *id : {"a", "b", "c"})
        put(*db, QStringLiteral("coll/") + QString::fromLatin1(id), {{QStringLiteral("n"), 1}});
    const Query byN = Database::collection(QStringLiteral("coll"))
                          .query()
                          .where(QStringLiteral("n"), Op::Equal, 1);
    ASSERT_EQ(run(db->get(byN))->size(), 3); // the index of n exists before the damage
    {
        // Goes past the database's own writes and replaces only the data of b. The query on n is
        // still expected to arrive at b and then fails to decode it.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "UPDATE docs SET data = x'01ff' WHERE id = 'b'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    ::testing::internal::CaptureStderr();
    const auto r = run(db->get(Database::collection(QStringLiteral("coll"))
                                   .query()
                                   .where(QStringLiteral("n"), Op::Equal, 1)));
    const auto one = run(db->get(Database::doc(QStringLiteral("coll/b"))));
    // Taken before the first assertion, since a failing one would leave the test with stderr still
    // captured. Both reads are done by then.
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(ids(r.value()), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    // The query as a whole succeeds: the damaged document moves from docs to decodeErrors with its
    // path. Reading that document by itself has nothing else to return and so fails.
    ASSERT_EQ(r->decodeErrors.size(), 1);
    EXPECT_EQ(r->decodeErrors.first().reference.path(), QStringLiteral("coll/b"));
    EXPECT_NE(log.find("coll/b"), std::string::npos);
    ASSERT_FALSE(one.ok());
    EXPECT_EQ(one.error().code, QStringLiteral("internal"));
    // It can still be overwritten or deleted.
    EXPECT_TRUE(
        run(db->set(Database::doc(QStringLiteral("coll/b")), {{QStringLiteral("n"), 2}})).ok());
    EXPECT_EQ(getDoc(*db, QStringLiteral("coll/b")).data().value(QStringLiteral("n")), Value(2));
}

// A file written before timestamps were cut to the microsecond still holds
// nanoseconds: they are read and compared as stored.
TEST_F(DbTest, StoredNanosecondsOfAnOlderFileAreReadAsStored) {
    auto db = open();
    // Creates the row whose content is replaced below. A timestamp written this way would be cut
    // to the microsecond, so the nanoseconds have to be put in through SQLite.
    put(*db, QStringLiteral("old/a"), {{QStringLiteral("w"), 1}});
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt *s = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(raw, "UPDATE docs SET data = ? WHERE id = 'a'", -1, &s, nullptr),
            SQLITE_OK);
        const QByteArray data =
            codec::encodeDocument({{QStringLiteral("t"), Timestamp{100, 123456789}}});
        sqlite3_bind_blob(s, 1, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        sqlite3_close(raw);
    }
    EXPECT_EQ(getDoc(*db, QStringLiteral("old/a")).data().value(QStringLiteral("t")),
              Value(Timestamp{100, 123456789}));
    const Query old = Database::collection(QStringLiteral("old"));
    const FieldPath t = QStringLiteral("t");
    // Stored value and bound must both keep their last three digits for this to match.
    EXPECT_EQ(run(db->get(old.where(t, Op::Equal, Timestamp{100, 123456789})))->size(), 1);
    // 123456000 is what the value would be if cut to the microsecond. The document is greater only
    // while its remaining 789 nanoseconds count.
    EXPECT_EQ(run(db->get(old.where(t, Op::Greater, Timestamp{100, 123456000})))->size(), 1);
}

} // namespace
} // namespace orv::db::test

namespace orv::db::test {
namespace {

// A field's index is built by the first query on it and then kept by every
// write, also by another connection opened before the index existed.
TEST_F(DbTest, IndexesBuiltOnFirstUseAreKeptByLaterWrites) {
    // Both connections are open before any query on x, so b cannot have learnt of the index when
    // it opened.
    auto a = open();
    auto b = open();
    for (int i = 0; i < 6; ++i)
        put(*a, QStringLiteral("coll/d%1").arg(i), {{QStringLiteral("x"), i % 3}});
    const Query q = Database::collection(QStringLiteral("coll"))
                        .query()
                        .where(QStringLiteral("x"), Op::Equal, 1);
    EXPECT_EQ(ids(run(a->get(q)).value()), (QStringList{"d1", "d4"}));
    // These writes change the answer in each way: d7 enters, d1 leaves by its new value, d4 by
    // deletion, and d8 enters with the double 1.0. If b did not keep the index that a had built, a
    // would still find d1 and d4 and miss d7.
    put(*b, QStringLiteral("coll/d7"), {{QStringLiteral("x"), 1}});
    put(*b, QStringLiteral("coll/d1"), {{QStringLiteral("x"), 2}});
    ASSERT_TRUE(run(b->remove(Database::doc(QStringLiteral("coll/d4")))).ok());
    put(*a, QStringLiteral("coll/d8"), {{QStringLiteral("x"), 1.0}});
    EXPECT_EQ(ids(run(a->get(q)).value()), (QStringList{"d7", "d8"}));
    EXPECT_EQ(ids(run(b->get(q)).value()), (QStringList{"d7", "d8"}));
    // d2 and d5 from the seed, and d1, which b moved from 1 to 2.
    EXPECT_EQ(run(b->count(Database::collection(QStringLiteral("coll"))
                               .query()
                               .where(QStringLiteral("x"), Op::Equal, 2)))
                  .value(),
              3);
}

} // namespace
} // namespace orv::db::test
