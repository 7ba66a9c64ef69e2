/*
 * Converts values between the client's Value and the API's protobuf message, in both directions,
 * and turns document paths into full resource names and back. Receiving runs through a recursive
 * pair: decode handles one value and passes maps to decodeFields, which calls decode for each
 * field. Sending is one recursive function that fills a message owned by the caller. A failure at
 * any depth fails the whole conversion and leaves its reason in *error. DatabasePath supplies the
 * prefix that ties references to one database.
 */
#include "platform/db/cloud/proto_values.h"

#include <google/type/latlng.pb.h>

namespace orv::db::cloud {

namespace {

// Deeper values are refused here rather than by a stack overflow.
constexpr int kMaxDepth = 100;

// Declared ahead because decode and decodeFields call each other.
std::optional<Value> decode(const api::Value &value, const DatabasePath &db, QString *error,
                            int depth);

std::optional<Map> decodeFields(const google::protobuf::Map<std::string, api::Value> &fields,
                                const DatabasePath &db, QString *error, int depth) {
    Map out;
    for (const auto &[key, field] : fields) {
        // Fields sit one level below their map. For a document {a: {b: [1]}} read through
        // fieldsFromProto, a is decoded at depth 1, b at 2 and the 1 at 3.
        auto v = decode(field, db, error, depth + 1);
        if (!v)
            return std::nullopt;
        out.insert(fromUtf8(key), std::move(*v));
    }
    return out;
}

std::optional<Value> decode(const api::Value &value, const DatabasePath &db, QString *error,
                            int depth) {
    // Depth 100 still decodes, 101 does not. The test comes before the switch, so it covers
    // scalars as well as containers.
    if (depth > kMaxDepth) {
        *error = QStringLiteral("Valori annidati oltre %1 livelli").arg(kMaxDepth);
        return std::nullopt;
    }
    switch (value.value_type_case()) {
    case api::Value::kNullValue:
        return Value();
    case api::Value::kBooleanValue:
        return Value(value.boolean_value());
    case api::Value::kIntegerValue:
        return Value(qint64(value.integer_value()));
    case api::Value::kDoubleValue:
        return Value(value.double_value());
    case api::Value::kTimestampValue:
        return Value(Timestamp{value.timestamp_value().seconds(), value.timestamp_value().nanos()});
    case api::Value::kStringValue:
        return Value(fromUtf8(value.string_value()));
    case api::Value::kBytesValue:
        // The length is passed explicitly, so zero bytes inside the data do not cut it short.
        return Value::bytes(
            QByteArray(value.bytes_value().data(), qsizetype(value.bytes_value().size())));
    case api::Value::kReferenceValue: {
        // The decoded value keeps only the path inside the database and could not show that it
        // came from another one, so a foreign name is an error.
        const auto path = db.pathOf(value.reference_value());
        if (!path) {
            *error = QStringLiteral("Riferimento a un altro database: %1")
                         .arg(fromUtf8(value.reference_value()));
            return std::nullopt;
        }
        return Value::reference(*path);
    }
    case api::Value::kGeoPointValue:
        return Value(
            GeoPoint{value.geo_point_value().latitude(), value.geo_point_value().longitude()});
    case api::Value::kArrayValue: {
        Array out;
        out.reserve(value.array_value().values_size());
        for (const api::Value &e : value.array_value().values()) {
            auto v = decode(e, db, error, depth + 1);
            if (!v)
                return std::nullopt;
            out.append(std::move(*v));
        }
        return Value(out);
    }
    case api::Value::kMapValue: {
        // The map's own depth goes in unchanged: decodeFields adds the one for its fields, and
        // adding it here too would count each map twice.
        auto fields = decodeFields(value.map_value().fields(), db, error, depth);
        if (!fields)
            return std::nullopt;
        return Value(*fields);
    }
    // Reached when no kind is set, or for a kind without a case above. The number in the message
    // is the kind's protobuf field number, 0 when none is set.
    default:
        *error =
            QStringLiteral("Tipo di valore sconosciuto (%1)").arg(int(value.value_type_case()));
        return std::nullopt;
    }
}

} // namespace

std::string utf8(const QString &s) {
    const QByteArray bytes = s.toUtf8();
    // The size comes from the encoded bytes, not from the QString, which counts UTF-16 units: "è"
    // is one unit but two bytes.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString fromUtf8(const std::string &s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// m_documents is built from m_database, so the class must go on declaring m_database first:
// members are initialised in declaration order, not in the order written here.
DatabasePath::DatabasePath(const QString &projectId, const QString &databaseId)
    : m_database(utf8(QStringLiteral("projects/%1/databases/%2").arg(projectId, databaseId)))
    , m_documents(m_database + "/documents") {}

std::string DatabasePath::name(const QString &path) const {
    // An empty path gives the documents root without a trailing slash.
    return path.isEmpty() ? m_documents : m_documents + "/" + utf8(path);
}

std::optional<QString> DatabasePath::pathOf(const std::string &name) const {
    // The slash at the end keeps a name under ".../documentsX/" from matching, and the size test
    // below refuses the prefix with nothing after it.
    const std::string prefix = m_documents + "/";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return fromUtf8(name.substr(prefix.size()));
}

// Recursion writes straight into the messages nested in `out`, so on false `out` may hold part of
// the value, such as the elements before a bad one. `insideArray` speaks of the direct parent
// only.
bool toProto(const Value &value, const DatabasePath &db, api::Value *out, QString *error,
             bool insideArray) {
    switch (value.kind()) {
    case Value::Kind::Null:
        out->set_null_value(google::protobuf::NULL_VALUE);
        return true;
    case Value::Kind::Bool:
        out->set_boolean_value(value.toBool());
        return true;
    case Value::Kind::Integer:
        out->set_integer_value(value.toInteger());
        return true;
    case Value::Kind::Double:
        out->set_double_value(value.toDouble());
        return true;
    case Value::Kind::Timestamp: {
        const Timestamp t = value.toTimestamp();
        // Nanoseconds count forward from the second even before 1970: half a second before the
        // epoch is seconds -1 and nanos 500'000'000, so a negative count is refused.
        if (t.nanos < 0 || t.nanos > 999'999'999) {
            *error = QStringLiteral("Nanosecondi fuori intervallo");
            return false;
        }
        // Sent whole: the database cuts what it stores to the microsecond, but
        // compares a query's value as given.
        out->mutable_timestamp_value()->set_seconds(t.seconds);
        out->mutable_timestamp_value()->set_nanos(t.nanos);
        return true;
    }
    case Value::Kind::String:
        out->set_string_value(utf8(value.toString()));
        return true;
    case Value::Kind::Bytes: {
        const QByteArray b = value.toBytes();
        out->set_bytes_value(std::string(b.constData(), size_t(b.size())));
        return true;
    }
    case Value::Kind::Reference: {
        const DocumentReference ref(value.referencePath());
        if (!ref.isValid()) {
            *error = QStringLiteral("Riferimento non valido: %1").arg(ref.error());
            return false;
        }
        out->set_reference_value(db.name(ref.path()));
        return true;
    }
    case Value::Kind::GeoPoint: {
        const GeoPoint g = value.toGeoPoint();
        // Negated range tests also refuse NaN, for which every comparison is false; testing for
        // "below -90 or above 90" would let it through. The limits themselves are accepted.
        if (!(g.latitude >= -90 && g.latitude <= 90) ||
            !(g.longitude >= -180 && g.longitude <= 180)) {
            *error = QStringLiteral("Coordinate fuori intervallo");
            return false;
        }
        out->mutable_geo_point_value()->set_latitude(g.latitude);
        out->mutable_geo_point_value()->set_longitude(g.longitude);
        return true;
    }
    case Value::Kind::Array: {
        if (insideArray) {
            *error = QStringLiteral("Un array non può contenere direttamente un array");
            return false;
        }
        // Chooses the array kind before the loop, so an empty array is sent as one and not as a
        // value with no kind. The map case does the same.
        auto *array = out->mutable_array_value();
        for (const Value &e : value.toArray()) {
            if (!toProto(e, db, array->add_values(), error, true))
                return false;
        }
        return true;
    }
    case Value::Kind::Map: {
        auto *fields = out->mutable_map_value()->mutable_fields();
        const Map &m = value.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            const QString why = checkFieldSegment(it.key());
            if (!why.isEmpty()) {
                *error = QStringLiteral("Campo non valido: %1").arg(why);
                return false;
            }
            // A map ends the direct nesting: [[1]] is refused, while [{a: [1]}] passes.
            if (!toProto(it.value(), db, &(*fields)[utf8(it.key())], error, false))
                return false;
        }
        return true;
    }
    // WriteBuilder::put takes transforms out before they get here, except those under an array.
    // One in a map inside an array gets the second message, as `insideArray` is false again by
    // then.
    case Value::Kind::Transform:
        *error = insideArray ? QStringLiteral("Una trasformazione non può stare dentro un array")
                             : QStringLiteral("Una trasformazione non è un valore");
        return false;
    }
    return false;
}

std::optional<Value> fromProto(const api::Value &value, const DatabasePath &db, QString *error) {
    return decode(value, db, error, 0);
}

std::optional<Map> fieldsFromProto(const api::Document &document, const DatabasePath &db,
                                   QString *error) {
    return decodeFields(document.fields(), db, error, 0);
}

} // namespace orv::db::cloud
