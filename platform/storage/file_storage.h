#pragma once

#include "platform/core/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

#include <QCoro/QCoroTask>

namespace orv::storage {

// The content type of a file name by its extension; "application/octet-stream"
// when the extension says nothing.
QString contentTypeFor(const QString &fileName);

// File storage by path ("rspp/acme/1700000000000_report.pdf": segments joined
// by "/"). Errors by code name: "invalid-argument" for a path or address this
// storage does not accept, "object-not-found" for a path with no file,
// "unknown" when the storage itself fails.
class FileStorage {
public:
    virtual ~FileStorage();

    // Stores `bytes` at `path` (replacing what was there) and gives its download address.
    virtual QCoro::Task<core::Result<QUrl>> upload(QString path, QByteArray bytes,
                                                   QString contentType) = 0;
    // The download address of the file at `path`.
    virtual QCoro::Task<core::Result<QUrl>> downloadUrl(QString path) = 0;
    virtual QCoro::Task<core::Status> remove(QString path) = 0;
    // Deletes the file a download address of this storage points to.
    virtual QCoro::Task<core::Status> removeByUrl(QUrl url) = 0;
    // The path that one of this storage's own download addresses names; none
    // for any other address.
    virtual std::optional<QString> pathOf(const QUrl &url) const = 0;
};

} // namespace orv::storage
