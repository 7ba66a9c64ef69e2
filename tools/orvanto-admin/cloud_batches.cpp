/*
 * Splits an import's writes into consecutive index ranges and words the error when one of them
 * fails. Ranges are half-open and count from 0; only the message counts from 1.
 */
#include "tools/orvanto-admin/cloud_batches.h"

#include "platform/db/database.h"
#include "tools/orvanto-admin/error_reason.h"

namespace orv::admin {

QList<std::pair<qsizetype, qsizetype>> cutBatches(const QList<qint64> &sizes, qint64 overhead,
                                                  qint64 limit, int maxWrites) {
    QList<std::pair<qsizetype, qsizetype>> batches;
    qsizetype start = 0;
    qint64 bytes = overhead;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // `i > start` keeps a batch from closing empty. Sizes 40, 50, 30 with overhead 10, limit
        // 100 and maxWrites 2 give [0, 2), exactly full, then [2, 3).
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

core::Error cloudBatchFailure(const core::Error &error, qsizetype batch, qsizetype first,
                              qsizetype last, qsizetype total) {
    const bool unknown = error.code == QLatin1String(db::code::DeadlineExceeded);
    const QString what =
        unknown ? QStringLiteral("l'esito del lotto %1 (documenti da %2 a %3) è sconosciuto")
                : QStringLiteral("il lotto %1 (documenti da %2 a %3) non è stato scritto");
    // `first` doubles as the number already written, which holds only if batches are sent in
    // order: [500, 1000) reads as documents 501 to 1000, with 500 written.
    return core::Error{
        error.code,
        QStringLiteral("%1; scritti %2 documenti su %3, %4: importare di nuovo lo stesso file "
                       "completa l'importazione senza duplicati")
            .arg(reasonOf(error))
            .arg(first)
            .arg(total)
            .arg(what.arg(batch + 1).arg(first + 1).arg(last))};
}

} // namespace orv::admin
