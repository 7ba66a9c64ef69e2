// The query semantics every backend must share, checked against the cloud
// database's own server when the table was written: one collection whose field
// "v" holds a value of every kind (and one document without it).

#include "conformance_backends.h"
#include "db_fixture.h"

#include <cmath>
#include <limits>

namespace orv::db::test {
namespace {

const QString kMixed = QStringLiteral("mixed");
const FieldPath kV = QStringLiteral("v");

// Seconds 100, at and around .123456 (written with nanoseconds: stored to the
// microsecond).
Timestamp at(qint32 nanos) {
    // The argument is the whole fraction of the second: at(123'456'789) is 100.123456789 seconds.
    return Timestamp{100, nanos};
}

// The ids matter as much as the values, because they decide ties: mz and i0 are both zero, d1 and
// i1 are both one, and ts1 and ts2 become equal once cut to the microsecond. The last document,
// ms, has no "v" and must stay out of every result. A document added here changes the expected
// lists of many cases.
QList<std::pair<QString, Map>> mixedDocuments() {
    const auto v = [](const Value &value) { return Map{{QStringLiteral("v"), value}}; };
    return {
        {QStringLiteral("n0"), v(Value())},
        {QStringLiteral("f0"), v(false)},
        {QStringLiteral("t1"), v(true)},
        {QStringLiteral("nan"), v(std::nan(""))},
        {QStringLiteral("mz"), v(-0.0)},
        {QStringLiteral("i0"), v(0)},
        {QStringLiteral("i1"), v(1)},
        {QStringLiteral("d1"), v(1.0)},
        {QStringLiteral("d25"), v(2.5)},
        {QStringLiteral("im"), v(-7)},
        {QStringLiteral("ts1"), v(at(123'456'789))},
        {QStringLiteral("ts2"), v(at(123'456'790))}, // one nanosecond later
        {QStringLiteral("ts3"), v(at(123'457'000))},
        {QStringLiteral("s1"), v(QStringLiteral("1"))},
        {QStringLiteral("sa"), v(QStringLiteral("abc"))},
        {QStringLiteral("by"), v(Value::bytes(QByteArray("\x01", 1)))},
        {QStringLiteral("rf"), v(Value::reference(QStringLiteral("mixed/n0")))},
        {QStringLiteral("gp"), v(GeoPoint{1, 2})},
        {QStringLiteral("ar"), v(Array{1, 2})},
        {QStringLiteral("an"), v(Array{Value(), QStringLiteral("x")})},
        {QStringLiteral("mp"), v(Map{{QStringLiteral("x"), 1}})},
        {QStringLiteral("ms"), Map{{QStringLiteral("w"), 1}}},
    };
}

// One query and its outcome: either the expected ids or, with expected left null, the code of the
// refusal. build adds its filters, order and limits to a plain query on the mixed collection.
struct Case {
    const char *name;
    std::function<Query(Query)> build;
    const char *expected;        // ids in order, separated by blanks
    const char *error = nullptr; // the error code instead, for a refused query
};

// The numbers from 0 to n - 1, so numbers(30) also holds the 0 and 1 that some documents match.
Array numbers(int n) {
    Array out;
    for (int i = 0; i < n; ++i)
        out.append(i);
    return out;
}

const std::vector<Case> &cases() {
    // The table is static and outlives this local, so the lambdas must capture nan by value; a
    // reference would dangle after the first call.
    const double nan = std::nan("");
    static const std::vector<Case> table = {
        // Order across kinds: null, booleans, NaN, numbers, timestamps, strings,
        // bytes, references, geo points, arrays, maps; ties by id.
        {"order ascending, missing field left out", [](Query q) { return q.orderBy(kV); },
         "n0 f0 t1 nan im i0 mz d1 i1 d25 ts1 ts2 ts3 s1 sa by rf gp an ar mp"},
        {"order descending, ties by id descending",
         [](Query q) { return q.orderBy(kV, Direction::Descending); },
         "mp ar an gp rf by sa s1 ts3 ts2 ts1 d25 i1 d1 mz i0 im nan t1 f0 n0"},
        // Null under inequality.
        {"!= leaves out null and the missing field",
         [](Query q) { return q.where(kV, Op::NotEqual, 1); },
         "f0 t1 nan im i0 mz d25 ts1 ts2 ts3 s1 sa by rf gp an ar mp"},
        {"!= null finds every other value",
         [](Query q) { return q.where(kV, Op::NotEqual, Value()); },
         "f0 t1 nan im i0 mz d1 i1 d25 ts1 ts2 ts3 s1 sa by rf gp an ar mp"},
        {"== null", [](Query q) { return q.where(kV, Op::Equal, Value()); }, "n0"},
        {"== NaN", [nan](Query q) { return q.where(kV, Op::Equal, nan); }, "nan"},
        {"!= NaN leaves out NaN and null",
         [nan](Query q) { return q.where(kV, Op::NotEqual, nan); },
         "f0 t1 im i0 mz d1 i1 d25 ts1 ts2 ts3 s1 sa by rf gp an ar mp"},
        {"not-in leaves out null and the missing field",
         [](Query q) {
             // Integers and doubles compare by value, so the 1 in the list shuts out d1 (1.0) as
             // well as i1; "abc" shuts out sa.
             return q.where(kV, Op::NotIn, Array{1, QStringLiteral("abc")});
         },
         "f0 t1 nan im i0 mz d25 ts1 ts2 ts3 s1 by rf gp an ar mp"},
        {"not-in with null in the list matches nothing",
         [](Query q) {
             // One null empties the whole result, even for values that differ from everything else
             // in the list.
             return q.where(kV, Op::NotIn, Array{Value(), 1});
         },
         ""},
        {"not-in with NaN in the list excludes nothing",
         [nan](Query q) { return q.where(kV, Op::NotIn, Array{nan}); },
         "f0 t1 nan im i0 mz d1 i1 d25 ts1 ts2 ts3 s1 sa by rf gp an ar mp"},
        {"not-in ordered descending with a limit",
         [](Query q) {
             // The limit counts from the end of the order asked for: the four highest values by
             // kind are the map, the two arrays and the geo point.
             return q.where(kV, Op::NotIn, Array{1}).orderBy(kV, Direction::Descending).limit(4);
         },
         "mp ar an gp"},
        // Null (and NaN) inside a value list equal nothing.
        {"in: null in the list matches nothing, the rest match",
         [](Query q) {
             // Without an order of its own, an "in" query answers by id, not by value: d1 i1 sa.
             // The not-in cases above come back in order of value instead.
             return q.where(kV, Op::In, Array{Value(), 1, QStringLiteral("abc")});
         },
         "d1 i1 sa"},
        {"in: NaN in the list matches nothing",
         [nan](Query q) { return q.where(kV, Op::In, Array{nan}); }, ""},
        {"array-contains null matches nothing",
         [](Query q) { return q.where(kV, Op::ArrayContains, Value()); }, ""},
        {"array-contains", [](Query q) { return q.where(kV, Op::ArrayContains, "x"); }, "an"},
        {"array-contains-any: null in the list matches nothing",
         [](Query q) {
             // The document an does hold a null element and is still not found; only ar matches,
             // through its 2.
             return q.where(kV, Op::ArrayContainsAny, Array{Value(), 2});
         },
         "ar"},
        // Arrays inside in and not-in.
        {"in with an array value",
         [](Query q) {
             // The inner array is one value to compare as a whole, so ar matches because it equals
             // [1, 2], not because it holds a 1 or a 2.
             return q.where(kV, Op::In, Array{Array{1, 2}});
         },
         "ar"},
        {"not-in with an array value",
         [](Query q) {
             // Only ar is shut out by the list; an is an array too but differs in content. n0 and
             // ms are absent by the rule for null and missing fields.
             return q.where(kV, Op::NotIn, Array{Array{1, 2}});
         },
         "f0 t1 nan im i0 mz d1 i1 d25 ts1 ts2 ts3 s1 sa by rf gp an mp"},
        {"array-contains-any with an array value is refused",
         [](Query q) {
             // An array cannot be searched for as an element, although the same list is accepted
             // by "in" and not-in above.
             return q.where(kV, Op::ArrayContainsAny, Array{Array{1, 2}});
         },
         nullptr, code::InvalidArgument},
        // Zero and NaN.
        {"== 0 matches -0.0", [](Query q) { return q.where(kV, Op::Equal, 0); }, "i0 mz"},
        {"== -0.0 matches 0", [](Query q) { return q.where(kV, Op::Equal, -0.0); }, "i0 mz"},
        {"in [0] matches -0.0", [](Query q) { return q.where(kV, Op::In, Array{0}); }, "i0 mz"},
        {"< number leaves out NaN", [](Query q) { return q.where(kV, Op::Less, 1); }, "im i0 mz"},
        {">= -infinity leaves out NaN",
         [](Query q) {
             // A range stays within the kind of its bound: the lowest possible number lets in all
             // the numbers, but neither NaN, which sorts before them, nor the timestamps and other
             // kinds that sort after them.
             return q.where(kV, Op::GreaterOrEqual, -std::numeric_limits<double>::infinity());
         },
         "im i0 mz d1 i1 d25"},
        {"< NaN matches nothing", [nan](Query q) { return q.where(kV, Op::Less, nan); }, ""},
        {">= NaN matches nothing", [nan](Query q) { return q.where(kV, Op::GreaterOrEqual, nan); },
         ""},
        {"> false", [](Query q) { return q.where(kV, Op::Greater, false); }, "t1"},
        // Timestamps are stored to the microsecond; query values are not cut.
        {"== a timestamp with nanoseconds finds nothing stored",
         [](Query q) { return q.where(kV, Op::Equal, at(123'456'789)); }, ""},
        {"== the stored microsecond",
         [](Query q) { return q.where(kV, Op::Equal, at(123'456'000)); }, "ts1 ts2"},
        {"< one nanosecond past the stored value",
         [](Query q) { return q.where(kV, Op::Less, at(123'456'001)); }, "ts1 ts2"},
        {"<= a timestamp with nanoseconds",
         [](Query q) { return q.where(kV, Op::LessOrEqual, at(123'456'789)); }, "ts1 ts2"},
        {">= one nanosecond past the stored value",
         [](Query q) { return q.where(kV, Op::GreaterOrEqual, at(123'456'001)); }, "ts3"},
        // Cursors.
        {"start after a value, ascending", [](Query q) { return q.orderBy(kV).startAfter({1}); },
         "d25 ts1 ts2 ts3 s1 sa by rf gp an ar mp"},
        {"start after a value, descending",
         [](Query q) { return q.orderBy(kV, Direction::Descending).startAfter({1}); },
         "mz i0 im nan t1 f0 n0"},
        {"start at null with a limit",
         [](Query q) { return q.orderBy(kV).startAt({Value()}).limit(3); }, "n0 f0 t1"},
        {"start after a timestamp with nanoseconds",
         [](Query q) { return q.orderBy(kV).startAfter({at(123'456'789)}).limit(3); }, "ts3 s1 sa"},
        {"start after a document breaks the tie by id",
         [](Query q) {
             // A snapshot as cursor carries the id along with the value. d1 and i1 tie at 1, so
             // starting after d1 still gives i1, while startAfter({1}) above skips both and begins
             // at d25.
             const DocumentSnapshot d1(Database::doc(QStringLiteral("mixed/d1")),
                                       Map{{QStringLiteral("v"), 1.0}});
             return q.orderBy(kV).startAfter(d1).limit(3);
         },
         "i1 d25 ts1"},
        // List sizes.
        {"in takes 30 values", [](Query q) { return q.where(kV, Op::In, numbers(30)); },
         "d1 i0 i1 mz"},
        {"in refuses 31 values", [](Query q) { return q.where(kV, Op::In, numbers(31)); }, nullptr,
         code::InvalidArgument},
        {"not-in takes 10 values", [](Query q) { return q.where(kV, Op::NotIn, numbers(10)); },
         "f0 t1 nan im d25 ts1 ts2 ts3 s1 sa by rf gp an ar mp"},
        {"not-in refuses 11 values", [](Query q) { return q.where(kV, Op::NotIn, numbers(11)); },
         nullptr, code::InvalidArgument},
        {"array-contains-any refuses 31 values",
         [](Query q) { return q.where(kV, Op::ArrayContainsAny, numbers(31)); }, nullptr,
         code::InvalidArgument},
    };
    return table;
}

QString idsOf(const QuerySnapshot &snapshot) {
    QStringList out;
    for (const auto &d : snapshot.docs)
        out << d.id();
    return out.join(QLatin1Char(' '));
}

// Each test gets a folder and a database of its own, filled with the mixed documents, so writes in
// one test do not show in another. db is declared after dir and is therefore released before the
// folder is removed.
class Conformance : public ::testing::TestWithParam<ConformanceBackend> {
protected:
    QTemporaryDir dir;
    std::shared_ptr<Database> db;

    void SetUp() override {
        QString skip;
        db = GetParam().open(dir.path(), &skip);
        // A skip or a failed assertion here also keeps the test body from running, so the tests
        // can use db without checking it.
        if (!db && !skip.isEmpty())
            GTEST_SKIP() << qPrintable(skip);
        ASSERT_TRUE(db) << "the backend did not open";
        for (const auto &[id, data] : mixedDocuments()) {
            const auto st = run(db->set(Database::doc(kMixed + QLatin1Char('/') + id), data));
            ASSERT_TRUE(st.ok()) << qPrintable(id) << ": " << qPrintable(st.error().message);
        }
    }

    static Query mixed() { return Database::collection(kMixed); }
};

TEST_P(Conformance, TableOfCases) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // The same query is read and counted, since a backend may do the two in different ways;
        // both must give the same documents, limits and cursors included.
        const Query query = c.build(mixed());
        const auto r = run(db->get(query));
        const auto n = run(db->count(query));
        if (c.error) {
            // A query that goes through has no error code to show, so it fails this comparison; a
            // refusal for some other reason fails it too.
            EXPECT_EQ(r.ok() ? QString() : r.error().code, QString::fromLatin1(c.error));
            EXPECT_EQ(n.ok() ? QString() : n.error().code, QString::fromLatin1(c.error));
            continue;
        }
        // The failure is noted and the loop goes on, so one broken case does not hide the results
        // of those after it.
        if (!r.ok() || !n.ok()) {
            ADD_FAILURE() << qPrintable(r.ok() ? n.error().message : r.error().message);
            continue;
        }
        EXPECT_EQ(idsOf(r.value()), QString::fromLatin1(c.expected));
        EXPECT_EQ(n.value(), r->docs.size());
    }
}

// A written timestamp reads back to the microsecond; a live query sees writes
// move documents in and out under the same rules as a one-shot read.
// What one backend refuses the other refuses too, before storing anything,
// with the same words.
TEST_P(Conformance, RefusedWritesAndQueries) {
    // U+DC00 is the second half of a surrogate pair; with no first half before it the string is
    // not valid UTF-16 and has no proper UTF-8 form.
    const QString lone = QString(QChar(0xDC00)) + QStringLiteral("x");
    // The messages are compared word for word, so a change of wording in a backend has to be made
    // in every backend and here.
    const QString surrogate = QStringLiteral("Testo UTF-16 non valido (surrogato spaiato)");
    struct Refused {
        const char *name;
        std::function<core::Status(Database &)> attempt;
        QString message;
    };
    const std::vector<Refused> rows = {
        {"unpaired surrogate in a string value",
         [&](Database &d) {
             return run(d.set(Database::doc(QStringLiteral("r/a")), {{"t", lone}}));
         },
         surrogate},
        {"unpaired surrogate in an array element",
         [&](Database &d) {
             return run(d.set(Database::doc(QStringLiteral("r/a")), {{"t", Array{lone}}}));
         },
         surrogate},
        {"unpaired surrogate in an updated value",
         [&](Database &d) {
             // The first write of the batch is valid by itself. As r/a must not exist afterwards,
             // this also checks that a refused batch stores none of its writes.
             return run(
                 d.batch()
                     .set(Database::doc(QStringLiteral("r/a")), {{"n", 1}})
                     .update(Database::doc(QStringLiteral("r/a")), Map{{QStringLiteral("t"), lone}})
                     .commit());
         },
         surrogate},
        {"document over 1 MiB",
         [&](Database &d) {
             // 1 MiB is 1,048,576 bytes; 1,100,000 characters of one byte each pass it with the
             // text alone.
             return run(d.set(Database::doc(QStringLiteral("r/a")),
                              {{"t", QString(1'100'000, QLatin1Char('x'))}}));
         },
         QStringLiteral("Il documento r/a supera 1 MiB")},
    };
    for (const Refused &row : rows) {
        SCOPED_TRACE(row.name);
        const core::Status status = row.attempt(*db);
        EXPECT_EQ(status.errorCode(), QStringLiteral("invalid-argument"));
        // The message is read only when there is an error; a write that was wrongly accepted has
        // already failed the check of the code.
        if (!status.ok()) {
            EXPECT_EQ(status.error().message, row.message);
        }
        // The rows share the path r/a, so a document stored by one of them would also make the
        // rows after it fail here.
        EXPECT_FALSE(run(db->get(Database::doc(QStringLiteral("r/a"))))->exists());
    }
    // A query for such a value matches nothing stored as "?".
    ASSERT_TRUE(
        run(db->set(Database::doc(QStringLiteral("r/q")), {{"v", QStringLiteral("?x")}})).ok());
    // The stored "?x" is what the bad string would look like with its unpaired half replaced by a
    // question mark. The query must be refused with an error; neither that document nor an empty
    // result will do.
    const auto query =
        run(db->get(Database::collection(QStringLiteral("r")).query().where(kV, Op::Equal, lone)));
    EXPECT_EQ(query.errorCode(), QStringLiteral("invalid-argument"));
}

TEST_P(Conformance, LiveQueryFollowsWrites) {
    // Written as .123456789 and read back as .123456: the rest is cut off, not rounded, which
    // would give .123457.
    const auto ts1 = run(db->get(Database::doc(QStringLiteral("mixed/ts1"))));
    ASSERT_TRUE(ts1.ok());
    EXPECT_EQ(ts1->get(kV), Value(at(123'456'000)));

    // Only the latest snapshot is kept, so the waits below look at its content and not at a number
    // of snapshots. It is declared before the registration because the callback writes to it by
    // reference.
    std::optional<QuerySnapshot> last;
    // The null in the list matches nothing, so n0 stays out at first; 0 matches both i0 and mz
    // (-0.0), and 2.5 matches d25. The ids come in id order.
    auto registration = db->listen(mixed().where(kV, Op::In, Array{Value(), 0, 2.5}),
                                   [&](const QuerySnapshot &s) { last = s; });
    ASSERT_TRUE(spinUntil([&] { return last.has_value(); }, 10'000));
    EXPECT_EQ(idsOf(*last), QStringLiteral("d25 i0 mz"));

    // Replaces the whole document. The ASSERT leaves only this lambda, so after a refused write
    // the test goes on to the wait below, which then runs into its limit.
    const auto write = [&](const char *id, const Value &value) {
        const auto st = run(db->set(Database::doc(kMixed + QLatin1Char('/') + QLatin1String(id)),
                                    Map{{QStringLiteral("v"), value}}));
        ASSERT_TRUE(st.ok()) << qPrintable(st.error().message);
    };
    // Null is in the query's list, yet the document leaves the result: a live query must not treat
    // the two nulls as equal either.
    write("i0", Value()); // now null: leaves
    ASSERT_TRUE(spinUntil([&] { return idsOf(*last) == QStringLiteral("d25 mz"); }, 10'000))
        << qPrintable(idsOf(*last));
    // The double 0.0 equals the integer 0 in the list, so n0 comes in, and by its id it stands
    // last, after mz.
    write("n0", 0.0); // null before, now zero: enters
    ASSERT_TRUE(spinUntil([&] { return idsOf(*last) == QStringLiteral("d25 mz n0"); }, 10'000))
        << qPrintable(idsOf(*last));
}

// Runs each test above once for each backend and ends its name with the backend's, as in
// Db/Conformance.TableOfCases/Embedded.
INSTANTIATE_TEST_SUITE_P(Db, Conformance, ::testing::ValuesIn(conformanceBackends()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orv::db::test
