#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <optional>

namespace orv {

// A text-keyed map that keeps its keys in insertion order: the shape of every
// server-call result and typed-action result, whose callers read keys in a
// fixed order (and whose outcome texts are filled in that order). A null value
// is an invalid QVariant; a present key with a null value differs from an
// absent key.
class ResultMap {
public:
    using Entry = QPair<QString, QVariant>;

    ResultMap() = default;
    ResultMap(std::initializer_list<Entry> entries);

    // Replaces the value of an existing key in place, or appends the key.
    void insert(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    bool contains(const QString &key) const;
    // The value, or `fallback` when the key is absent.
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    QVariant operator[](const QString &key) const { return value(key); }

    QStringList keys() const;
    const QList<Entry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // `success` holds the flag true.
    bool isSuccess() const;

    QVariantMap toVariantMap() const;
    // Keys in the map's own (sorted) order.
    static ResultMap fromVariantMap(const QVariantMap &map);

    bool operator==(const ResultMap &other) const;
    bool operator!=(const ResultMap &other) const { return !(*this == other); }

private:
    QList<Entry> m_entries;
};

// An invalid variant or one holding nullptr.
bool isNullValue(const QVariant &value);
// A ResultMap, a QVariantMap or a QVariantHash as a ResultMap; nothing otherwise.
std::optional<ResultMap> asResultMap(const QVariant &value);

// The ordinary text form of a value as the outcome texts show it: "true",
// "3", "3.5", "[a, b]", "{k: v}", "null" for a null inside a list or map.
QString valueText(const QVariant &value);

// Conversions between the values of a result and the JSON values the callable
// protocol carries. JSON null becomes an invalid variant; objects become
// QVariantMap; whole numbers stay whole (qint64).
QVariant fromJsonValue(const QJsonValue &value);
QJsonValue toJsonValue(const QVariant &value);
QJsonObject toJsonObject(const ResultMap &map);

} // namespace orv

Q_DECLARE_METATYPE(orv::ResultMap)
