#pragma once

#include "platform/core/result.h"
#include "platform/db/value.h"

#include <QJsonValue>

namespace orv::admin {

// The JSON form of document values in import and export files. Plain JSON
// stands for itself (whole numbers are integers); other kinds are objects with
// one tagged key:
//   {"$timestamp": "2026-01-15T09:00:00.123456789Z"}, {"$bytes": "<base64>"},
//   {"$reference": "users/abc"}, {"$geopoint": [45.46, 9.19]},
//   {"$double": 2} (a whole or non-finite double: 2, "NaN", "Infinity", "-Infinity"),
//   {"$map": {...}} (a map whose only key starts with "$").
QJsonValue valueToJson(const db::Value &value);
// "invalid-argument" with the reason for a value that cannot be read.
core::Result<db::Value> valueFromJson(const QJsonValue &json);

QString timestampToText(const db::Timestamp &t);
std::optional<db::Timestamp> timestampFromText(const QString &text);

} // namespace orv::admin
