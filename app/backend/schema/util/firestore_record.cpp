/*
 * Prints records and reads the lenient field kinds, which give nothing for a value of the wrong
 * type instead of throwing, so such a value doesn't fail the whole record. The map kinds filter
 * entry by entry: an unsuitable entry is dropped and the rest are kept. An empty map therefore
 * means the key held a map with no usable entry, unlike an absent result.
 */
#include "backend/schema/util/firestore_record.h"

#include <cmath>

namespace orv {

QString FirestoreRecord::toString() const {
    return QString::fromLatin1(m_className) + QStringLiteral("(reference: ") + m_reference.path() +
           QStringLiteral(", data: ") + valueToText(m_data) + QStringLiteral(")");
}

namespace schema::kind {

namespace {

// The whole part of a finite number that fits a qint64, cut towards zero.
std::optional<qint64> wholePart(const QVariant &v) {
    if (!isNumberValue(v))
        return std::nullopt;
    // Integers skip the route through double, which holds every whole number only up to 2^53.
    if (v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float)
        return v.toLongLong();
    const double d = std::trunc(v.toDouble());
    // The upper bound is exclusive because 2^63 is the first double past the qint64 range; casting
    // it would be undefined.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

} // namespace

std::optional<QVariantList> AnyList::read(const QVariant &v) {
    if (v.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    return v.toList();
}

std::optional<QMap<QString, qint64>> CountMap::read(const QVariant &v) {
    if (v.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    QMap<QString, qint64> out;
    const QVariantMap map = v.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Written as a negated >= so that NaN is dropped as well. 0.9 is dropped, and 2.7 is kept
        // as 2.
        if (!isNumberValue(it.value()) || !(it.value().toDouble() >= 1))
            continue;
        if (const std::optional<qint64> whole = wholePart(it.value()))
            out.insert(it.key(), *whole);
    }
    return out;
}

std::optional<QMap<QString, qint64>> WholeMap::read(const QVariant &v) {
    if (v.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    QMap<QString, qint64> out;
    const QVariantMap map = v.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Zero and negative numbers stay here: -2.7 becomes -2.
        if (const std::optional<qint64> whole = wholePart(it.value()))
            out.insert(it.key(), *whole);
    }
    return out;
}

std::optional<QMap<QString, QString>> TextMap::read(const QVariant &v) {
    if (v.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    QMap<QString, QString> out;
    const QVariantMap map = v.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().metaType().id() == QMetaType::QString)
            out.insert(it.key(), it.value().toString());
    }
    return out;
}

std::optional<QString> LenientText::read(const QVariant &v) {
    if (v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace schema::kind

} // namespace orv
