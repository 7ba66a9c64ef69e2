/*
 * Converts database values to JSON and back. Kinds that JSON lacks travel as an object with a
 * single key starting with "$", and both directions use the same test, one key and its first
 * character, to tell such an object from a map. Reading recurses through fromJson(), mapFromJson()
 * and taggedFromJson(), which hand the nesting depth along. The first refused value ends the whole
 * conversion, and its message gathers the field's path on the way out.
 */
#include "tools/orvanto-admin/value_json.h"

#include "platform/db/path.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace orv::admin {

namespace {

core::Error bad(const QString &message) {
    return core::Error{QStringLiteral("invalid-argument"), message};
}

QJsonObject tagged(const char *tag, const QJsonValue &value) {
    return QJsonObject{{QString::fromLatin1(tag), value}};
}

// JSON has no number for NaN and the infinities, so they go as text. 2.5 stays a plain number,
// while 2.0 equals its truncation and gets the tag.
QJsonValue doubleToJson(double d) {
    if (std::isnan(d))
        return tagged("$double", QStringLiteral("NaN"));
    if (std::isinf(d))
        return tagged("$double", d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    if (d == std::trunc(d))
        return tagged("$double", d); // written without a fraction, it would read back as integer
    return QJsonValue(d);
}

// A whole number is taken too, so {"$double": 2} gives the double 2.0 where a bare 2 gives an
// integer. Text other than the three exact words, case included, falls through to the error.
core::Result<db::Value> doubleFromJson(const QJsonValue &json) {
    if (json.isString()) {
        const QString s = json.toString();
        if (s == QLatin1String("NaN"))
            return db::Value(std::numeric_limits<double>::quiet_NaN());
        if (s == QLatin1String("Infinity"))
            return db::Value(std::numeric_limits<double>::infinity());
        if (s == QLatin1String("-Infinity"))
            return db::Value(-std::numeric_limits<double>::infinity());
    } else if (json.isDouble()) {
        return db::Value(json.toDouble());
    }
    return bad(QStringLiteral("$double vuole un numero, \"NaN\", \"Infinity\" o \"-Infinity\""));
}

core::Result<db::Value> taggedFromJson(const QString &tag, const QJsonValue &json, int depth);

} // namespace

QString timestampToText(const db::Timestamp &t) {
    const QDateTime seconds = QDateTime::fromSecsSinceEpoch(t.seconds, Qt::UTC);
    QString text = seconds.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Padded to nine digits: 5 nanoseconds become ".000000005". Without the zeros, ".5" would read
    // back as half a second.
    if (t.nanos != 0)
        text += QStringLiteral(".%1").arg(t.nanos, 9, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

std::optional<db::Timestamp> timestampFromText(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(?:\.(\d{1,9}))?Z$)"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The pattern checks only digits and separators, so a month 13 gets through it and is refused
    // here.
    if (!dt.isValid())
        return std::nullopt;
    // The text was parsed as local time. Setting the zone keeps the clock reading and makes it
    // UTC; without it the seconds would be off by the machine's offset.
    dt.setTimeZone(QTimeZone::utc());
    db::Timestamp t;
    t.seconds = dt.toSecsSinceEpoch();
    const QString fraction = match.captured(2);
    // Zeros go on the right, as for any fraction: "5" becomes "500000000" and "05" becomes
    // "050000000". The pattern's limit of nine digits keeps the count of zeros from going
    // negative.
    if (!fraction.isEmpty())
        t.nanos = (fraction + QString(9 - fraction.size(), QLatin1Char('0'))).toInt();
    return t;
}

QJsonValue valueToJson(const db::Value &value) {
    using K = db::Value::Kind;
    switch (value.kind()) {
    case K::Null:
        return QJsonValue(QJsonValue::Null);
    case K::Bool:
        return value.toBool();
    case K::Integer:
        return QJsonValue(value.toInteger());
    case K::Double:
        return doubleToJson(value.toDouble());
    case K::Timestamp:
        return tagged("$timestamp", timestampToText(value.toTimestamp()));
    case K::String:
        return value.toString();
    case K::Bytes:
        return tagged("$bytes", QString::fromLatin1(value.toBytes().toBase64()));
    case K::Reference:
        return tagged("$reference", value.referencePath());
    case K::GeoPoint:
        return tagged("$geopoint",
                      QJsonArray{value.toGeoPoint().latitude, value.toGeoPoint().longitude});
    case K::Array: {
        QJsonArray array;
        for (const db::Value &v : value.toArray())
            array.append(valueToJson(v));
        return array;
    }
    case K::Map: {
        QJsonObject object;
        const db::Map &map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), valueToJson(it.value()));
        // A map {"$bytes": "x"} would be read back as a tagged value, so it goes out as {"$map":
        // {"$bytes": "x"}}. With two keys no wrapper is needed, since the reader looks for a tag
        // only in objects of one key.
        if (object.size() == 1 && object.begin().key().startsWith(QLatin1Char('$')))
            return tagged("$map", object);
        return object;
    }
    // A transform has no JSON form here and comes out as null.
    case K::Transform:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

namespace {

// Values nested deeper than the database keeps (a document's fields are at
// depth 1) are refused while converting, before the recursion goes deeper:
// a file nested a thousand levels must not exhaust a small stack.
constexpr int kMaxDepth = 20;

core::Result<db::Value> fromJson(const QJsonValue &json, int depth);

// Why the value of field `key` was refused, with the field named once by its
// whole path: "campo "a": elemento 0: campo "b": ..." reads "campo "a[0].b": ...".
QString inField(const QString &key, const QString &inner) {
    // This depends on the exact wording of the messages built in fromJson() and below: if
    // "elemento" or "campo" changes in one place only, the path is no longer joined.
    static const QRegularExpression element(QStringLiteral("^elemento (\\d+): "));
    QString path = key;
    QString rest = inner;
    for (auto match = element.match(rest); match.hasMatch(); match = element.match(rest)) {
        path += QStringLiteral("[%1]").arg(match.captured(1));
        rest = rest.mid(match.capturedLength());
    }
    const QLatin1String field("campo \"");
    // For key "a" and an inner "campo "b.c": ...", the inner prefix is cut and the result is
    // "campo "a.b.c": ...". Both pieces go into one arg() call, so a "%2" inside a field name is
    // not replaced.
    if (rest.startsWith(field))
        return QStringLiteral("campo \"%1.%2").arg(path, rest.mid(field.size()));
    return QStringLiteral("campo \"%1\": %2").arg(path, rest);
}

core::Error loneSurrogate() {
    return bad(QStringLiteral("testo UTF-16 non valido (surrogato spaiato)"));
}

// Takes keys as plain field names, even a lone one starting with "$"; recognising tags is left to
// fromJson().
core::Result<db::Map> mapFromJson(const QJsonObject &object, int depth) {
    db::Map map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.key().isValidUtf16())
            return bad(inField(it.key(), loneSurrogate().message));
        if (const QString why = db::checkFieldSegment(it.key()); !why.isEmpty())
            return bad(QStringLiteral("campo \"%1\": %2").arg(it.key(), why));
        auto v = fromJson(it.value(), depth + 1);
        if (!v)
            return bad(inField(it.key(), v.error().message));
        map.insert(it.key(), std::move(v).value());
    }
    return map;
}

core::Result<db::Value> taggedFromJson(const QString &tag, const QJsonValue &json, int depth) {
    if (tag == QLatin1String("$double"))
        return doubleFromJson(json);
    if (tag == QLatin1String("$timestamp")) {
        // Anything but a text gives an empty string here, which the pattern refuses, so no
        // separate type check is needed.
        if (auto t = timestampFromText(json.toString()))
            return db::Value(*t);
        return bad(QStringLiteral("$timestamp vuole un testo come \"2026-01-15T09:00:00.5Z\""));
    }
    if (tag == QLatin1String("$bytes")) {
        const auto decoded = QByteArray::fromBase64Encoding(
            json.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Here the type check is needed: toString() of a number is empty, and empty text decodes
        // without error, so {"$bytes": 5} would pass as zero bytes.
        if (!json.isString() || !decoded)
            return bad(QStringLiteral("$bytes vuole un testo in base64"));
        return db::Value::bytes(*decoded);
    }
    if (tag == QLatin1String("$reference")) {
        const db::DocumentReference ref(json.toString());
        if (!json.isString() || !ref.isValid())
            return bad(QStringLiteral("$reference vuole il percorso di un documento: %1")
                           .arg(ref.error()));
        if (!ref.path().isValidUtf16())
            return loneSurrogate();
        return db::Value::reference(ref.path());
    }
    if (tag == QLatin1String("$geopoint")) {
        const QJsonArray a = json.toArray();
        // toArray() gives an empty array for any other type, so the size test covers that case too
        // and must come before the elements are read. The limits 90 and 180 themselves are
        // accepted.
        if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble() ||
            std::abs(a[0].toDouble()) > 90 || std::abs(a[1].toDouble()) > 180)
            return bad(QStringLiteral("$geopoint vuole [latitudine, longitudine]"));
        return db::Value(db::GeoPoint{a[0].toDouble(), a[1].toDouble()});
    }
    if (tag == QLatin1String("$map")) {
        if (!json.isObject())
            return bad(QStringLiteral("$map vuole un oggetto"));
        // Goes straight to mapFromJson(), because fromJson() would take the inner lone "$" key for
        // a tag again. The depth is passed on unchanged, so the wrapper costs no level.
        auto map = mapFromJson(json.toObject(), depth);
        if (!map)
            return map.error();
        return db::Value(*map);
    }
    // A lone "$" key that is no known tag is refused, not kept as a field; such a map has to come
    // inside "$map".
    return bad(QStringLiteral("tipo sconosciuto \"%1\"").arg(tag));
}

core::Result<db::Value> fromJson(const QJsonValue &json, int depth) {
    // Depth 20 passes and 21 is refused. Array elements count as a level too: in {"a": [{"b":
    // 1}]}, a is at 1, the element at 2 and b at 3.
    if (depth > kMaxDepth)
        return bad(QStringLiteral("valori annidati oltre %1 livelli").arg(kMaxDepth));
    switch (json.type()) {
    case QJsonValue::Null:
        return db::Value();
    case QJsonValue::Bool:
        return db::Value(json.toBool());
    case QJsonValue::Double: {
        // Qt keeps a whole number written without a fraction as an integer.
        const QVariant v = json.toVariant();
        // The JSON type is Double for both 2 and 2.5; only the variant's type tells the integer
        // from the double.
        if (v.typeId() == QMetaType::LongLong)
            return db::Value(v.toLongLong());
        return db::Value(json.toDouble());
    }
    case QJsonValue::String: {
        QString text = json.toString();
        // Stored as UTF-8, half a surrogate pair would come back as "?".
        if (!text.isValidUtf16())
            return loneSurrogate();
        return db::Value(std::move(text));
    }
    case QJsonValue::Array: {
        db::Array array;
        const QJsonArray items = json.toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Only an array directly inside another is refused: [[1]] fails, [{"a": [1]}] passes.
            if (items[i].isArray())
                return bad(QStringLiteral("un array non può contenere un array"));
            auto v = fromJson(items[i], depth + 1);
            if (!v)
                return bad(QStringLiteral("elemento %1: %2").arg(i).arg(v.error().message));
            array.append(std::move(v).value());
        }
        return db::Value(array);
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // The size test also keeps begin() from being read on an empty object, which becomes an
        // empty map.
        if (object.size() == 1 && object.begin().key().startsWith(QLatin1Char('$')))
            return taggedFromJson(object.begin().key(), object.begin().value(), depth);
        auto map = mapFromJson(object, depth);
        if (!map)
            return map.error();
        return db::Value(*map);
    }
    case QJsonValue::Undefined:
        break;
    }
    return bad(QStringLiteral("valore non valido"));
}

} // namespace

// Starts at 0 for the document's own map, which puts its fields at depth 1 as kMaxDepth counts
// them.
core::Result<db::Value> valueFromJson(const QJsonValue &json) {
    return fromJson(json, 0);
}

} // namespace orv::admin
