/*
 * Computes the size, hash, media type and, on request, page count of contents held in memory.
 * measure handles one content; measureBatch runs it over the whole list, one after another, in a
 * single worker task.
 */
#include "platform/files/measure.h"

#include "platform/files/file_type.h"
#include "platform/files/pdf_pages.h"

#include <QCryptographicHash>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace orv::files {

namespace {

// The magic numbers of the content types sit within the first bytes.
constexpr qsizetype kByteTipo = 4096;

} // namespace

Measurement measure(const MeasureRequest &request) {
    Measurement out;
    out.size = request.bytes.size();
    out.sha256 = QString::fromLatin1(
        QCryptographicHash::hash(request.bytes, QCryptographicHash::Sha256).toHex());
    // Left empty both when pages were not asked for and when none could be counted.
    if (request.countPages)
        out.pages = pdfPageCount(request.bytes);
    out.mediaType = mediaTypeOfContent(request.bytes.left(kByteTipo));
    return out;
}

QCoro::Task<QList<Measurement>> measureBatch(QList<MeasureRequest> requests) {
    if (requests.isEmpty())
        co_return QList<Measurement>();
    // The list is captured by value, so the worker holds its own handle on the bytes.
    QFuture<QList<Measurement>> lavoro = QtConcurrent::run([requests] {
        QList<Measurement> out;
        out.reserve(requests.size());
        for (const MeasureRequest &request : requests)
            out.append(measure(request));
        return out;
    });
    co_return co_await lavoro;
}

} // namespace orv::files
