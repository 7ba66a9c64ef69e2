#pragma once

// Checks of the data of a write and the application of writes (field paths,
// merges, transforms) to a document held in memory.

#include "platform/db/database.h"
#include "platform/db/write_checks.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orv::db::embedded {

bool hasTransform(const Map &data);
// Replaces transforms inside a value with their results against `current`.
Value resolve(const Value &v, const Value *current, const Timestamp &now);
// Sets (or with a delete transform removes) the value at a path, making the
// maps on the way.
void applyAt(Map &data, const QStringList &path, qsizetype index, const Value &v,
             const Timestamp &now);
// The leaf paths of the data of a merging set: maps are walked into, except
// empty ones.
void mergeLeaves(const Map &data, QStringList &prefix, QList<std::pair<QStringList, Value>> &out);

} // namespace orv::db::embedded
