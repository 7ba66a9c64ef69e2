#pragma once

#include "platform/db/path.h"
#include "platform/db/value.h"
#include "tessel_flow/utils/tessel_flow_util.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace orv {

// Never read from a document nor written to one, at any map level.
inline const QString kFirestoreUtilDataKey = QStringLiteral("firestoreUtilData");

// Application form of stored values (inside QVariant):
//   null -> invalid QVariant, yes/no -> bool, integer -> qint64, double -> double,
//   timestamp -> QDateTime (in Europe/Rome, the company's clock, whatever the machine's zone),
//   text -> QString, bytes -> QByteArray,
//   reference -> db::DocumentReference, geo point -> LatLng, array -> QVariantList,
//   map -> QVariantMap.
// On writing, QColor becomes its CSS text, an enumeration value its name, and a db::Value
// (a field transform or a raw stored value) passes unchanged.

// Folds keys that contain "." into nested maps, at every level; changes `map` in place.
QVariantMap &mergeNestedFields(QVariantMap &map);

// A stored document in application form. Throws RecordReadError when a list that starts with
// a timestamp, a geo point or a map holds an element of another kind.
QVariantMap mapFromFirestore(const db::Map &stored);
QVariant valueFromFirestore(const db::Value &stored);

// An application map in stored form. Throws RecordReadError when a list that starts with a
// LatLng, a colour, an enumeration value or a map holds an element of another kind, or for a
// value of a kind the database cannot hold.
db::Map mapToFirestore(const QVariantMap &data);
db::Value valueToFirestore(const QVariant &value);

// The CSS text of a colour: "#rgb", "#rrggbb", "#rgba" or "#rrggbbaa" (alpha last, left out
// when opaque; the short form when every pair has two equal digits).
QString colorToCssText(const QColor &color);

db::GeoPoint toGeoPoint(const LatLng &point);
LatLng toLatLng(const db::GeoPoint &point);

// Text form of an application value, as records print their data:
// texts as they are, "null", lists as [a, b], maps as {key: value}.
QString valueToText(const QVariant &value);

} // namespace orv
