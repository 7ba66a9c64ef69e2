#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <compare>
#include <cstdint>
#include <memory>
#include <variant>

namespace orv::db {

// A point in time with nanosecond precision (seconds since the Unix epoch, UTC).
struct Timestamp {
    qint64 seconds = 0;
    qint32 nanos = 0; // 0 .. 999'999'999

    static Timestamp fromDateTime(const QDateTime &dateTime);
    static Timestamp fromMSecsSinceEpoch(qint64 msecs);
    // Millisecond precision: the sub-millisecond part is dropped.
    QDateTime toDateTime() const;
    qint64 toMSecsSinceEpoch() const;

    auto operator<=>(const Timestamp &) const = default;
    bool operator==(const Timestamp &) const = default;
};

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const GeoPoint &) const = default;
};

class Value;
using Array = QList<Value>;
using Map = QMap<QString, Value>;

// A field transform applied by the database when the write is committed. It is
// carried inside a Value so that it can stand anywhere a value can in the data of
// set() and update() (not inside arrays).
struct Transform {
    enum class Kind { ServerTimestamp, Increment, ArrayUnion, ArrayRemove, Delete };
    Kind kind = Kind::Delete;
    std::shared_ptr<const Array> operands; // Increment: one number; ArrayUnion/Remove: elements

    bool operator==(const Transform &other) const;
};

// One stored value. Kinds and their order across kinds follow the cloud database:
// null < bool < numbers (integers and doubles compared by value, NaN first)
// < timestamps < strings < bytes < references < geo points < arrays < maps.
class Value {
public:
    enum class Kind {
        Null,
        Bool,
        Integer,
        Double,
        Timestamp,
        String,
        Bytes,
        Reference,
        GeoPoint,
        Array,
        Map,
        Transform, // only in the data of a write
    };

    Value() = default; // null
    Value(std::nullptr_t) {}
    Value(bool v)
        : m_data(v) {}
    Value(int v)
        : m_data(qint64(v)) {}
    Value(long v)
        : m_data(qint64(v)) {}
    Value(long long v)
        : m_data(qint64(v)) {}
    Value(double v)
        : m_data(v) {}
    Value(const char *utf8)
        : m_data(QString::fromUtf8(utf8)) {}
    Value(const QString &v)
        : m_data(v) {}
    Value(const QByteArray &v)
        : m_data(v) {}
    Value(orv::db::Timestamp v)
        : m_data(v) {}
    // A date-time is stored as a timestamp (millisecond precision); an invalid
    // date-time is null.
    Value(const QDateTime &v);
    Value(orv::db::GeoPoint v)
        : m_data(v) {}
    Value(const orv::db::Array &v);
    Value(const orv::db::Map &v);
    Value(orv::db::Transform v)
        : m_data(std::move(v)) {}

    // A reference to the document at `path` ("users/abc"); the path is not checked
    // here (a write or query refuses an invalid one).
    static Value reference(const QString &documentPath);
    static Value bytes(const QByteArray &v) { return Value(v); }

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Double; }
    bool isTransform() const { return kind() == Kind::Transform; }

    // Accessors give the value when the kind matches, else the fallback.
    bool toBool(bool fallback = false) const;
    qint64 toInteger(qint64 fallback = 0) const;
    // Integers are converted.
    double toDouble(double fallback = 0) const;
    orv::db::Timestamp toTimestamp() const;
    QDateTime toDateTime() const; // invalid unless a timestamp
    QString toString() const;     // empty unless a string
    QByteArray toBytes() const;
    QString referencePath() const; // empty unless a reference
    orv::db::GeoPoint toGeoPoint() const;
    const orv::db::Array &toArray() const; // empty unless an array
    const orv::db::Map &toMap() const;     // empty unless a map
    const orv::db::Transform *transform() const;

    // Exact identity: same kind and same value (1 and 1.0 differ; NaN equals NaN).
    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

    // A readable form for messages and test output.
    QString debugString() const;

private:
    struct Ref {
        QString path;
        bool operator==(const Ref &) const = default;
    };
    using Data =
        std::variant<std::monostate, bool, qint64, double, orv::db::Timestamp, QString, QByteArray,
                     Ref, orv::db::GeoPoint, std::shared_ptr<const orv::db::Array>,
                     std::shared_ptr<const orv::db::Map>, orv::db::Transform>;
    Data m_data;
};

// The cloud database's ordering of two values (see Value). Integers and doubles
// compare by numeric value, so 1 and 1.0 are equivalent; NaN equals NaN and comes
// before every other number. Strings compare by Unicode code point.
std::strong_ordering compareValues(const Value &a, const Value &b);
// Equality as queries see it (1 == 1.0; NaN == NaN).
inline bool equivalent(const Value &a, const Value &b) {
    return compareValues(a, b) == std::strong_ordering::equal;
}
// The value as the database stores it: timestamps (also inside arrays and maps)
// truncated to whole microseconds, as the cloud database keeps them.
Value withStoredPrecision(const Value &value);
Map withStoredPrecision(const Map &fields);

// Code point order of two strings.
std::strong_ordering compareStrings(const QString &a, const QString &b);

// Field transforms, to be used as values in set() and update().
namespace FieldValue {
Value serverTimestamp();
Value increment(qint64 by);
Value increment(int by);
Value increment(double by);
Value arrayUnion(const Array &elements);
Value arrayRemove(const Array &elements);
// Removes the field; accepted by update() and by set() with merge only.
Value deleteField();
} // namespace FieldValue

} // namespace orv::db
