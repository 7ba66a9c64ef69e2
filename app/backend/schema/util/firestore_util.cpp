/*
 * Converts between stored database values and QVariant data in both directions, and prints
 * application values as text. Reading takes two passes: the stored tree first becomes QVariant
 * maps and lists, then dotted keys are folded and the reserved key is dropped. Writing is one
 * recursive pass that picks the stored form from the variant's metatype, with maps and lists
 * sending their contents back through the same conversion. In both directions the kind check on a
 * list runs before its elements are converted, and a mismatch throws RecordReadError. No state is
 * kept between calls.
 */
#include "backend/schema/util/firestore_util.h"

#include "backend/schema/enums/enums.h"
#include "backend/schema/util/schema_util.h"

#include "tessel_flow/utils/css_color.h"
#include "tessel_flow/utils/date_format.h"

#include <QLocale>
#include <QSequentialIterable>

namespace orv {

namespace {

bool isMapVariant(const QVariant &v) {
    const int id = v.metaType().id();
    return id == QMetaType::QVariantMap || id == QMetaType::QVariantHash;
}

// Copying a hash into a QVariantMap also sorts it by key, so callers see one fixed order whichever
// of the two containers came in.
QVariantMap toVariantMap(const QVariant &v) {
    if (v.metaType().id() == QMetaType::QVariantHash) {
        QVariantMap out;
        const QVariantHash hash = v.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
    return v.toMap();
}

// Drops the reserved key and folds dotted keys at every level, lists of maps included.
void finishReadMap(QVariantMap &map) {
    // Folding comes before the removal, so a dotted key that starts with the reserved name, such
    // as "firestoreUtilData.x", first folds under that name and is then dropped with it.
    mergeNestedFields(map);
    map.remove(kFirestoreUtilDataKey);
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->metaType().id() == QMetaType::QVariantMap) {
            // toMap() and toList() return copies, so each changed copy has to be assigned back
            // into its place.
            QVariantMap inner = it->toMap();
            finishReadMap(inner);
            *it = inner;
        } else if (it->metaType().id() == QMetaType::QVariantList) {
            QVariantList list = it->toList();
            bool changed = false;
            for (QVariant &element : list) {
                if (element.metaType().id() == QMetaType::QVariantMap) {
                    QVariantMap inner = element.toMap();
                    finishReadMap(inner);
                    element = inner;
                    changed = true;
                }
            }
            if (changed)
                *it = list;
        }
    }
}

// Declared ahead because maps and values convert each other recursively.
QVariant convertStored(const db::Value &v);

QVariantMap convertStoredMap(const db::Map &map) {
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(it.key(), convertStored(it.value()));
    return out;
}

QVariant convertStored(const db::Value &v) {
    switch (v.kind()) {
    case db::Value::Kind::Null:
        return QVariant();
    case db::Value::Kind::Bool:
        return v.toBool();
    case db::Value::Kind::Integer:
        // The explicit qint64 fixes the variant's metatype as LongLong, one of the types
        // castToWhole accepts.
        return QVariant::fromValue<qint64>(v.toInteger());
    case db::Value::Kind::Double:
        return v.toDouble();
    case db::Value::Kind::Timestamp:
        // The company's clock, not the machine's.
        return localValues(v.toDateTime());
    case db::Value::Kind::String:
        return v.toString();
    case db::Value::Kind::Bytes:
        return v.toBytes();
    case db::Value::Kind::Reference:
        return QVariant::fromValue(db::DocumentReference(v.referencePath()));
    case db::Value::Kind::GeoPoint:
        return QVariant::fromValue(toLatLng(v.toGeoPoint()));
    case db::Value::Kind::Array: {
        const db::Array &array = v.toArray();
        QVariantList out;
        out.reserve(array.size());
        if (!array.isEmpty()) {
            // A list is converted by its first element: then every element must be alike.
            const db::Value::Kind first = array.first().kind();
            // Only the first element decides whether the list is checked. A list of a map followed
            // by a null throws, while a list of a text followed by a map passes.
            if (first == db::Value::Kind::Timestamp || first == db::Value::Kind::GeoPoint ||
                first == db::Value::Kind::Map) {
                for (const db::Value &element : array) {
                    if (element.kind() != first)
                        throw RecordReadError(
                            QStringLiteral("list mixes kinds: %1").arg(element.debugString()));
                }
            }
        }
        for (const db::Value &element : array)
            out.append(convertStored(element));
        return out;
    }
    case db::Value::Kind::Map:
        return convertStoredMap(v.toMap());
    case db::Value::Kind::Transform:
        // The whole db::Value is kept inside the variant, so valueToFirestore can later hand it
        // back as it is.
        return QVariant::fromValue(v);
    }
    return QVariant();
}

enum class WriteKind { LatLng, Color, Enum, Map, Other };

WriteKind writeKindOf(const QVariant &v) {
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<LatLng>())
        return WriteKind::LatLng;
    if (type.id() == QMetaType::QColor)
        return WriteKind::Color;
    // The flag is shared by all enumeration types, so a list holding values of two different
    // enumerations still counts as one kind.
    if (type.flags() & QMetaType::IsEnumeration)
        return WriteKind::Enum;
    if (isMapVariant(v))
        return WriteKind::Map;
    return WriteKind::Other;
}

// The flag tells an empty list from a value that is no list, since both return an empty result.
QVariantList sequenceOf(const QVariant &v, bool *isSequence) {
    *isSequence = true;
    const int id = v.metaType().id();
    if (id == QMetaType::QVariantList)
        return v.toList();
    if (id == QMetaType::QStringList) {
        QVariantList out;
        for (const QString &s : v.toStringList())
            out.append(s);
        return out;
    }
    // Text and bytes are kept out so that they stay single values instead of being split into
    // characters.
    if (id != QMetaType::QString && id != QMetaType::QByteArray &&
        v.canConvert<QSequentialIterable>()) {
        QVariantList out;
        const QSequentialIterable iterable = v.value<QSequentialIterable>();
        for (const QVariant &element : iterable)
            out.append(element);
        return out;
    }
    *isSequence = false;
    return {};
}

} // namespace

// Example: {"a": {"e": 3}, "a.b.c": 1, "a.d": 2} becomes {"a": {"b": {"c": 1}, "d": 2, "e": 3}}.
// Maps inside lists are not entered here; finishReadMap walks those when reading.
QVariantMap &mergeNestedFields(QVariantMap &map) {
    // Dotted entries are gathered first and removed afterwards, because removing them during the
    // walk would invalidate the iterator.
    QList<std::pair<QString, QVariant>> dotted;
    QStringList firstSegments;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype dot = it.key().indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        dotted.append({it.key(), it.value()});
        const QString first = it.key().left(dot);
        if (!firstSegments.contains(first))
            firstSegments.append(first);
    }
    for (const auto &entry : dotted)
        map.remove(entry.first);
    for (const QString &first : firstSegments) {
        QVariantMap folded;
        for (const auto &entry : dotted) {
            // Only the first dot splits the key: "a.b.c" goes under "a" as "b.c", and the
            // recursive call below splits the rest.
            const qsizetype dot = entry.first.indexOf(QLatin1Char('.'));
            if (entry.first.left(dot) == first)
                folded.insert(entry.first.mid(dot + 1), entry.second);
        }
        // The remainders are folded before they meet the existing map, which decides the outcome:
        // {"a": {"b": {"x": 1}}, "a.b.c": 2} gives {"a": {"b": {"c": 2}}}, and "x" is gone.
        mergeNestedFields(folded);
        // A shallow merge: a folded entry replaces a whole nested value of the same key.
        QVariantMap merged;
        // Anything under this key that is not a QVariantMap is replaced: {"a": 7, "a.b": 1} ends
        // as {"a": {"b": 1}}.
        const QVariant existing = map.value(first);
        if (existing.metaType().id() == QMetaType::QVariantMap)
            merged = existing.toMap();
        for (auto it = folded.cbegin(); it != folded.cend(); ++it)
            merged.insert(it.key(), it.value());
        map.insert(first, merged);
    }
    // Nested maps may carry dotted keys of their own even when this level had none, so each one is
    // folded as well.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->metaType().id() == QMetaType::QVariantMap) {
            QVariantMap inner = it->toMap();
            mergeNestedFields(inner);
            *it = inner;
        }
    }
    return map;
}

QVariant valueFromFirestore(const db::Value &stored) {
    QVariant v = convertStored(stored);
    if (v.metaType().id() == QMetaType::QVariantMap) {
        QVariantMap map = v.toMap();
        finishReadMap(map);
        return map;
    }
    if (v.metaType().id() == QMetaType::QVariantList) {
        // finishReadMap takes only a map, so the list travels under a temporary key. "v" has no
        // dot and is not the reserved key, so it survives the pass.
        QVariantMap wrapper{{QStringLiteral("v"), v}};
        finishReadMap(wrapper);
        return wrapper.value(QStringLiteral("v"));
    }
    return v;
}

QVariantMap mapFromFirestore(const db::Map &stored) {
    QVariantMap map = convertStoredMap(stored);
    finishReadMap(map);
    return map;
}

db::Value valueToFirestore(const QVariant &value) {
    if (schema::isNullValue(value))
        return db::Value();
    const QMetaType type = value.metaType();
    // Tested before the other types so that field transforms and raw stored values skip
    // conversion.
    if (type == QMetaType::fromType<db::Value>())
        return value.value<db::Value>();
    switch (type.id()) {
    case QMetaType::Bool:
        return db::Value(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return db::Value(static_cast<long long>(value.toLongLong()));
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return db::Value(static_cast<long long>(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return db::Value(value.toDouble());
    case QMetaType::QString:
        return db::Value(value.toString());
    case QMetaType::QByteArray:
        return db::Value::bytes(value.toByteArray());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // An invalid date-time is stored as null, not rejected.
        return dt.isValid() ? db::Value(dt) : db::Value();
    }
    case QMetaType::QColor:
        return db::Value(colorToCssText(value.value<QColor>()));
    default:
        break;
    }
    if (type == QMetaType::fromType<db::DocumentReference>())
        return db::Value::reference(value.value<db::DocumentReference>().path());
    if (type == QMetaType::fromType<LatLng>())
        return db::Value(toGeoPoint(value.value<LatLng>()));
    if (type == QMetaType::fromType<db::GeoPoint>())
        return db::Value(value.value<db::GeoPoint>());
    if (type == QMetaType::fromType<db::Timestamp>())
        return db::Value(value.value<db::Timestamp>());
    // When enumNameOfVariant finds no name, the value falls through to the throw at the end, so a
    // bare number is not stored in its place.
    if (type.flags() & QMetaType::IsEnumeration) {
        if (const std::optional<QString> name = enumNameOfVariant(value))
            return db::Value(*name);
    }
    if (isMapVariant(value))
        return db::Value(mapToFirestore(toVariantMap(value)));
    bool isSequence = false;
    const QVariantList list = sequenceOf(value, &isSequence);
    if (isSequence) {
        db::Array out;
        out.reserve(list.size());
        if (!list.isEmpty()) {
            // A list that starts with any other kind is not checked: 1, null, "a" is stored as it
            // stands. A null counts as Other, so a map followed by a null throws.
            const WriteKind first = writeKindOf(list.first());
            if (first != WriteKind::Other) {
                for (const QVariant &element : list) {
                    if (writeKindOf(element) != first)
                        throw RecordReadError(QStringLiteral("list mixes kinds: %1")
                                                  .arg(schema::describeValue(element)));
                }
            }
        }
        for (const QVariant &element : list)
            out.append(valueToFirestore(element));
        return db::Value(out);
    }
    throw RecordReadError(
        QStringLiteral("cannot store a value of type %1").arg(QString::fromLatin1(type.name())));
}

// Dotted keys are passed on as they are; folding belongs to reading only. Since valueToFirestore
// sends nested maps back here, the reserved key is skipped inside them too, also when they sit in
// lists.
db::Map mapToFirestore(const QVariantMap &data) {
    db::Map out;
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (it.key() == kFirestoreUtilDataKey)
            continue;
        out.insert(it.key(), valueToFirestore(it.value()));
    }
    return out;
}

QString colorToCssText(const QColor &color) {
    return toCssString(color);
}

db::GeoPoint toGeoPoint(const LatLng &point) {
    return db::GeoPoint{point.latitude, point.longitude};
}

LatLng toLatLng(const db::GeoPoint &point) {
    return LatLng{point.latitude, point.longitude};
}

// Texts are not quoted, so a list of "a" and "b" prints as [a, b], exactly like a list of the
// single text "a, b". The output is for people and cannot be parsed back reliably.
QString valueToText(const QVariant &value) {
    if (schema::isNullValue(value))
        return QStringLiteral("null");
    const QMetaType type = value.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble());
    case QMetaType::QDateTime:
        // Goes through the same localValues call as reading does, so a printed time agrees with
        // the one a record holds.
        return localValues(value.toDateTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        // The flag is required by the signature but not looked at, because both case labels are
        // list types.
        bool isSequence = false;
        for (const QVariant &element : sequenceOf(value, &isSequence))
            parts.append(valueToText(element));
        return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QStringList parts;
        const QVariantMap map = toVariantMap(value);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(it.key() + QStringLiteral(": ") + valueToText(it.value()));
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    default:
        break;
    }
    if (type == QMetaType::fromType<db::DocumentReference>())
        return QStringLiteral("DocumentReference(") + value.value<db::DocumentReference>().path() +
               QStringLiteral(")");
    if (type == QMetaType::fromType<LatLng>())
        return value.value<LatLng>().toString();
    if (type == QMetaType::fromType<db::Value>())
        return value.value<db::Value>().debugString();
    if (const std::optional<QString> name = enumNameOfVariant(value))
        return *name;
    // Plain text and whole numbers end here. A type that QVariant cannot turn into a string prints
    // as empty text.
    return value.toString();
}

} // namespace orv
