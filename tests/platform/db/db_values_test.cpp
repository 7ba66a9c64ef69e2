/*
 * Exercises the value layer of the database from single values up to index files: storing and
 * reading back, ordering, binary encoding, ids, paths and index definitions. Two tables feed the
 * value tests: one map with every kind of value goes through both the stored database and the
 * document codec, and one ranked list checks the comparator and the key bytes against each other.
 * Tests that open a database use the DbTest fixture and its path; the rest call the functions
 * directly and need no file.
 */
#include "db_fixture.h"

#include "platform/db/codec.h"
#include "platform/db/index_definitions.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace orv::db::test {
namespace {

// The values are picked for what a careless encoding loses: 2^53 + 1 turns into 2^53 as a double,
// text and bytes both hold a zero in the middle, and the timestamp is before the epoch with a
// positive nanosecond part. Because NaN is in here, comparing two of these maps succeeds only if
// Value equality treats NaN as equal to itself.
Map everyKind() {
    return Map{
        {QStringLiteral("null"), Value()},
        {QStringLiteral("false"), false},
        {QStringLiteral("int"), Value(qint64(9007199254740993))}, // not exact as a double
        {QStringLiteral("intMin"), Value(std::numeric_limits<qint64>::min())},
        {QStringLiteral("double"), 7.0},
        {QStringLiteral("negZero"), -0.0},
        {QStringLiteral("nan"), std::nan("")},
        {QStringLiteral("ts"), Timestamp{-5, 123456000}},
        {QStringLiteral("text"), QStringLiteral("è😀\u0000x")},
        {QStringLiteral("bytes"), QByteArray("\x00\xff", 2)},
        {QStringLiteral("ref"), Value::reference(QStringLiteral("users/abc"))},
        {QStringLiteral("geo"), GeoPoint{45.5, -9.25}},
        {QStringLiteral("array"),
         Array{1, QStringLiteral("x"), Map{{QStringLiteral("k"), Array{}}}}},
        {QStringLiteral("map"), Map{{QStringLiteral("a.b"), 1},
                                    {QStringLiteral("nested"), Map{{QStringLiteral("z"), true}}}}},
    };
}

TEST_F(DbTest, EveryValueKindIsStoredExactly) {
    auto db = open();
    const Map data = everyKind();
    put(*db, QStringLiteral("things/one"), data);

    // Read back through a fresh connection, so nothing comes from memory.
    db.reset();
    db = open();
    const DocumentSnapshot snap = getDoc(*db, QStringLiteral("things/one"));
    ASSERT_TRUE(snap.exists());
    EXPECT_EQ(snap.data(), data);
    // Map equality may not tell an integer from a double of the same size, as compareValues ranks
    // 1 and 1.0 together. The kinds are therefore checked separately: 7.0 must not come back as
    // the integer 7.
    EXPECT_EQ(snap.data().value(QStringLiteral("int")).kind(), Value::Kind::Integer);
    EXPECT_EQ(snap.data().value(QStringLiteral("double")).kind(), Value::Kind::Double);
    EXPECT_EQ(snap.data().value(QStringLiteral("ts")).toTimestamp().nanos, 123456000);
    // -0.0 == 0.0 is true in floating point, so only the sign bit shows that the zero kept its
    // sign.
    EXPECT_TRUE(std::signbit(snap.data().value(QStringLiteral("negZero")).toDouble()));
    // A key with a dot is one field, not a path.
    EXPECT_EQ(snap.get(FieldPath({QStringLiteral("map"), QStringLiteral("a.b")})), Value(1));
    // The string form splits at each dot, so this looks for a key "a" inside "map", and there is
    // none.
    EXPECT_FALSE(snap.get(QStringLiteral("map.a.b")).has_value());
    // An explicit null is a value; a missing field is nothing.
    EXPECT_EQ(snap.get(QStringLiteral("null")), Value());
    EXPECT_FALSE(snap.get(QStringLiteral("missing")).has_value());
}

TEST(DbValues, TimestampAndDateTimeConvert) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC);
    const Timestamp ts = Timestamp::fromDateTime(t);
    // Seconds round down and nanoseconds count forward from there: -1500 ms is -2 s plus 500 ms.
    // Rounding toward zero would give -1 s and need a negative nanosecond part.
    EXPECT_EQ(ts.seconds, -2);
    EXPECT_EQ(ts.nanos, 500'000'000);
    EXPECT_EQ(ts.toDateTime().toMSecsSinceEpoch(), -1500);
    // An invalid date has no point in time to store, so it becomes null.
    EXPECT_TRUE(Value(QDateTime()).isNull());
    EXPECT_EQ(Value(t).toDateTime(), t);
}

// Values in the order of the cloud database; rows in one group are equivalent.
std::vector<std::vector<Value>> orderedGroups() {
    // The position of a group is its rank, and the test below takes its expected results from it,
    // so a new row must go exactly where it sorts. Integers and doubles share one number line and
    // must be compared exactly: the largest qint64 is 2^63 - 1, but converted to double it would
    // tie with 2^63 in the next row. Text goes by code point, since the emoji's first UTF-16 unit,
    // 0xD83D, is below 0xFFFD and would put it too early.
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {Value()},
        {false},
        {true},
        {std::nan("")},
        {-inf},
        {-1e300},
        {Value(std::numeric_limits<qint64>::min()), -9223372036854775808.0},
        {-2.5},
        {-1, -1.0},
        {-0.5},
        {-1e-20}, // small negatives: their fraction above the whole part rounds to 1
        {-1e-300},
        {0, 0.0, -0.0},
        {1e-300},
        {0.5},
        {1, 1.0},
        {Value(qint64(9007199254740992)), 9007199254740992.0},
        {Value(qint64(9007199254740993))},
        {Value(std::numeric_limits<qint64>::max())},
        {9223372036854775808.0},
        {inf},
        {Timestamp{-1, 999999999}},
        {Timestamp{0, 0}},
        {Timestamp{0, 1}},
        {QString()},
        {QStringLiteral("\u0000")},
        {QStringLiteral("A")},
        {QStringLiteral("a")},
        {QStringLiteral("a\u0000")},
        {QStringLiteral("ab")},
        {QStringLiteral("\uFFFD")},
        {QStringLiteral("😀")}, // above U+FFFF: after U+FFFD by code point
        {QByteArray()},
        {QByteArray("\x00", 1)},
        {QByteArray("\x00\x00", 2)},
        {QByteArray("\x01", 1)},
        {Value::reference(QStringLiteral("a/b"))},
        {Value::reference(QStringLiteral("a/b/c/d"))},
        {Value::reference(QStringLiteral("a/ba"))},
        {Value::reference(QStringLiteral("b/a"))},
        {GeoPoint{-10, 5}},
        {GeoPoint{0, -1}},
        {GeoPoint{0, 0}},
        {Array{}},
        {Array{Value()}},
        {Array{1, 2}, Array{1.0, 2}},
        {Array{1, 2, Value()}},
        {Array{1, QStringLiteral("a")}},
        {Array{2}},
        {Map{}},
        {Map{{QStringLiteral("a"), 1}}},
        {Map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 0}}},
        {Map{{QStringLiteral("a"), 2}}},
        {Map{{QStringLiteral("b"), 0}}},
    };
}

int signOf(std::strong_ordering o) {
    return o < 0 ? -1 : (o > 0 ? 1 : 0);
}

// Plain byte order, in which a key that is a prefix of another comes first.
int compareBytes(const QByteArray &a, const QByteArray &b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Runs over all pairs in both directions, including each value with itself, so symmetry and
// equality are covered as well as order.
TEST(DbValues, OrderAcrossKindsAndKeyEncodingAgree) {
    const auto groups = orderedGroups();
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        for (size_t gj = 0; gj < groups.size(); ++gj) {
            for (const Value &a : groups[gi]) {
                for (const Value &b : groups[gj]) {
                    // For example -2.5 is in group 7 and -1.0 in group 8, giving -1; the integer
                    // -1 and -1.0 are both in group 8, giving 0, so their keys must be the same
                    // bytes.
                    const int expected = gi < gj ? -1 : (gi > gj ? 1 : 0);
                    ASSERT_EQ(signOf(compareValues(a, b)), expected)
                        << qPrintable(a.debugString()) << " vs " << qPrintable(b.debugString());
                    QByteArray ka, kb;
                    codec::appendKey(ka, a);
                    codec::appendKey(kb, b);
                    ASSERT_EQ(compareBytes(ka, kb), expected)
                        << "keys of " << qPrintable(a.debugString()) << " vs "
                        << qPrintable(b.debugString());
                    // Descending components followed by a tie-breaker keep the reversed order.
                    QByteArray da = ka, db = kb;
                    // Inversion comes before the id is appended, so only the value part is
                    // reversed and the id stays ascending. Inverting does not change which of two
                    // keys is a prefix of the other, and a prefix would still sort first; the keys
                    // of "a" and "ab" must therefore differ before either one ends, or the id
                    // bytes would decide the order.
                    codec::invert(da, 0);
                    codec::invert(db, 0);
                    codec::appendKeyString(da, QStringLiteral("id"));
                    codec::appendKeyString(db, QStringLiteral("id"));
                    ASSERT_EQ(compareBytes(da, db), -expected)
                        << "descending keys of " << qPrintable(a.debugString()) << " vs "
                        << qPrintable(b.debugString());
                }
            }
        }
    }
}

TEST(DbValues, DecoderRefusesDamagedBytesWithoutCrashing) {
    const QByteArray good = codec::encodeDocument(everyKind());
    ASSERT_EQ(codec::decodeDocument(good), everyKind());
    // Each shorter prefix must fail with a reason, including length 0: no bytes at all is an
    // error, not an empty document.
    for (qsizetype n = 0; n < good.size(); ++n) {
        QString why;
        EXPECT_FALSE(codec::decodeDocument(good.left(n), &why).has_value()) << n;
        EXPECT_FALSE(why.isEmpty());
    }
    // The document must use up the whole input, so one extra byte is refused.
    EXPECT_FALSE(codec::decodeDocument(good + 'x').has_value());
    // A count far beyond the data, and deep nesting.
    EXPECT_FALSE(codec::decodeDocument(QByteArray("\x01\xff\xff\xff\xff\x0f", 6)).has_value());
    // The same four-byte piece is repeated 5000 times, about 20 KB in total. The decoder has to
    // return an error here; recursing without a limit could exhaust the stack.
    QByteArray deep("\x01\x01\x01k", 4);
    for (int i = 0; i < 5000; ++i)
        deep += QByteArray("\x0b\x01\x01k", 4);
    EXPECT_FALSE(codec::decodeDocument(deep).has_value());
}

TEST(DbValues, NewIdsHaveTwentyAlphanumerics) {
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{20}$"));
    // The set drops duplicates, so its size reaches 200 only if all ids differ.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = Database::newId();
        EXPECT_TRUE(shape.match(id).hasMatch()) << qPrintable(id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(DbValues, PathsAreChecked) {
    // The flag picks the type that the path is tried as, since the same path can be valid as one
    // and not as the other.
    struct Row {
        const char *path;
        bool document;
        bool valid;
    };
    // A document path has an even number of segments and a collection path an odd number, so
    // "users" passes only as a collection. Empty segments are refused wherever they occur, and so
    // is "..". A segment with double underscores on both ends is refused, while "__x" with them
    // only in front is allowed.
    const Row rows[] = {
        {"users/abc", true, true},   {"a/x/b/y", true, true},     {"users", false, true},
        {"a/x/b", false, true},      {"users", true, false},      {"users/abc", false, false},
        {"users//abc", true, false}, {"/users/abc", true, false}, {"users/abc/", true, false},
        {"", true, false},           {"users/..", true, false},   {"users/__x__", true, false},
        {"users/__x", true, true},   {"a/x/b", true, false},
    };
    for (const Row &r : rows) {
        const QString p = QString::fromUtf8(r.path);
        const bool valid =
            r.document ? DocumentReference(p).isValid() : CollectionReference(p).isValid();
        EXPECT_EQ(valid, r.valid) << r.path << (r.document ? " as document" : " as collection");
    }
    // An id is one segment. The slash must not be taken as a way down to a deeper path.
    EXPECT_FALSE(
        Database::collection(QStringLiteral("users")).doc(QStringLiteral("a/b")).isValid());
    EXPECT_EQ(Database::collection(QStringLiteral("a"))
                  .doc(QStringLiteral("x"))
                  .collection(QStringLiteral("b"))
                  .path(),
              QStringLiteral("a/x/b"));
    EXPECT_EQ(FieldPath(QStringLiteral("a.b")).segments(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(FieldPath(QStringLiteral("a..b")).isValid());
    // Segments given as a list are taken as they are, so the dot here belongs to the name.
    EXPECT_TRUE(FieldPath(QStringList{QStringLiteral("a.b")}).isValid());
}

TEST(DbIndexFile, ReadsTheDeployedShape) {
    // The second index has no queryScope, so that entry is optional. Backticks keep a dot inside
    // one segment.
    const QByteArray json = R"({
      "indexes": [
        {"collectionGroup": "cards", "queryScope": "COLLECTION",
         "fields": [{"fieldPath": "company", "order": "ASCENDING"},
                    {"fieldPath": "date", "order": "DESCENDING"}]},
        {"collectionGroup": "cards",
         "fields": [{"fieldPath": "tags", "arrayConfig": "CONTAINS"},
                    {"fieldPath": "`odd.name`.x", "order": "ASCENDING"},
                    {"fieldPath": "__name__", "order": "DESCENDING"}]}
      ],
      "fieldOverrides": []
    })";
    const auto defs = parseIndexDefinitions(json);
    // A failed parse has no definitions to read, so the test must stop here before using them.
    ASSERT_TRUE(defs.ok()) << qPrintable(defs.error().message);
    ASSERT_EQ(defs->size(), 2);
    const IndexDefinition &a = defs->at(0);
    EXPECT_EQ(a.collectionGroup, QStringLiteral("cards"));
    ASSERT_EQ(a.fields.size(), 2);
    EXPECT_EQ(a.fields[1].mode, IndexDefinition::Field::Mode::Descending);
    // The first index does not mention __name__, so the id takes the direction of the last field,
    // date, which is descending.
    EXPECT_TRUE(a.idDescending);
    const IndexDefinition &b = defs->at(1);
    EXPECT_EQ(b.fields[0].mode, IndexDefinition::Field::Mode::Contains);
    EXPECT_EQ(b.fields[1].path.segments(),
              (QStringList{QStringLiteral("odd.name"), QStringLiteral("x")}));
    // Here the direction comes from the explicit __name__ entry; the field before it is ascending.
    EXPECT_TRUE(b.idDescending);
}

TEST(DbIndexFile, RefusesMalformedFiles) {
    // Nearly every entry breaks a single rule, so a failure points to one check. The less obvious
    // ones: a collection group may not contain a slash, a field needs exactly one of order and
    // arrayConfig, a backtick must be closed, __name__ may only come last, and one index can have
    // at most one array field.
    const char *bad[] = {
        "",
        "[]",
        R"({"indexes": {}})",
        R"({"indexes": [1]})",
        R"({"indexes": [{"fields": [{"fieldPath": "a", "order": "ASCENDING"}]}]})",
        R"({"indexes": [{"collectionGroup": "a/b", "fields": [{"fieldPath": "a", "order": "ASCENDING"}]}]})",
        R"({"indexes": [{"collectionGroup": "c", "fields": []}]})",
        R"({"indexes": [{"collectionGroup": "c", "fields": [{"fieldPath": "a"}]}]})",
        R"({"indexes": [{"collectionGroup": "c", "fields": [{"fieldPath": "a", "order": "UP"}]}]})",
        R"({"indexes": [{"collectionGroup": "c", "fields": [{"fieldPath": "a", "order": "ASCENDING", "arrayConfig": "CONTAINS"}]}]})",
        R"({"indexes": [{"collectionGroup": "c", "fields": [{"fieldPath": "a..b", "order": "ASCENDING"}]}]})",
        R"({"indexes": [{"collectionGroup": "c", "fields": [{"fieldPath": "`a", "order": "ASCENDING"}]}]})",
        R"({"indexes": [{"collectionGroup": "c", "queryScope": "X", "fields": [{"fieldPath": "a", "order": "ASCENDING"}]}]})",
        R"({"indexes": [{"collectionGroup": "c", "fields": [{"fieldPath": "__name__", "order": "ASCENDING"}, {"fieldPath": "a", "order": "ASCENDING"}]}]})",
        R"({"indexes": [{"collectionGroup": "c", "fields": [{"fieldPath": "a", "arrayConfig": "CONTAINS"}, {"fieldPath": "b", "arrayConfig": "CONTAINS"}]}]})",
    };
    for (const char *json : bad) {
        const auto defs = parseIndexDefinitions(QByteArray(json));
        EXPECT_FALSE(defs.ok()) << json;
        if (!defs.ok()) {
            EXPECT_EQ(defs.error().code, QStringLiteral("invalid-argument")) << json;
        }
    }
}

TEST_F(DbTest, OpeningWithABadIndexFileFails) {
    EmbeddedOptions options;
    // The parse error must reach the caller of the open with its code unchanged, instead of the
    // database opening without its indexes.
    options.indexFile = writeIndexFile("{ nope");
    const auto r = openEmbeddedDatabase(path(), options);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, QStringLiteral("invalid-argument"));
}

TEST_F(DbTest, OpeningSomethingThatIsNotADatabaseFails) {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    // Closing writes out the buffered bytes, so the open below sees the full 8192 bytes of junk.
    f.close();
    const auto r = openEmbeddedDatabase(path());
    ASSERT_FALSE(r.ok());
    // The parent folders do not exist and opening does not create them, so this is reported as
    // "unavailable".
    const auto r2 = openEmbeddedDatabase(dir.filePath(QStringLiteral("missing/dir/db.sqlite")));
    ASSERT_FALSE(r2.ok());
    EXPECT_EQ(r2.error().code, QStringLiteral("unavailable"));
}

} // namespace
} // namespace orv::db::test
