#pragma once

#include <QList>

#include <utility>

namespace orv::admin {

// Cuts writes of the given encoded sizes into batches [first, last) of at
// most `maxWrites` writes whose request (`overhead` plus their sizes) stays
// within `limit` bytes. A write over the limit alone still gets a batch of
// its own: the caller refuses it before anything is sent.
QList<std::pair<qsizetype, qsizetype>> cutBatches(const QList<qint64> &sizes, qint64 overhead,
                                                  qint64 limit, int maxWrites);

} // namespace orv::admin
