/*
 * Pins down the text form of route parameters by driving serializeParam and deserializeParam with
 * tables of rows. RoundTrip rows go through both directions, while Unreadable rows hold text that
 * must give an invalid QVariant, with or without a console line. Plain tests at the end cover
 * looser accepted text, values whose type does not match the declared kind, records sent as
 * references, and the dropping of absent map entries. ConsoleCapture has to exist before the calls
 * it observes, and both table suites run registerParamTypes before their first row.
 */
#include "backend/schema/enums/enums.h"
#include "backend/schema/info_utenti_record.h"
#include "backend/schema/structs/pausa_pranzo_effettiva_struct.h"
#include "platform/core/clock.h"
#include "platform/db/path.h"
#include "tessel_flow/router/routes/nav_routes.h"
#include "tessel_flow/router/serialization_util.h"
#include "tessel_flow/utils/tessel_flow_util.h"
#include "tests/support/console_capture.h"

#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace orv {
namespace {

using test::ConsoleCapture;

// The moments end in .123 and .456 seconds, so a text form that rounded to whole seconds would
// fail. They also differ from each other, so a range with its ends swapped is noticed.
const QDateTime kUtc = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
// A local moment is on the company's clock.
const QDateTime kLocal = QDateTime::fromMSecsSinceEpoch(1700000000456, core::romeTimeZone());

// One value, the exact text it must become, and a predicate for what reading that text gives. A
// predicate is used instead of a second value because document and struct rows must read back as
// nothing.
struct RoundTrip {
    const char *name;
    ParamType type;
    QVariant value;
    QString text;
    // Whether the value read back is the value written.
    std::function<bool(const QVariant &)> readBack;
    // Collection names, outermost first, paired by position with the ids in the text; the text
    // carries only ids, so the reader needs them to rebuild a path.
    QStringList collections = {};
    // Set on the enum row only; the other rows pass an invalid meta type.
    QMetaType enumType = {};
};
// The row's name in test names and failures, not a dump of its bytes.
void PrintTo(const RoundTrip &row, std::ostream *os) {
    *os << row.name;
}

// Demands the exact stored type, with no QVariant conversion: an int 2 does not pass for a double
// 2.0. The type test must stay first, since constData is an untyped pointer and the cast is valid
// only once the type is known.
template <typename T> std::function<bool(const QVariant &)> equalTo(T expected) {
    return [expected](const QVariant &v) {
        return v.metaType() == QMetaType::fromType<T>() &&
               *static_cast<const T *>(v.constData()) == expected;
    };
}

// QDateTime equality compares instants, so a UTC moment equals the same instant in Rome. The time
// spec is therefore compared as well, or losing the zone would go unnoticed.
std::function<bool(const QVariant &)> sameMoment(QDateTime expected) {
    return [expected](const QVariant &v) {
        const QDateTime got = v.toDateTime();
        // toDateTime can convert from other types such as a string, so the stored type is checked
        // too.
        return v.metaType().id() == QMetaType::QDateTime && got == expected &&
               got.timeSpec() == expected.timeSpec();
    };
}

std::function<bool(const QVariant &)> nothing() {
    return [](const QVariant &v) { return !v.isValid(); };
}

class ParamRoundTrip : public ::testing::TestWithParam<RoundTrip> {
protected:
    // Runs once before the suite's first test, but after googletest has built the rows, so
    // building a row must not depend on the registration.
    static void SetUpTestSuite() { registerParamTypes(); }
};

TEST_P(ParamRoundTrip, SerialisesAndReadsBack) {
    const RoundTrip &row = GetParam();
    ConsoleCapture warnings;
    const auto text = serializeParam(row.value, row.type);
    // Must be ASSERT, as the optional is dereferenced below.
    ASSERT_TRUE(text.has_value()) << row.name;
    EXPECT_EQ(*text, row.text) << row.name;
    // Reads the text just produced, not row.text, so both halves are exercised on the same string.
    const QVariant back = deserializeParam(*text, row.type, row.collections, row.enumType);
    EXPECT_TRUE(row.readBack(back)) << row.name << " read back as " << back.typeName();
    // Covers both calls above: a good value must pass without any console output, even for rows
    // that read back as nothing.
    EXPECT_TRUE(warnings.lines().isEmpty())
        << warnings.lines().join(QLatin1Char('\n')).toStdString();
}

FFPlace samplePlace() {
    return FFPlace{LatLng{45.5, 9.25},       QStringLiteral("Sede"), QStringLiteral("Via Roma 1"),
                   QStringLiteral("Milano"), QStringLiteral("MI"),   QStringLiteral("Italia"),
                   QStringLiteral("20100")};
}

FFUploadedFile sampleFile() {
    FFUploadedFile f;
    f.name = QStringLiteral("a.png");
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty. The 0xff byte must appear as 255 in the JSON, not as -1. Width stays unset and is
    // written as null.
    f.bytes = QByteArray("\x00\xff\x07", 3);
    f.height = 100.0;
    f.blurHash = QStringLiteral("LKO");
    f.originalFilename = QStringLiteral("orig.png");
    return f;
}

InfoUtentiRecord sampleRecord() {
    return InfoUtentiRecord(db::DocumentReference(QStringLiteral("infoUtenti/abc")), {});
}

PausaPranzoEffettivaStruct sampleStruct() {
    return PausaPranzoEffettivaStruct(true, kUtc, std::nullopt);
}

// Moments are written as milliseconds behind "u" for UTC or "l" for local, and a range joins two
// of them with "|". A whole double keeps its ".0". Colours put alpha last: (0x12, 0x34, 0x56,
// 0x80) gives "#12345680", while opaque red shortens to "#f00". For the path a/x/b/y only the ids
// travel, as "x|y", and the collections {"a", "b"} restore the rest. The struct row takes its
// expected text from serialize() itself, so it checks that the text is passed on, not its layout.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ParamRoundTrip,
    ::testing::Values(
        RoundTrip{"int", ParamType::Int, QVariant::fromValue<qint64>(-42), "-42",
                  equalTo<qint64>(-42)},
        RoundTrip{"double", ParamType::Double, 2.5, "2.5", equalTo<double>(2.5)},
        RoundTrip{"whole double", ParamType::Double, 2.0, "2.0", equalTo<double>(2.0)},
        RoundTrip{"string", ParamType::String, QStringLiteral("Però | a/b"), "Però | a/b",
                  equalTo<QString>(QStringLiteral("Però | a/b"))},
        RoundTrip{"bool", ParamType::Bool, true, "true", equalTo<bool>(true)},
        RoundTrip{"bool false", ParamType::Bool, false, "false", equalTo<bool>(false)},
        RoundTrip{"utc moment", ParamType::DateTime, kUtc, "u1700000000123", sameMoment(kUtc)},
        RoundTrip{"local moment", ParamType::DateTime, kLocal, "l1700000000456",
                  sameMoment(kLocal)},
        RoundTrip{"date range", ParamType::DateRange,
                  QVariant::fromValue(DateTimeRange{kUtc, kLocal}), "u1700000000123|l1700000000456",
                  equalTo(DateTimeRange{kUtc, kLocal})},
        RoundTrip{"point", ParamType::LatLng, QVariant::fromValue(LatLng{45.4642, 9.19}),
                  "45.4642,9.19", equalTo(LatLng{45.4642, 9.19})},
        RoundTrip{"opaque colour", ParamType::Colour, QColor(255, 0, 0), "#f00",
                  equalTo(QColor(255, 0, 0))},
        RoundTrip{"translucent colour", ParamType::Colour, QColor(0x12, 0x34, 0x56, 0x80),
                  "#12345680", equalTo(QColor(0x12, 0x34, 0x56, 0x80))},
        RoundTrip{
            "place", ParamType::FFPlace, QVariant::fromValue(samplePlace()),
            R"({"latLng":"45.5,9.25","name":"Sede","address":"Via Roma 1","city":"Milano","state":"MI","country":"Italia","zipCode":"20100"})",
            equalTo(samplePlace())},
        RoundTrip{
            "uploaded file", ParamType::FFUploadedFile, QVariant::fromValue(sampleFile()),
            R"({"name":"a.png","bytes":[0,255,7],"height":100.0,"width":null,"blurHash":"LKO","originalFilename":"orig.png"})",
            [](const QVariant &v) {
                // Guards the cast below, as in equalTo; the fields are then compared one by one,
                // with width required to be absent.
                if (v.metaType() != QMetaType::fromType<FFUploadedFile>())
                    return false;
                const auto f = *static_cast<const FFUploadedFile *>(v.constData());
                const auto e = sampleFile();
                return f.name == e.name && f.bytes == e.bytes && f.height == e.height && !f.width &&
                       f.blurHash == e.blurHash && f.originalFilename == e.originalFilename;
            }},
        RoundTrip{"json", ParamType::Json, QVariant::fromValue(QJsonValue(QJsonObject{{"a", 1}})),
                  R"({"a":1})", equalTo(QJsonValue(QJsonObject{{"a", 1}}))},
        // A record travels as its reference; read back only through the route's loader.
        RoundTrip{"document", ParamType::Document, QVariant::fromValue(sampleRecord()), "abc",
                  nothing()},
        RoundTrip{"reference",
                  ParamType::DocumentReference,
                  QVariant::fromValue(db::DocumentReference(QStringLiteral("users/abc"))),
                  "abc",
                  equalTo(db::DocumentReference(QStringLiteral("users/abc"))),
                  {"users"}},
        RoundTrip{"nested reference",
                  ParamType::DocumentReference,
                  QVariant::fromValue(db::DocumentReference(QStringLiteral("a/x/b/y"))),
                  "x|y",
                  equalTo(db::DocumentReference(QStringLiteral("a/x/b/y"))),
                  {"a", "b"}},
        RoundTrip{"struct", ParamType::Struct, QVariant::fromValue(sampleStruct()),
                  sampleStruct().serialize(), nothing()},
        RoundTrip{"enum",
                  ParamType::EnumValue,
                  QVariant::fromValue(Taglie::XL),
                  "XL",
                  equalTo(Taglie::XL),
                  {},
                  QMetaType::fromType<Taglie>()}),
    [](const ::testing::TestParamInfo<RoundTrip> &info) {
        // googletest accepts only letters, digits and underscores here and needs unique names, so
        // two rows must not differ merely in punctuation: "a b" and "a-b" would both become "a_b".
        std::string name = info.param.name;
        for (char &c : name) {
            // isalnum is undefined for negative values, which a plain char can hold for non-ASCII
            // bytes.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// Texts that read as nothing; `warns` says whether a console line is due.
struct Unreadable {
    const char *name;
    QString text;
    ParamType type;
    bool warns;
    QStringList collections = {};
};
void PrintTo(const Unreadable &row, std::ostream *os) {
    *os << row.name;
}

class UnreadableParam : public ::testing::TestWithParam<Unreadable> {
protected:
    static void SetUpTestSuite() { registerParamTypes(); }
};

// Each row gets the Taglie meta type, so the enum row fails because of its text "xl" and not for
// want of a type.
TEST_P(UnreadableParam, GivesNothing) {
    const Unreadable &row = GetParam();
    ConsoleCapture warnings;
    const QVariant v =
        deserializeParam(row.text, row.type, row.collections, QMetaType::fromType<Taglie>());
    EXPECT_FALSE(v.isValid()) << row.name << " gave " << v.typeName();
    // Compares only whether something was printed, not how many lines or their wording.
    EXPECT_EQ(!warnings.lines().isEmpty(), row.warns)
        << row.name << ": " << warnings.lines().join(QLatin1Char('\n')).toStdString();
}

// Similar inputs can differ in noise: "1,2,3" has the wrong number of coordinates and is quiet,
// while "1,x" has two parts but a bad number and warns. "a||b" splits into "a", "" and "b",
// matching the three collections in number, so the empty middle id is what gets it refused. The
// struct row is quiet although "{}" is valid JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableParam,
    ::testing::Values(
        Unreadable{"int with letters", "12abc", ParamType::Int, false},
        Unreadable{"double with letters", "abc", ParamType::Double, false},
        Unreadable{"empty date", "", ParamType::DateTime, false},
        Unreadable{"date not a number", "u12x", ParamType::DateTime, false},
        Unreadable{"range of one", "u1", ParamType::DateRange, false},
        Unreadable{"three coordinates", "1,2,3", ParamType::LatLng, false},
        Unreadable{"coordinate not a number", "1,x", ParamType::LatLng, true},
        Unreadable{"not a colour", "#12", ParamType::Colour, true},
        Unreadable{"broken json", "{", ParamType::Json, true},
        Unreadable{"place not an object", "[1]", ParamType::FFPlace, true},
        Unreadable{"file height as text", R"({"height":"x"})", ParamType::FFUploadedFile, true},
        Unreadable{"enum other case", "xl", ParamType::EnumValue, false},
        Unreadable{"empty id", "", ParamType::DocumentReference, true, {"users"}},
        Unreadable{"id with slash", "abc/def", ParamType::DocumentReference, true, {"users"}},
        Unreadable{"empty id inside", "a||b", ParamType::DocumentReference, true, {"a", "b", "c"}},
        Unreadable{"dot-dot id", "..", ParamType::DocumentReference, true, {"users"}},
        Unreadable{"struct", "{}", ParamType::Struct, false}),
    [](const ::testing::TestParamInfo<Unreadable> &info) {
        std::string name = info.param.name;
        for (char &c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST(PageParams, ReadsLooseTextForms) {
    // A date without prefix is local, on the company's clock; only "true" is
    // true; CSS notations.
    EXPECT_EQ(deserializeParam(QStringLiteral("1700000000000"), ParamType::DateTime).toDateTime(),
              QDateTime::fromMSecsSinceEpoch(1700000000000, core::romeTimeZone()));
    // The equality above compares instants only, so the zone needs its own check.
    EXPECT_EQ(deserializeParam(QStringLiteral("1700000000000"), ParamType::DateTime)
                  .toDateTime()
                  .timeZone(),
              core::romeTimeZone());
    // toBool also gives false for an invalid QVariant, so this shows only that "True" is not read
    // as true.
    EXPECT_FALSE(deserializeParam(QStringLiteral("True"), ParamType::Bool).toBool());
    EXPECT_EQ(deserializeParam(QStringLiteral("rgb(255, 0, 0)"), ParamType::Colour).value<QColor>(),
              QColor(255, 0, 0));
    EXPECT_EQ(deserializeParam(QStringLiteral(" 1.5 , -2 "), ParamType::LatLng).value<LatLng>(),
              (LatLng{1.5, -2}));
    // More ids than collection names: the extra ids are not used.
    EXPECT_EQ(deserializeParam(QStringLiteral("abc|def"), ParamType::DocumentReference, {"users"})
                  .value<db::DocumentReference>()
                  .path(),
              QStringLiteral("users/abc"));
    // A JSON scalar is JSON too.
    EXPECT_EQ(deserializeParam(QStringLiteral("3"), ParamType::Json).value<QJsonValue>(),
              QJsonValue(3));
}

TEST(PageParams, WrongKindIsReportedAndGivesNothing) {
    // Not part of a fixture, so it registers the types itself; registration therefore has to
    // tolerate being repeated within one process.
    registerParamTypes();
    ConsoleCapture warnings;
    EXPECT_FALSE(serializeParam(42, ParamType::String));
    EXPECT_FALSE(serializeParam(QStringLiteral("x"), ParamType::Int));
    EXPECT_FALSE(serializeParam(QStringLiteral("x"), ParamType::Document));
    // One line for each of the three mismatches above; the same count is checked again at the end
    // to show that the later calls added none.
    EXPECT_EQ(warnings.lines().size(), 3);
    EXPECT_TRUE(warnings.contains(QStringLiteral("Error serializing parameter: ")));
    // Unknown structs and enumerations give nothing quietly; so does nothing.
    EXPECT_FALSE(serializeParam(QStringLiteral("x"), ParamType::Struct));
    EXPECT_FALSE(serializeParam(QStringLiteral("x"), ParamType::EnumValue));
    EXPECT_FALSE(serializeParam(QVariant(), ParamType::String));
    EXPECT_EQ(warnings.lines().size(), 3);
}

// Compares the two results with each other; the text itself, "abc", is pinned by the document row
// of ParamRoundTrip.
TEST(PageParams, RecordTravelsAsItsReference) {
    registerParamTypes();
    const auto record = sampleRecord();
    EXPECT_EQ(
        serializeParam(QVariant::fromValue(record), ParamType::Document),
        serializeParam(QVariant::fromValue(record.reference()), ParamType::DocumentReference));
}

// The key "b" must vanish from the map altogether, not stay with an empty string.
TEST(PageParams, WithoutNullsDropsAbsentValues) {
    const auto map = withoutNulls(
        {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), std::nullopt}});
    EXPECT_EQ(map, (QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("1")}}));
}

} // namespace
} // namespace orv
