/*
 * Implements the variant behind a stored value, two notions of sameness, and truncation to the
 * precision the database keeps. Operator== asks whether two values are identical, while
 * compareValues gives the ordering that queries use, so 1 and 1.0 differ in the first and tie in
 * the second. Both recurse through arrays and maps, as do withStoredPrecision and debugString.
 * Arrays and maps sit behind shared pointers to const data, so copies of a Value share their
 * contents and nothing here changes them in place. Field transforms travel in the same variant and
 * are built by the FieldValue functions at the end.
 */
#include "platform/db/value.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::db {

namespace {

// Lets toArray() return a reference even when there is no array; being static, the list outlives
// the call.
const Array &emptyArray() {
    static const Array empty;
    return empty;
}

const Map &emptyMap() {
    static const Map empty;
    return empty;
}

// Position of a kind in the order across kinds. Integer and Double share rank 2, which sends 1 and
// 1.5 on to a numeric comparison in compareValues instead of settling them by kind.
int kindRank(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Null:
        return 0;
    case Value::Kind::Bool:
        return 1;
    case Value::Kind::Integer:
    case Value::Kind::Double:
        return 2;
    case Value::Kind::Timestamp:
        return 3;
    case Value::Kind::String:
        return 4;
    case Value::Kind::Bytes:
        return 5;
    case Value::Kind::Reference:
        return 6;
    case Value::Kind::GeoPoint:
        return 7;
    case Value::Kind::Array:
        return 8;
    case Value::Kind::Map:
        return 9;
    case Value::Kind::Transform:
        return 10;
    }
    return 10;
}

// A strong order needs an answer for NaN, which the built-in <=> reports as unordered. Here NaN
// equals NaN and precedes even minus infinity. 0.0 and -0.0 come out equal, since neither is less
// than the other.
std::strong_ordering compareDoubles(double a, double b) {
    const bool an = std::isnan(a), bn = std::isnan(b);
    if (an || bn)
        return an && bn ? std::strong_ordering::equal
                        : (an ? std::strong_ordering::less : std::strong_ordering::greater);
    if (a < b)
        return std::strong_ordering::less;
    if (a > b)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

// Exact comparison of an integer with a double.
std::strong_ordering compareIntDouble(qint64 i, double d) {
    if (std::isnan(d))
        return std::strong_ordering::greater;
    // This bound is 2^63, the first double above the qint64 range. The two range tests settle what
    // lies outside, so the cast below can't overflow; -2^63 itself fits and goes on.
    if (d >= 9223372036854775808.0)
        return std::strong_ordering::less;
    if (d < -9223372036854775808.0)
        return std::strong_ordering::greater;
    // Comparing with the floor avoids converting i to a double, which can round above 2^53:
    // 9007199254740993 against 9007199254740992.0 gives greater, not equal. The fraction matters
    // only when i equals the floor: 3 against 3.5 is less, while -3 against -3.5 meets floor -4
    // and is greater.
    const double fl = std::floor(d);
    const auto di = static_cast<qint64>(fl);
    if (i != di)
        return i <=> di;
    return fl < d ? std::strong_ordering::less : std::strong_ordering::equal;
}

// UTF-16 units reordered so that surrogates sort after U+E000..U+FFFF, which
// gives code point order.
inline char32_t fixup(char16_t u) {
    // 0xE000..0xFFFF move down to 0xD800..0xF7FF and surrogates move up to 0xF800..0xFFFF, so the
    // two ranges trade places without overlap. 0xFFFD becomes 0xF7FD and the surrogate 0xD83D
    // becomes 0xF83D, which now sorts after it.
    if (u >= 0xD800) {
        if (u >= 0xE000)
            return u - 0x800;
        return u + 0x2000;
    }
    return u;
}

} // namespace

bool Transform::operator==(const Transform &other) const {
    if (kind != other.kind)
        return false;
    // Null operands count as an empty list, so such a transform equals one that make() built
    // without operands. Contents are compared, not pointers.
    const Array &a = operands ? *operands : emptyArray();
    const Array &b = other.operands ? *other.operands : emptyArray();
    return a == b;
}

Timestamp Timestamp::fromDateTime(const QDateTime &dateTime) {
    if (!dateTime.isValid())
        return {};
    return fromMSecsSinceEpoch(dateTime.toMSecsSinceEpoch());
}

Timestamp Timestamp::fromMSecsSinceEpoch(qint64 msecs) {
    qint64 secs = msecs / 1000;
    qint64 rest = msecs % 1000;
    // Division rounds toward zero, so a time before 1970 can leave a negative rest. Borrowing a
    // second keeps nanos in range: -1 ms first gives 0 s and -1, then -1 s and 999'000'000 ns,
    // which toMSecsSinceEpoch() turns back into -1.
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    return Timestamp{secs, qint32(rest * 1'000'000)};
}

qint64 Timestamp::toMSecsSinceEpoch() const {
    return seconds * 1000 + nanos / 1'000'000;
}

QDateTime Timestamp::toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(toMSecsSinceEpoch(), QTimeZone::utc()).toLocalTime();
}

Value::Value(const QDateTime &v) {
    if (v.isValid())
        m_data = Timestamp::fromDateTime(v);
}

Value::Value(const Array &v)
    : m_data(std::make_shared<const Array>(v)) {}
Value::Value(const Map &v)
    : m_data(std::make_shared<const Map>(v)) {}

Value Value::reference(const QString &documentPath) {
    Value v;
    v.m_data = Ref{documentPath};
    return v;
}

Value::Kind Value::kind() const {
    // These numbers are positions in the Data variant, so adding or moving an alternative there
    // means changing the cases here too.
    switch (m_data.index()) {
    case 0:
        return Kind::Null;
    case 1:
        return Kind::Bool;
    case 2:
        return Kind::Integer;
    case 3:
        return Kind::Double;
    case 4:
        return Kind::Timestamp;
    case 5:
        return Kind::String;
    case 6:
        return Kind::Bytes;
    case 7:
        return Kind::Reference;
    case 8:
        return Kind::GeoPoint;
    case 9:
        return Kind::Array;
    case 10:
        return Kind::Map;
    default:
        return Kind::Transform;
    }
}

bool Value::toBool(bool fallback) const {
    const auto *v = std::get_if<bool>(&m_data);
    return v ? *v : fallback;
}

qint64 Value::toInteger(qint64 fallback) const {
    const auto *v = std::get_if<qint64>(&m_data);
    return v ? *v : fallback;
}

double Value::toDouble(double fallback) const {
    if (const auto *d = std::get_if<double>(&m_data))
        return *d;
    // Integers beyond 2^53 may be rounded here, so compareValues sends mixed numbers to
    // compareIntDouble instead.
    if (const auto *i = std::get_if<qint64>(&m_data))
        return double(*i);
    return fallback;
}

Timestamp Value::toTimestamp() const {
    const auto *v = std::get_if<Timestamp>(&m_data);
    return v ? *v : Timestamp{};
}

QDateTime Value::toDateTime() const {
    const auto *v = std::get_if<Timestamp>(&m_data);
    return v ? v->toDateTime() : QDateTime();
}

QString Value::toString() const {
    const auto *v = std::get_if<QString>(&m_data);
    return v ? *v : QString();
}

QByteArray Value::toBytes() const {
    const auto *v = std::get_if<QByteArray>(&m_data);
    return v ? *v : QByteArray();
}

QString Value::referencePath() const {
    const auto *v = std::get_if<Ref>(&m_data);
    return v ? v->path : QString();
}

GeoPoint Value::toGeoPoint() const {
    const auto *v = std::get_if<GeoPoint>(&m_data);
    return v ? *v : GeoPoint{};
}

// The reference points into storage shared with copies of this Value and stays valid only while
// one of them still holds it. toMap() works the same way.
const Array &Value::toArray() const {
    const auto *v = std::get_if<std::shared_ptr<const Array>>(&m_data);
    return v && *v ? **v : emptyArray();
}

const Map &Value::toMap() const {
    const auto *v = std::get_if<std::shared_ptr<const Map>>(&m_data);
    return v && *v ? **v : emptyMap();
}

const Transform *Value::transform() const {
    return std::get_if<Transform>(&m_data);
}

bool Value::operator==(const Value &other) const {
    // With equal indexes, the std::get calls on other below can't throw. This test also makes 1
    // and 1.0 differ.
    if (m_data.index() != other.m_data.index())
        return false;
    switch (kind()) {
    case Kind::Double: {
        const double a = std::get<double>(m_data), b = std::get<double>(other.m_data);
        // NaN needs its own test because it never equals itself. The sign test tells 0.0 from
        // -0.0, which compareValues treats as equal.
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    }
    // The variant's own == would compare the shared pointers, so equal arrays in separate storage
    // would differ. Maps need the same care.
    case Kind::Array:
        return toArray() == other.toArray();
    case Kind::Map:
        return toMap() == other.toMap();
    // Going through compareDoubles makes NaN coordinates equal each other. Unlike in the Double
    // case, 0.0 and -0.0 match here.
    case Kind::GeoPoint: {
        const auto a = toGeoPoint(), b = other.toGeoPoint();
        return compareDoubles(a.latitude, b.latitude) == 0 &&
               compareDoubles(a.longitude, b.longitude) == 0;
    }
    default:
        return m_data == other.m_data;
    }
}

std::strong_ordering compareStrings(const QString &a, const QString &b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    // The first differing unit decides, so fixup is needed only there. When one string is a prefix
    // of the other, the shorter comes first: "ab" before "abc".
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return fixup(pa[i]) <=> fixup(pb[i]);
    }
    return a.size() <=> b.size();
}

std::strong_ordering compareValues(const Value &a, const Value &b) {
    const Value::Kind ka = a.kind(), kb = b.kind();
    const int ra = kindRank(ka), rb = kindRank(kb);
    if (ra != rb)
        return ra <=> rb;
    // From here on both kinds are the same, except that one may be Integer and the other Double.
    switch (ka) {
    case Value::Kind::Null:
    // Two transforms tie here even where operator== tells them apart; they have no order among
    // themselves.
    case Value::Kind::Transform:
        return std::strong_ordering::equal;
    case Value::Kind::Bool:
        return a.toBool() <=> b.toBool();
    case Value::Kind::Integer:
    case Value::Kind::Double:
        if (ka == Value::Kind::Integer && kb == Value::Kind::Integer)
            return a.toInteger() <=> b.toInteger();
        if (ka == Value::Kind::Double && kb == Value::Kind::Double)
            return compareDoubles(a.toDouble(), b.toDouble());
        if (ka == Value::Kind::Integer)
            return compareIntDouble(a.toInteger(), b.toDouble());
        // compareIntDouble takes the integer first, so the operands are swapped and 0 <=> reverses
        // the answer. For 2.5 against 2 the call says less and the result is greater.
        return 0 <=> compareIntDouble(b.toInteger(), a.toDouble());
    case Value::Kind::Timestamp:
        return a.toTimestamp() <=> b.toTimestamp();
    case Value::Kind::String:
        return compareStrings(a.toString(), b.toString());
    case Value::Kind::Bytes: {
        const QByteArray x = a.toBytes(), y = b.toBytes();
        // memcmp compares bytes as unsigned, so 0x80 sorts after 0x7F. If the common part is
        // equal, the shorter array comes first.
        const int c =
            std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        if (c != 0)
            return c <=> 0;
        return x.size() <=> y.size();
    }
    case Value::Kind::Reference: {
        // Paths compare segment by segment so that the slash takes no part. "a/x" comes before
        // "a-b/x" because "a" is a prefix of "a-b"; as whole strings the order would be reversed,
        // since '-' sorts before '/'.
        const QStringList x = a.referencePath().split(QLatin1Char('/'));
        const QStringList y = b.referencePath().split(QLatin1Char('/'));
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
            const auto c = compareStrings(x[i], y[i]);
            if (c != 0)
                return c;
        }
        return x.size() <=> y.size();
    }
    case Value::Kind::GeoPoint: {
        const auto x = a.toGeoPoint(), y = b.toGeoPoint();
        const auto c = compareDoubles(x.latitude, y.latitude);
        return c != 0 ? c : compareDoubles(x.longitude, y.longitude);
    }
    case Value::Kind::Array: {
        const Array &x = a.toArray(), &y = b.toArray();
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
            const auto c = compareValues(x[i], y[i]);
            if (c != 0)
                return c;
        }
        return x.size() <=> y.size();
    }
    case Value::Kind::Map: {
        const Map &x = a.toMap(), &y = b.toMap();
        // QMap keeps its keys in QString order, by UTF-16 unit, so they are sorted again by code
        // point. Pairs are then compared key first, value second, and the number of fields decides
        // only when the common pairs tie: {a: 1} comes before {a: 1, b: 0}, but {a: 2} comes after
        // it.
        QStringList kx = x.keys(), ky = y.keys();
        auto byCodePoint = [](const QString &l, const QString &r) {
            return compareStrings(l, r) < 0;
        };
        std::sort(kx.begin(), kx.end(), byCodePoint);
        std::sort(ky.begin(), ky.end(), byCodePoint);
        for (qsizetype i = 0; i < std::min(kx.size(), ky.size()); ++i) {
            auto c = compareStrings(kx[i], ky[i]);
            if (c != 0)
                return c;
            c = compareValues(x.value(kx[i]), y.value(ky[i]));
            if (c != 0)
                return c;
        }
        return kx.size() <=> ky.size();
    }
    }
    return std::strong_ordering::equal;
}

namespace {

// Whether a timestamp at any depth has digits below a microsecond: 123'456'789 ns leaves a
// remainder of 789, 123'456'000 leaves none.
bool finerThanStored(const Value &value) {
    switch (value.kind()) {
    case Value::Kind::Timestamp:
        return value.toTimestamp().nanos % 1000 != 0;
    case Value::Kind::Array:
        return std::any_of(value.toArray().cbegin(), value.toArray().cend(), finerThanStored);
    case Value::Kind::Map:
        return std::any_of(value.toMap().cbegin(), value.toMap().cend(), finerThanStored);
    default:
        return false;
    }
}

} // namespace

Value withStoredPrecision(const Value &value) {
    // An unaffected value is returned as it is, still sharing its array or map, so only values
    // that change are rebuilt.
    if (!finerThanStored(value))
        return value;
    switch (value.kind()) {
    case Value::Kind::Timestamp: {
        const Timestamp t = value.toTimestamp();
        // The digits are cut, not rounded: 123'456'789 ns becomes 123'456'000, and 999'999'999
        // becomes 999'999'000 without carrying into the seconds.
        return Value(Timestamp{t.seconds, t.nanos - t.nanos % 1000});
    }
    case Value::Kind::Array: {
        Array out;
        out.reserve(value.toArray().size());
        for (const Value &e : value.toArray())
            out.append(withStoredPrecision(e));
        return Value(out);
    }
    case Value::Kind::Map:
        // The map overload calls this function back for each field, so the two take turns down
        // through nested maps.
        return Value(withStoredPrecision(value.toMap()));
    default:
        return value;
    }
}

Map withStoredPrecision(const Map &fields) {
    if (std::none_of(fields.cbegin(), fields.cend(), finerThanStored))
        return fields;
    Map out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        out.insert(it.key(), withStoredPrecision(it.value()));
    return out;
}

namespace {

// Quotes inside the text are not escaped, so the result is for reading and can't be parsed back
// reliably.
QString quoteSegment(const QString &s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

QString Value::debugString() const {
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Integer:
        return QString::number(toInteger());
    case Kind::Double:
        // Seventeen significant digits are enough to tell any two different doubles apart. The
        // suffix keeps the double 1 ("1d") distinct from the integer 1 ("1").
        return QString::number(toDouble(), 'g', 17) + QStringLiteral("d");
    case Kind::Timestamp: {
        const auto t = toTimestamp();
        return QStringLiteral("Timestamp(%1, %2)").arg(t.seconds).arg(t.nanos);
    }
    case Kind::String:
        return quoteSegment(toString());
    case Kind::Bytes:
        return QStringLiteral("b\"%1\"").arg(QString::fromLatin1(toBytes().toHex()));
    case Kind::Reference:
        return QStringLiteral("Ref(%1)").arg(referencePath());
    case Kind::GeoPoint:
        return QStringLiteral("GeoPoint(%1, %2)")
            .arg(toGeoPoint().latitude)
            .arg(toGeoPoint().longitude);
    case Kind::Array: {
        QStringList parts;
        for (const Value &v : toArray())
            parts << v.debugString();
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::Map: {
        QStringList parts;
        const Map &m = toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            parts << quoteSegment(it.key()) + QStringLiteral(": ") + it.value().debugString();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Kind::Transform:
        // Prints the position in Transform::Kind, so an increment shows as Transform(1); the
        // operands are left out.
        return QStringLiteral("Transform(%1)").arg(int(transform()->kind));
    }
    return {};
}

namespace FieldValue {

namespace {
// Operands are set even when there are none, so transforms made here can be dereferenced without a
// null test, as checkValue does.
Value make(Transform::Kind kind, Array operands = {}) {
    Transform t;
    t.kind = kind;
    t.operands = std::make_shared<const Array>(std::move(operands));
    return Value(std::move(t));
}
} // namespace

Value serverTimestamp() {
    return make(Transform::Kind::ServerTimestamp);
}
Value increment(qint64 by) {
    return make(Transform::Kind::Increment, {Value(by)});
}
// Without this overload increment(1) would be ambiguous, since an int converts equally well to
// qint64 and to double. The operand is stored as an Integer.
Value increment(int by) {
    return make(Transform::Kind::Increment, {Value(by)});
}
Value increment(double by) {
    return make(Transform::Kind::Increment, {Value(by)});
}
Value arrayUnion(const Array &elements) {
    return make(Transform::Kind::ArrayUnion, elements);
}
Value arrayRemove(const Array &elements) {
    return make(Transform::Kind::ArrayRemove, elements);
}
Value deleteField() {
    return make(Transform::Kind::Delete);
}

} // namespace FieldValue

} // namespace orv::db
