/*
 * Turns the lunch-break struct into maps, page-parameter JSON, debug text and a hash. serialize()
 * asks the virtual toSerializableMap() for texts, while toString() goes through toMap(), which
 * keeps the real types. Both maps leave out a value that is unset, and a date that is set but
 * invalid.
 */
#include "backend/schema/structs/pausa_pranzo_effettiva_struct.h"

#include "backend/schema/util/firestore_util.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace orv {

namespace {

// Page-parameter text of a moment: "u" (UTC) or "l" (local), then whole milliseconds since the
// epoch, rounded down.
QString dateTimeParam(const QDateTime &dt) {
    const QString prefix = dt.timeSpec() == Qt::UTC ? QStringLiteral("u") : QStringLiteral("l");
    return prefix + QString::number(dt.toMSecsSinceEpoch());
}

} // namespace

QString BaseStruct::serialize() const {
    // With attiva true, inizio at the epoch in UTC and no fine, the text is
    // {"attiva":"true","inizio":"u0"}.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(toSerializableMap()))
                                 .toJson(QJsonDocument::Compact));
}

QVariantMap PausaPranzoEffettivaStruct::toMap() const {
    QVariantMap map;
    if (m_attiva)
        map.insert(QStringLiteral("attiva"), *m_attiva);
    // hasInizio() is still true for an invalid date that was set; only the maps drop it.
    if (m_inizio && m_inizio->isValid())
        map.insert(QStringLiteral("inizio"), *m_inizio);
    if (m_fine && m_fine->isValid())
        map.insert(QStringLiteral("fine"), *m_fine);
    return map;
}

QVariantMap PausaPranzoEffettivaStruct::toSerializableMap() const {
    QVariantMap map;
    if (m_attiva)
        map.insert(QStringLiteral("attiva"),
                   *m_attiva ? QStringLiteral("true") : QStringLiteral("false"));
    if (m_inizio && m_inizio->isValid())
        map.insert(QStringLiteral("inizio"), dateTimeParam(*m_inizio));
    if (m_fine && m_fine->isValid())
        map.insert(QStringLiteral("fine"), dateTimeParam(*m_fine));
    return map;
}

QString PausaPranzoEffettivaStruct::toString() const {
    return QStringLiteral("PausaPranzoEffettivaStruct(") + valueToText(toMap()) +
           QStringLiteral(")");
}

size_t qHash(const PausaPranzoEffettivaStruct &value, size_t seed) {
    QtPrivate::QHashCombine combine;
    // Absent, false and true hash as 0, 1 and 2, since attiva() alone returns false for both of
    // the first two.
    seed = combine(seed, value.hasAttiva() ? (value.attiva() ? 2 : 1) : 0);
    seed = combine(seed, value.hasInizio() ? value.inizio().toMSecsSinceEpoch() : -1);
    seed = combine(seed, value.hasFine() ? value.fine().toMSecsSinceEpoch() : -1);
    return seed;
}

} // namespace orv
