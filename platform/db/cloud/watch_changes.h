#pragma once

#include "platform/db/snapshot.h"

#include <QList>

namespace orv::db::cloud {

// The changes that turn one result of a query into the next: removals first,
// from the last position back (each at its position in the old result), then
// additions and modifications in the new result's order, each old position
// counted in the result as the earlier changes left it. A document that kept
// its data and its place is not listed.
QList<DocumentChange> changesBetween(const QList<DocumentSnapshot> &before,
                                     const QList<DocumentSnapshot> &after);

} // namespace orv::db::cloud
