/*
 * Stores files below one folder and hands out their `file:` addresses. Operations on a path first
 * have m_folder.resolve() turn it into a file name on disk, and pass its error on unchanged. An
 * address goes the other way: it is turned back into a path and then handled as one.
 */
#include "platform/storage/embedded_file_storage.h"

#include "platform/core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orv::storage {

namespace {

core::Error notFound(const QString &path) {
    return core::Error{QStringLiteral("object-not-found"),
                       QStringLiteral("File non trovato: %1").arg(path)};
}

core::Error foreignAddress() {
    return core::Error{QStringLiteral("invalid-argument"),
                       QStringLiteral("Indirizzo non di questo archivio")};
}

} // namespace

EmbeddedFileStorage::EmbeddedFileStorage(QString folder)
    : m_folder(std::move(folder)) {}

QString EmbeddedFileStorage::folderIn(const QString &dataDirectory) {
    return QDir(dataDirectory).filePath(QStringLiteral("storage"));
}

std::function<bool(const QUrl &)> EmbeddedFileStorage::ownUrlCheck() const {
    // The folder is captured by value, so the check stays usable after this storage is gone.
    return [folder = m_folder](const QUrl &url) { return folder.isOwnUrl(url); };
}

QCoro::Task<core::Result<QUrl>> EmbeddedFileStorage::upload(QString path, QByteArray bytes,
                                                            QString contentType) {
    Q_UNUSED(contentType);
    const core::Result<QString> file = m_folder.resolve(path);
    if (!file)
        co_return file.error();
    if (!core::makePrivateFolder(QFileInfo(*file).path()))
        co_return core::Error{QStringLiteral("unknown"),
                              QStringLiteral("Impossibile creare la cartella di %1").arg(path)};
    // The parents may only now exist: check again before writing.
    const core::Result<QString> checked = m_folder.resolve(path);
    // resolve() fails if a parent has become a link out of the folder. A different name means that
    // the root itself now leads elsewhere, since the result is the canonical root plus the path.
    if (!checked || *checked != *file)
        co_return core::Error{QStringLiteral("invalid-argument"),
                              QStringLiteral("Percorso non valido: %1").arg(path)};
    // This happens when "a/b" is stored and something is then uploaded to "a".
    if (QFileInfo(*file).isDir())
        co_return core::Error{QStringLiteral("invalid-argument"),
                              QStringLiteral("Percorso occupato da una cartella: %1").arg(path)};

    // Written aside and renamed, so a reader never sees half a file.
    QSaveFile out(*file);
    // The order matters: the permissions are narrowed before the first byte is written, and
    // commit() comes last because it does the rename. If a step before it fails, or the write is
    // short, the file stays uncommitted and whatever was at the path before is kept.
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(bytes) != bytes.size() || !out.commit())
        co_return core::Error{QStringLiteral("unknown"),
                              QStringLiteral("Scrittura non riuscita: %1").arg(out.errorString())};
    co_return m_folder.urlFor(*file);
}

QCoro::Task<core::Result<QUrl>> EmbeddedFileStorage::downloadUrl(QString path) {
    const core::Result<QString> file = m_folder.resolve(path);
    if (!file)
        co_return file.error();
    // A folder at this path counts as not found, just like a missing file.
    if (!QFileInfo(*file).isFile())
        co_return notFound(path);
    co_return m_folder.urlFor(*file);
}

QCoro::Task<core::Status> EmbeddedFileStorage::remove(QString path) {
    const core::Result<QString> file = m_folder.resolve(path);
    if (!file)
        co_return file.error();
    const QFileInfo info(*file);
    if (!info.isFile())
        co_return notFound(path);
    // Only the file goes; parent folders stay even when this leaves them empty.
    if (!QFile::remove(*file))
        co_return core::Error{QStringLiteral("unknown"),
                              QStringLiteral("Eliminazione non riuscita: %1").arg(path)};
    co_return core::Status();
}

QCoro::Task<core::Status> EmbeddedFileStorage::removeByUrl(QUrl url) {
    const std::optional<QString> path = m_folder.pathOfUrl(url);
    if (!path)
        co_return foreignAddress();
    // remove() resolves the path again, so a file that has vanished meanwhile ends as
    // "object-not-found".
    co_return co_await remove(*path);
}

} // namespace orv::storage
