#include "tools/orvanto-admin/database_paths.h"

#include "tools/orvanto-admin/cloud_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace orv::admin {

namespace {

core::Error bad(const QString &message) {
    return core::Error{QStringLiteral("invalid-argument"), message};
}

// The path with every link along it followed, also when the last one leads
// to a file not made yet; empty when the links go round in a circle.
QString resolved(const QString &path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
            return folder.isEmpty() ? current : QDir(folder).filePath(info.fileName());
        }
        current = info.symLinkTarget();
    }
    return {};
}

} // namespace

core::Status requireExistingDatabase(const QString &databasePath) {
    if (isCloudTarget(databasePath))
        return {};
    const QFileInfo info(databasePath);
    if (!info.exists())
        return core::Error{QStringLiteral("not-found"),
                           QStringLiteral("il database %1 non esiste").arg(databasePath)};
    if (info.isDir())
        return bad(QStringLiteral("%1 è una cartella, non un database").arg(databasePath));
    return {};
}

core::Result<QString> exportDestination(const QString &databasePath, const QString &output) {
    const QString destination = resolved(output);
    if (destination.isEmpty())
        return bad(QStringLiteral("%1 è un collegamento che rimanda a se stesso").arg(output));
    if (isCloudTarget(databasePath))
        return destination;
    const QString database = resolved(databasePath);
    QStringList own{database};
    for (const QString &base : {database, database + QStringLiteral(".import")})
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            own << base + QLatin1String(suffix);
    own << database + QStringLiteral(".import");
    // The same file under another name (a hard link) is the database too.
    struct stat a {
    }, b{};
    const bool sameFile = ::stat(QFile::encodeName(destination).constData(), &a) == 0 &&
                          ::stat(QFile::encodeName(database).constData(), &b) == 0 &&
                          a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (sameFile || own.contains(destination))
        return bad(QStringLiteral("%1 è il database stesso o un suo file (%2): l'esportazione va "
                                  "scritta in un altro file")
                       .arg(output, destination));
    return destination;
}

} // namespace orv::admin
