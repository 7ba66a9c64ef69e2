#pragma once

#include "platform/core/result.h"

#include <QList>

#include <utility>

namespace orv::admin {

// Cuts writes of the given encoded sizes into batches [first, last) of at
// most `maxWrites` writes whose request (`overhead` plus their sizes) stays
// within `limit` bytes. A write over the limit alone still gets a batch of
// its own: the caller refuses it before anything is sent.
QList<std::pair<qsizetype, qsizetype>> cutBatches(const QList<qint64> &sizes, qint64 overhead,
                                                  qint64 limit, int maxWrites);

// The error of a cloud import stopped by batch `batch` (from 0) of the
// documents [first, last) of `total`: why (said also when the database gave
// no reason), how far it got, whether that batch was written or its outcome
// is unknown (a deadline passed), and that importing the same file again
// completes it.
core::Error cloudBatchFailure(const core::Error &error, qsizetype batch, qsizetype first,
                              qsizetype last, qsizetype total);

} // namespace orv::admin
