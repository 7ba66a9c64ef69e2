#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orv::files {

// One content to measure.
struct MeasureRequest {
    QByteArray bytes;
    // Counts the PDF pages (see pdfPageCount).
    bool countPages = false;
};

struct Measurement {
    qint64 size = 0;
    // SHA-256 as 64 lower-case hex characters.
    QString sha256;
    std::optional<int> pages;
    // mediaTypeOfContent of the first bytes.
    QString mediaType;
};

// Measures the contents on a worker thread, so that large files do not stall
// the window, and delivers the results in the requests' order on the thread
// that awaits (the UI thread).
QCoro::Task<QList<Measurement>> measureBatch(QList<MeasureRequest> requests);

// The same work, synchronously on the calling thread.
Measurement measure(const MeasureRequest &request);

} // namespace orv::files
