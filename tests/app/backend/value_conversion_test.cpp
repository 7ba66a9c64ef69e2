/*
 * Checks the conversion between stored records (db::Map) and the application's QVariantMap in both
 * directions, together with the helpers next to it: folding of dotted keys, CSS colour text, typed
 * lists, guarded reads, enum text and the serialisation of one struct. The tests build their input
 * in memory and compare it with literal results, so they need no database and no order among
 * themselves. Lists get special attention, because their first element decides how the rest is
 * treated. Unreadable lists must raise RecordReadError, which safeGet turns into an absent value.
 */
#include "backend/schema/enums/enums.h"
#include "backend/schema/structs/pausa_pranzo_effettiva_struct.h"
#include "backend/schema/util/firestore_util.h"
#include "backend/schema/util/schema_util.h"
#include "platform/core/clock.h"
#include "platform/core/result.h"

#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Entries land in a map sorted by key, so the order they are written in has no effect on a
// comparison; a repeated key would keep its last value.
QVariantMap vm(std::initializer_list<std::pair<QString, QVariant>> entries) {
    QVariantMap m;
    for (const auto &e : entries)
        m.insert(e.first, e.second);
    return m;
}

// Stored integers are read as qint64, while a bare 1 in a vm() list is an int; this helper gives
// expected values the type that the reader produces.
QVariant whole(qint64 v) {
    return QVariant::fromValue<qint64>(v);
}

const db::Timestamp kTs{1767225600, 123000000}; // 2026-01-01T00:00:00.123Z
// One day (86400 s) after the whole second of kTs and without a fraction, so the two cannot be
// confused when both sit in one list.
const db::Timestamp kTs2{1767312000, 0};

// The name is printed when a row fails, since all rows share one EXPECT line.
struct MergeCase {
    const char *name;
    QVariantMap input;
    QVariantMap expected;
};

} // namespace

TEST(MergeNestedFields, FoldsDottedKeysAsStored) {
    // Folding merges one level deep. "a.y" added to {a: {x: 1}} keeps x and gives {x: 1, y: 2},
    // but "a.b.y" added to {a: {b: {x: 1}}} replaces the whole of b, so x is lost and {a: {b: {y:
    // 2}}} remains. A plain value under the prefix gives way to the map: a = 5 disappears once
    // "a.b" is folded.
    const std::vector<MergeCase> cases = {
        {"siblings", vm({{"a.b", 1}, {"a.c", 2}, {"d", 3}}),
         vm({{"d", 3}, {"a", vm({{"b", 1}, {"c", 2}})}})},
        {"merges into an existing map", vm({{"a", vm({{"x", 1}})}, {"a.y", 2}}),
         vm({{"a", vm({{"x", 1}, {"y", 2}})}})},
        {"replaces a nested map (shallow)", vm({{"a", vm({{"b", vm({{"x", 1}})}})}, {"a.b.y", 2}}),
         vm({{"a", vm({{"b", vm({{"y", 2}})}})}})},
        {"loses a plain value", vm({{"a", 5}, {"a.b", 1}}), vm({{"a", vm({{"b", 1}})}})},
        {"folds inside nested maps", vm({{"m", vm({{"p.q", 1}})}}),
         vm({{"m", vm({{"p", vm({{"q", 1}})}})}})},
        {"no dots unchanged", vm({{"a", 1}, {"b", "x"}}), vm({{"a", 1}, {"b", "x"}})},
    };
    for (const MergeCase &c : cases) {
        // The call gets a copy, so the table row stays as written whatever happens to the
        // argument.
        QVariantMap m = c.input;
        EXPECT_EQ(mergeNestedFields(m), c.expected) << c.name;
    }
}

TEST(MapFromFirestore, EveryKindReadsIntoItsApplicationForm) {
    db::Map nested;
    nested.insert("n", db::Value(1));
    db::Map stored;
    stored.insert("null", db::Value());
    stored.insert("bool", db::Value(true));
    stored.insert("int", db::Value(42));
    stored.insert("double", db::Value(2.5));
    stored.insert("ts", db::Value(kTs));
    stored.insert("text", db::Value("ciao"));
    stored.insert("bytes", db::Value::bytes(QByteArray("\x01\x02", 2)));
    stored.insert("ref", db::Value::reference("users/u1"));
    stored.insert("geo", db::Value(db::GeoPoint{45.5, 9.25}));
    stored.insert("list", db::Value(db::Array{db::Value("a"), db::Value("b")}));
    stored.insert("map", db::Value(nested));

    const QVariantMap app = mapFromFirestore(stored);
    EXPECT_FALSE(app.value("null").isValid());
    EXPECT_EQ(app.value("bool").metaType().id(), QMetaType::Bool);
    // toLongLong() would succeed on an int as well, so the exact type needs a check of its own.
    EXPECT_EQ(app.value("int").metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(app.value("int").toLongLong(), 42);
    EXPECT_EQ(app.value("double").metaType().id(), QMetaType::Double);
    const QDateTime dt = app.value("ts").toDateTime();
    // The company's clock, whatever the machine's zone.
    EXPECT_EQ(dt.timeZone(), core::romeTimeZone());
    EXPECT_EQ(dt.toMSecsSinceEpoch(), 1767225600123);
    // Midnight UTC is 01:00 in Rome in January (UTC+1); the 123000000 ns of kTs survive as 123 ms.
    EXPECT_EQ(dt.time(), QTime(1, 0, 0, 123));
    EXPECT_EQ(app.value("text").toString(), "ciao");
    EXPECT_EQ(app.value("bytes").toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(app.value("ref").value<db::DocumentReference>().path(), "users/u1");
    EXPECT_EQ(app.value("geo").value<LatLng>(), (LatLng{45.5, 9.25}));
    EXPECT_EQ(app.value("list").toList(), (QVariantList{"a", "b"}));
    EXPECT_EQ(app.value("map").toMap(), vm({{"n", whole(1)}}));
    // value() gives an invalid QVariant for a null and for a missing key alike, so it is the size
    // that shows the null entry was kept.
    EXPECT_EQ(app.size(), stored.size());
}

// A timestamp, a geo point or a map in first place binds the elements after it to the same kind.
// Text in first place does not: {"a", 1} is still readable.
TEST(MapFromFirestore, ListsAreReadByTheirFirstElement) {
    struct Case {
        const char *name;
        db::Array list;
        bool readable;
    };
    db::Map inner;
    inner.insert("k", db::Value("v"));
    inner.insert("firestoreUtilData", db::Value(1));
    const std::vector<Case> cases = {
        {"empty", {}, true},
        {"texts", {db::Value("a"), db::Value(1)}, true},
        {"timestamps", {db::Value(kTs), db::Value(kTs2)}, true},
        {"timestamp then text", {db::Value(kTs), db::Value("x")}, false},
        {"geo then number", {db::Value(db::GeoPoint{1, 2}), db::Value(3)}, false},
        {"maps", {db::Value(inner), db::Value(inner)}, true},
        {"map then text", {db::Value(inner), db::Value("x")}, false},
    };
    for (const Case &c : cases) {
        db::Map stored;
        stored.insert("l", db::Value(c.list));
        if (!c.readable) {
            // One wrong element fails the read of the whole record; it is neither skipped nor
            // turned into null.
            EXPECT_THROW(mapFromFirestore(stored), RecordReadError) << c.name;
            continue;
        }
        const QVariantList read = mapFromFirestore(stored).value("l").toList();
        // Must be an ASSERT: the at() calls below need the elements to exist.
        ASSERT_EQ(read.size(), c.list.size()) << c.name;
        // An empty list has no first() to switch on.
        if (c.list.isEmpty())
            continue;
        switch (c.list.first().kind()) {
        case db::Value::Kind::Timestamp:
            // Looks at the second element, to show that conversion goes on past the one that
            // decided the kind.
            EXPECT_EQ(read.at(1).toDateTime().toMSecsSinceEpoch(), kTs2.toMSecsSinceEpoch());
            break;
        case db::Value::Kind::Map:
            // Maps inside lists lose the reserved key too.
            EXPECT_EQ(read.at(0).toMap(), vm({{"k", "v"}})) << c.name;
            break;
        default:
            EXPECT_EQ(read.at(0).toString(), "a") << c.name;
        }
    }
}

TEST(MapFromFirestore, ReservedKeyNeverReachesTheData) {
    db::Map deeper;
    deeper.insert("firestoreUtilData", db::Value("x"));
    deeper.insert("z", db::Value(1));
    db::Map nested;
    nested.insert("firestoreUtilData", db::Value("x"));
    nested.insert("deeper", db::Value(deeper));
    db::Map stored;
    stored.insert("firestoreUtilData", db::Value(true));
    // This key equals the reserved one only after folding: "a.firestoreUtilData" and "a.b" go into
    // one map "a", of which {b: 2} must be all that is left.
    stored.insert("a.firestoreUtilData", db::Value(1));
    stored.insert("a.b", db::Value(2));
    stored.insert("m", db::Value(nested));

    const QVariantMap app = mapFromFirestore(stored);
    // Comparing the whole map catches a reserved key left at any of the depths used above.
    EXPECT_EQ(app,
              vm({{"a", vm({{"b", whole(2)}})}, {"m", vm({{"deeper", vm({{"z", whole(1)}})}})}}));
}

TEST(MapToFirestore, EveryKindWritesInStoredForm) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC);
    QVariantMap app = vm({
        {"null", QVariant()},
        {"bool", false},
        {"int", 7},
        {"double", 1.5},
        {"when", when},
        {"text", "t"},
        {"bytes", QByteArray("\x00\x01", 2)},
        {"ref", QVariant::fromValue(db::DocumentReference("users/u1"))},
        {"geo", QVariant::fromValue(LatLng{1.5, 2.5})},
        {"color", QColor(255, 0, 0)},
        {"size", QVariant::fromValue(Taglie::XL)},
        {"texts", QStringList{"a", "b"}},
        {"geos",
         QVariantList{QVariant::fromValue(LatLng{1, 2}), QVariant::fromValue(LatLng{3, 4})}},
        {"sizes", QVariantList{QVariant::fromValue(Taglie::S), QVariant::fromValue(Taglie::M)}},
        {"increment", QVariant::fromValue(db::FieldValue::increment(1))},
        {"firestoreUtilData", 1},
        {"map", vm({{"firestoreUtilData", 1}, {"c", QColor(0, 0, 255, 0x80)}})},
    });
    const db::Map stored = mapToFirestore(app);
    EXPECT_FALSE(stored.contains("firestoreUtilData"));
    EXPECT_TRUE(stored.value("null").isNull());
    EXPECT_EQ(stored.value("bool"), db::Value(false));
    EXPECT_EQ(stored.value("int"), db::Value(7));
    EXPECT_EQ(stored.value("double"), db::Value(1.5));
    // 1767225600123 ms splits into 1767225600 s and 123 ms, which is 123000000 ns.
    EXPECT_EQ(stored.value("when"), db::Value(db::Timestamp{1767225600, 123000000}));
    EXPECT_EQ(stored.value("text"), db::Value("t"));
    // The length is given because the first byte is zero; read as a C string, the literal would
    // end there and be empty.
    EXPECT_EQ(stored.value("bytes"), db::Value::bytes(QByteArray("\x00\x01", 2)));
    EXPECT_EQ(stored.value("ref"), db::Value::reference("users/u1"));
    EXPECT_EQ(stored.value("geo"), db::Value(db::GeoPoint{1.5, 2.5}));
    // ff, 00 and 00 are all doubled digits, so each shrinks to one. The colour inside "map" stays
    // long because its alpha, 80, is not doubled.
    EXPECT_EQ(stored.value("color"), db::Value("#f00"));
    EXPECT_EQ(stored.value("size"), db::Value("XL"));
    EXPECT_EQ(stored.value("texts"), db::Value(db::Array{db::Value("a"), db::Value("b")}));
    EXPECT_EQ(stored.value("geos"),
              db::Value(db::Array{db::Value(db::GeoPoint{1, 2}), db::Value(db::GeoPoint{3, 4})}));
    EXPECT_EQ(stored.value("sizes"), db::Value(db::Array{db::Value("S"), db::Value("M")}));
    // An increment is an instruction to the database rather than data, so it must pass through
    // unchanged.
    EXPECT_EQ(stored.value("increment"), db::FieldValue::increment(1));
    db::Map expectedMap;
    expectedMap.insert("c", db::Value("#0000ff80"));
    EXPECT_EQ(stored.value("map"), db::Value(expectedMap));
    // With no first element to pick a conversion by, an empty list still has to arrive as an empty
    // array.
    EXPECT_EQ(mapToFirestore({{"empty", QVariantList()}}).value("empty"), db::Value(db::Array{}));
}

TEST(MapToFirestore, MixedListsThatStartWithAConvertedKindFail) {
    // Each list opens with a value that needs converting and goes on with one that cannot be
    // converted the same way. Writing must fail rather than store half a list.
    const std::vector<std::pair<const char *, QVariantList>> cases = {
        {"LatLng then text", {QVariant::fromValue(LatLng{1, 2}), "x"}},
        {"colour then text", {QColor(Qt::red), "x"}},
        {"enum then number", {QVariant::fromValue(Taglie::L), 3}},
        {"map then text", {vm({{"a", 1}}), "x"}},
    };
    for (const auto &[name, list] : cases)
        EXPECT_THROW(mapToFirestore({{"l", list}}), RecordReadError) << name;
}

TEST(CssColor, WrittenInTheShortestForm) {
    // The short form needs every pair to be a doubled digit, alpha included: 11 22 33 44 gives
    // #1234, while 00 00 ff 80 stays #0000ff80. Alpha comes last and is left out for an opaque
    // colour.
    const std::vector<std::pair<QColor, QString>> cases = {
        {QColor(255, 255, 255), "#fff"},         {QColor(0x0a, 0x0b, 0x0c, 0x80), "#0a0b0c80"},
        {QColor(0x11, 0x22, 0x33), "#123"},      {QColor(0x12, 0x34, 0x56), "#123456"},
        {QColor(0, 0, 0xff, 0x80), "#0000ff80"}, {QColor(0x11, 0x22, 0x33, 0x44), "#1234"},
    };
    for (const auto &[color, text] : cases)
        EXPECT_EQ(colorToCssText(color), text) << text.toStdString();
}

TEST(GetDataList, CastsEveryElementOrFails) {
    // Something that is not a list counts as absent, whereas a list with a wrong element throws,
    // as the last three checks show.
    EXPECT_FALSE(getDataList<qint64>(QVariant("text")).has_value());
    EXPECT_FALSE(getDataList<QString>(QVariant()).has_value());
    // 2.0 passes as a qint64 because nothing is lost; 2.5 is refused below instead of being
    // rounded.
    EXPECT_EQ(getDataList<qint64>(QVariantList{1, 2.0}), (QList<qint64>{1, 2}));
    EXPECT_EQ(getDataList<double>(QVariantList{1, 2.5}), (QList<double>{1.0, 2.5}));
    EXPECT_THROW(getDataList<qint64>(QVariantList{1, 2.5}), RecordReadError);
    EXPECT_THROW(getDataList<QString>(QVariantList{"a", QVariant()}), RecordReadError);
    // QVariant itself could turn 1 into "1", but the cast must not do so.
    EXPECT_THROW(getDataList<QString>(QVariantList{"a", 1}), RecordReadError);
}

TEST(SafeGet, TurnsAFailureIntoAbsentAndReportsIt) {
    QStringList reported;
    const auto reporter = [&](const QString &failure) { reported.append(failure); };
    EXPECT_EQ(safeGet([] { return 3; }, reporter), std::optional<int>(3));
    EXPECT_EQ(safeGet([]() -> int { throw RecordReadError("bad"); }, reporter), std::nullopt);
    // A failed Result is treated like an exception; its message "worse" is reported, not its code
    // "x".
    EXPECT_EQ(safeGet([] { return core::Result<int>::failure("x", "worse"); }, reporter),
              std::nullopt);
    EXPECT_EQ(safeGet([]() -> int { throw RecordReadError("silent"); }), std::nullopt);
    // Two entries only: the success reported nothing, and the "silent" failure was given no
    // reporter.
    EXPECT_EQ(reported, (QStringList{"bad", "worse"}));
}

TEST(Taglie, NamesTextFormAndReading) {
    EXPECT_EQ(enumValues<Taglie>(), (QList<Taglie>{Taglie::S, Taglie::M, Taglie::L, Taglie::XL}));
    EXPECT_EQ(enumName(Taglie::XL), "XL");
    // This form is for display and does not read back: "Taglie.XL" is among the refused readings
    // below.
    EXPECT_EQ(toString(Taglie::XL), "Taglie.XL");
    // Only the exact stored text reads back.
    const struct {
        const char *text;
        std::optional<Taglie> value;
    } readings[] = {
        {"XL", Taglie::XL},
        {"S", Taglie::S},
        {"xl", std::nullopt},
        {"", std::nullopt},
        {"XXL", std::nullopt},
        {" XL", std::nullopt},
        {"Taglie.XL", std::nullopt},
        {"Taglie::XL", std::nullopt},
        {"EnumsMeta::XL", std::nullopt},
        {"orv::EnumsMeta::Taglie::XL", std::nullopt},
    };
    for (const auto &r : readings)
        EXPECT_EQ(deserializeEnum<Taglie>(QString::fromLatin1(r.text)), r.value) << r.text;
    // AlignLeft is a genuine key of this Qt enum and is still not read.
    EXPECT_EQ(deserializeEnum<Qt::AlignmentFlag>("AlignLeft"), std::nullopt);
    EXPECT_EQ(deserializeFromList(enumValues<Taglie>(), "M"), Taglie::M);
    EXPECT_EQ(deserializeFromList(enumValues<Taglie>(), "m"), std::nullopt);
}

TEST(PausaPranzoEffettivaStruct, MapsSerialisationEqualityAndHash) {
    const PausaPranzoEffettivaStruct onlyFlag(false, std::nullopt, std::nullopt);
    EXPECT_EQ(QJsonDocument::fromJson(onlyFlag.serialize().toUtf8()).object().keys(),
              QStringList{"attiva"});
    // The flag is written as the text "false", not as a JSON boolean, and absent times leave no
    // key behind.
    EXPECT_EQ(onlyFlag.serialize(), "{\"attiva\":\"false\"}");

    // 2026-01-01T10:00:00Z; the end is one hour later.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1767261600000, Qt::UTC);
    const QDateTime end = start.addSecs(3600);
    const PausaPranzoEffettivaStruct a(true, start, end);
    const PausaPranzoEffettivaStruct b(true, start, end);
    const PausaPranzoEffettivaStruct noEnd(true, start, std::nullopt);
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or QHash and QSet would treat them as different keys.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == noEnd);
    EXPECT_EQ(a.toMap(), vm({{"attiva", true}, {"inizio", start}, {"fine", end}}));
    // The UTC start becomes "u" followed by its milliseconds since the epoch, while toMap() above
    // keeps the QDateTime itself.
    EXPECT_EQ(noEnd.toSerializableMap(),
              vm({{"attiva", "true"}, {"inizio", QStringLiteral("u1767261600000")}}));
    EXPECT_TRUE(a.toString().startsWith("PausaPranzoEffettivaStruct({attiva: true, "));
}
