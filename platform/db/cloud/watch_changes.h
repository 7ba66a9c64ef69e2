#pragma once

#include "platform/db/snapshot.h"

#include <QList>

namespace orv::db::cloud {

// The changes that turn one result of a query into the next, each with its
// positions in the result as the changes before it leave it: removals first
// (from the last position back), then additions, moves and modifications in
// the new result's order. Only the fewest documents are taken as moved, so one
// write gives the one change it made. A document that kept its data and its
// place is not listed.
QList<DocumentChange> changesBetween(const QList<DocumentSnapshot> &before,
                                     const QList<DocumentSnapshot> &after);

} // namespace orv::db::cloud
