#include "tools/orvanto-admin/cloud_batches.h"

namespace orv::admin {

QList<std::pair<qsizetype, qsizetype>> cutBatches(const QList<qint64> &sizes, qint64 overhead,
                                                  qint64 limit, int maxWrites) {
    QList<std::pair<qsizetype, qsizetype>> batches;
    qsizetype start = 0;
    qint64 bytes = overhead;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (i > start && (i - start >= maxWrites || bytes + sizes[i] > limit)) {
            batches.append({start, i});
            start = i;
            bytes = overhead;
        }
        bytes += sizes[i];
    }
    if (start < sizes.size())
        batches.append({start, sizes.size()});
    return batches;
}

} // namespace orv::admin
