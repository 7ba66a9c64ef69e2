/*
 * Keeps string keys with variant values in the order they were first inserted, and converts such
 * maps to and from Qt's variant and JSON types and to display text. Entries sit in a list searched
 * from the front, and insert keeps each key unique, which the lookups and remove rely on.
 * asResultMap is the common gate: valueText and toJsonValue use it to recognise the map forms and
 * then recurse into the values. Passing through QVariantMap or JSON loses the insertion order.
 */
#include "custom_code/actions/result_map.h"

#include <QJsonArray>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace orv {

ResultMap::ResultMap(std::initializer_list<Entry> entries) {
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

// A known key keeps its place and only its value changes: inserting a=3 into {a: 1, b: 2} gives
// {a: 3, b: 2}.
void ResultMap::insert(const QString &key, const QVariant &value) {
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append(Entry(key, value));
}

bool ResultMap::remove(const QString &key) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key) {
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}

bool ResultMap::contains(const QString &key) const {
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

QVariant ResultMap::value(const QString &key, const QVariant &fallback) const {
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return fallback;
}

QStringList ResultMap::keys() const {
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        out.append(entry.first);
    return out;
}

// Only a boolean counts; a 1 or the text "true" in `success` is not a success.
bool ResultMap::isSuccess() const {
    const QVariant success = value(QStringLiteral("success"));
    return success.metaType().id() == QMetaType::Bool && success.toBool();
}

QVariantMap ResultMap::toVariantMap() const {
    QVariantMap out;
    for (const Entry &entry : m_entries)
        out.insert(entry.first, entry.second);
    return out;
}

// Appends without searching, since a QVariantMap from plain inserts has one value per key; the
// entries come out sorted by key.
ResultMap ResultMap::fromVariantMap(const QVariantMap &map) {
    ResultMap out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out.m_entries.append(Entry(it.key(), it.value()));
    return out;
}

namespace {

// An invalid variant and one holding nullptr are the same null here; the plain comparison is
// reached only by two non-null values.
bool sameValue(const QVariant &a, const QVariant &b) {
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) && isNullValue(b);
    return a == b;
}

} // namespace

// Order counts: {a, b} and {b, a} are different maps.
bool ResultMap::operator==(const ResultMap &other) const {
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first != other.m_entries[i].first ||
            !sameValue(m_entries[i].second, other.m_entries[i].second))
            return false;
    }
    return true;
}

// A null QString is not null here, as its variant still has the string type.
bool isNullValue(const QVariant &value) {
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

std::optional<ResultMap> asResultMap(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<ResultMap>())
        return value.value<ResultMap>();
    if (value.metaType().id() == QMetaType::QVariantMap)
        return ResultMap::fromVariantMap(value.toMap());
    // A hash has no fixed order, so it goes through a sorted map to give the same entry order each
    // time.
    if (value.metaType().id() == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return ResultMap::fromVariantMap(map);
    }
    return std::nullopt;
}

namespace {

QString doubleText(double d) {
    // NaN and infinity are handled ahead of the formatting, which would write "nan" and "inf" and
    // then add ".0".
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest text that reads back as the same number, marked as a double: 3 becomes "3.0",
    // 0.5 stays "0.5" and 1e+20 keeps its exponent form.
    QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// Recurses through maps and lists: a map with a holding the list 1, 2.0 and b holding null gives
// "{a: [1, 2.0], b: null}".
QString valueText(const QVariant &value) {
    if (isNullValue(value))
        return QStringLiteral("null");
    if (std::optional<ResultMap> map = asResultMap(value)) {
        QStringList parts;
        for (const ResultMap::Entry &entry : map->entries())
            parts.append(entry.first + QStringLiteral(": ") + valueText(entry.second));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts.append(valueText(item));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        return value.toString();
    }
}

QVariant fromJsonValue(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QVariantMap out;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            out.insert(it.key(), fromJsonValue(it.value()));
        return out;
    }
    case QJsonValue::Array: {
        QVariantList out;
        for (const QJsonValue &item : value.toArray())
            out.append(fromJsonValue(item));
        return out;
    }
    default:
        // Whole numbers come back as qint64, others as double.
        return value.toVariant();
    }
}

QJsonValue toJsonValue(const QVariant &value) {
    if (isNullValue(value))
        return QJsonValue(QJsonValue::Null);
    // QJsonValue::fromVariant does not know ResultMap, so maps are converted here; lists are
    // walked by hand below for the same reason, as a map may sit inside one.
    if (std::optional<ResultMap> map = asResultMap(value))
        return toJsonObject(*map);
    if (value.metaType().id() == QMetaType::QVariantList ||
        value.metaType().id() == QMetaType::QStringList) {
        QJsonArray out;
        for (const QVariant &item : value.toList())
            out.append(toJsonValue(item));
        return out;
    }
    return QJsonValue::fromVariant(value);
}

QJsonObject toJsonObject(const ResultMap &map) {
    QJsonObject out;
    for (const ResultMap::Entry &entry : map.entries())
        out.insert(entry.first, toJsonValue(entry.second));
    return out;
}

} // namespace orv
