/*
 * Translates between storage paths, file names on disk and `file:` addresses, refusing what would
 * lead out of the root. checkPath() judges the text alone, and resolve() adds a walk over what
 * exists on disk. pathOfUrl() works backwards from an address and ends in resolve(), so addresses
 * meet the same rules as paths. The canonical root is looked up again on each call instead of
 * being stored.
 */
#include "platform/storage/storage_folder.h"

#include "platform/core/private_files.h"

#include <QDir>
#include <QFileInfo>

namespace orv::storage {

namespace {

core::Status invalid(const QString &message) {
    return core::Status::failure(QStringLiteral("invalid-argument"), message);
}

// The longest name a file system takes and the longest storage path.
constexpr qsizetype kMaxNameBytes = 255;
// Both limits count UTF-8 bytes, not characters: "è" takes two, so a name holds at most 127 of
// them.
constexpr qsizetype kMaxPathBytes = 1024;

// Embeddings, overrides and isolates: they make a name show as another one.
bool isBidiControl(QChar ch) {
    const char16_t u = ch.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// The slash keeps out neighbours: for the root "/d/storage", "/d/storage2/x" is not inside. The
// size test keeps out "/d/storage/", which names the root itself.
bool isInside(const QString &candidate, const QString &root) {
    return candidate.startsWith(root + QLatin1Char('/')) && candidate.size() > root.size() + 1;
}

} // namespace

StorageFolder::StorageFolder(QString root)
    : m_root(QDir::cleanPath(QDir(root).absolutePath())) {
    core::makePrivateFolder(m_root);
}

QString StorageFolder::canonicalRoot() const {
    // Empty when the folder does not exist; resolve() and pathOfUrl() both check for that before
    // they build on it.
    return QFileInfo(m_root).canonicalFilePath();
}

core::Status StorageFolder::checkPath(const QString &path) {
    if (path.isEmpty())
        return invalid(QStringLiteral("Percorso vuoto"));
    if (path.toUtf8().size() > kMaxPathBytes)
        return invalid(QStringLiteral("Percorso troppo lungo"));
    // split() keeps empty parts, so "/a", "a//b" and "a/" each give an empty segment and are
    // refused below.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return invalid(QStringLiteral("Percorso non valido: %1").arg(path));
        if (segment.toUtf8().size() > kMaxNameBytes)
            return invalid(QStringLiteral("Nome di file troppo lungo"));
        for (const QChar ch : segment) {
            if (ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control ||
                isBidiControl(ch))
                return invalid(QStringLiteral("Percorso non valido"));
        }
    }
    return {};
}

core::Result<QString> StorageFolder::resolve(const QString &path) const {
    if (const core::Status check = checkPath(path); !check)
        return check.error();
    const QString root = canonicalRoot();
    if (root.isEmpty())
        return core::Error{QStringLiteral("unknown"),
                           QStringLiteral("Cartella dei file non disponibile: %1").arg(m_root)};

    // Walk the segments on disk: an existing one must still be inside the
    // folder once its links are followed; a dangling link could lead anywhere.
    QString current = root;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        current += QLatin1Char('/') + segment;
        const QFileInfo info(current);
        // exists() follows links and is false for a dangling one, which would otherwise pass as a
        // name still to be created.
        if (info.isSymLink() && !info.exists())
            return invalid(QStringLiteral("Percorso non valido: %1").arg(path)).error();
        // Segments that do not exist yet pass, so an upload can resolve a path whose folders are
        // still to be made.
        if (info.exists() && !isInside(info.canonicalFilePath(), root))
            return invalid(QStringLiteral("Percorso non valido: %1").arg(path)).error();
    }
    return current;
}

QUrl StorageFolder::urlFor(const QString &resolvedFile) const {
    return QUrl::fromLocalFile(resolvedFile);
}

std::optional<QString> StorageFolder::pathOfUrl(const QUrl &url) const {
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    const QString local = url.toLocalFile();
    const QString root = canonicalRoot();
    // isInside() only compares text, and "/d/storage/../x" would satisfy it; requiring an already
    // clean path rules that out.
    if (root.isEmpty() || QDir::cleanPath(local) != local || !isInside(local, root))
        return std::nullopt;
    // The extra one skips the slash: with the root "/d/storage" (10 characters),
    // "/d/storage/a/b.pdf" gives "a/b.pdf".
    const QString path = local.mid(root.size() + 1);
    // A folder is never a stored file.
    const core::Result<QString> file = resolve(path);
    // A missing file is accepted, so the address of a deleted file still gives its path.
    if (!file || QFileInfo(*file).isDir())
        return std::nullopt;
    return path;
}

} // namespace orv::storage
