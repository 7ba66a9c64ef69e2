#pragma once

#include "platform/storage/file_storage.h"
#include "platform/storage/storage_folder.h"

#include <functional>

namespace orv::storage {

// File storage in a folder of the data directory; download addresses are the
// `file:` URLs of the stored files. The content type is implied by the file's
// extension, as on download, so it is not kept.
class EmbeddedFileStorage : public FileStorage {
public:
    explicit EmbeddedFileStorage(QString folder);

    // The storage folder inside a data directory.
    static QString folderIn(const QString &dataDirectory);

    const StorageFolder &folder() const { return m_folder; }
    // Whether `url` is one of this storage's own addresses; the desktop layer
    // reads, opens and deletes such addresses and no other `file:` URL.
    bool isOwnUrl(const QUrl &url) const { return m_folder.isOwnUrl(url); }
    std::function<bool(const QUrl &)> ownUrlCheck() const;

    QCoro::Task<core::Result<QUrl>> upload(QString path, QByteArray bytes,
                                           QString contentType) override;
    QCoro::Task<core::Result<QUrl>> downloadUrl(QString path) override;
    QCoro::Task<core::Status> remove(QString path) override;
    QCoro::Task<core::Status> removeByUrl(QUrl url) override;
    std::optional<QString> pathOf(const QUrl &url) const override {
        return m_folder.pathOfUrl(url);
    }

private:
    StorageFolder m_folder;
};

} // namespace orv::storage
