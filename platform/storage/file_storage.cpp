/*
 * Finds a content type from the name alone, so the file itself need not exist.
 */
#include "platform/storage/file_storage.h"

#include <QMimeDatabase>

namespace orv::storage {

FileStorage::~FileStorage() = default;

QString contentTypeFor(const QString &fileName) {
    static const QMimeDatabase database;
    return database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

} // namespace orv::storage
