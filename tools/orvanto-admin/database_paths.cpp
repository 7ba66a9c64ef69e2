#include "tools/orvanto-admin/database_paths.h"

#include "tools/orvanto-admin/cloud_target.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::admin {

namespace {

core::Error bad(const QString &message) {
    return core::Error{QStringLiteral("invalid-argument"), message};
}

QByteArray encoded(const QString &path) {
    return QFile::encodeName(path);
}

// The folder a path names as the kernel finds it, or nothing when it does not.
QByteArray realFolder(const QByteArray &folder) {
    char real[PATH_MAX];
    if (!::realpath(folder.constData(), real))
        return {};
    return QByteArray(real);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The path with every link along it followed as the kernel follows them,
// also when the last one leads to a file not made yet: the folder part is
// resolved by the kernel (so "link/.." is the parent of the link's target,
// not the folder holding the link), the last name by reading each link.
// Empty when the links go round in a circle; as given when its folder does
// not exist (writing there then fails with the reason).
QString resolved(const QString &path) {
    QByteArray current = encoded(path);
    for (int hop = 0; hop < 40; ++hop) {
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray folder = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : current.left(slash);
        const QByteArray name = current.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..") {
            const QByteArray whole = realFolder(current);
            return QFile::decodeName(whole.isEmpty() ? current : whole);
        }
        const QByteArray real = realFolder(folder);
        if (real.isEmpty())
            return QFile::decodeName(current);
        const QByteArray full = joined(real, name);
        struct stat info {};
        if (::lstat(full.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return QFile::decodeName(full);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(full.constData(), target, sizeof target);
        if (length <= 0 || length >= ssize_t(sizeof target))
            return QFile::decodeName(full);
        const QByteArray next(target, length);
        current = next.startsWith('/') ? next : joined(real, next);
    }
    return {};
}

// The database file and the files beside it that belong to it.
QStringList companionsOf(const QString &database) {
    QStringList own{database};
    for (const QString &base : {database, database + QStringLiteral(".import")})
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            own << base + QLatin1String(suffix);
    own << database + QStringLiteral(".import");
    return own;
}

// Whether the file of `info` is one of the database's (under any name: a
// hard link is the same file).
bool isDatabaseFile(const QString &database, const struct stat &info) {
    for (const QString &file : companionsOf(database)) {
        struct stat other {};
        if (::stat(encoded(file).constData(), &other) == 0 && other.st_dev == info.st_dev &&
            other.st_ino == info.st_ino)
            return true;
    }
    return false;
}

QString databaseResolved(const QString &databasePath) {
    const QByteArray real = realFolder(encoded(databasePath));
    return real.isEmpty() ? resolved(databasePath) : QFile::decodeName(real);
}

} // namespace

QString sqliteName(const QString &path) {
    return path.startsWith(QLatin1String("file:")) ? QStringLiteral("./") + path : path;
}

QByteArray sqliteFileName(const QString &path) {
    return encoded(sqliteName(path));
}

core::Status requireExistingDatabase(const QString &databasePath) {
    if (isCloudTarget(databasePath))
        return {};
    if (databasePath.isEmpty())
        return bad(QStringLiteral("manca il nome del database"));
    struct stat info {};
    if (::stat(encoded(databasePath).constData(), &info) != 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return core::Error{QStringLiteral("permission-denied"),
                               QStringLiteral("il database %1 non si può raggiungere: permesso "
                                              "negato")
                                   .arg(databasePath)};
        return core::Error{QStringLiteral("not-found"),
                           QStringLiteral("il database %1 non esiste").arg(databasePath)};
    }
    if (S_ISDIR(info.st_mode))
        return bad(QStringLiteral("%1 è una cartella, non un database").arg(databasePath));
    if (!S_ISREG(info.st_mode))
        return bad(QStringLiteral("%1 non è un file normale, non un database").arg(databasePath));
    // A file cut to nothing is no new database: what it held is gone.
    if (info.st_size == 0)
        return core::Error{
            QStringLiteral("data-loss"),
            QStringLiteral("Database danneggiato: %1 (il file è vuoto)").arg(databasePath)};
    return {};
}

core::Result<ExportOutput> exportDestination(const QString &databasePath, const QString &output) {
    if (output.isEmpty())
        return bad(QStringLiteral("manca il nome del file in cui esportare"));
    // What the path leads to, as the kernel follows it (also /dev/stdout).
    struct stat target {};
    if (::stat(encoded(output).constData(), &target) == 0) {
        if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode))
            return ExportOutput{output, ExportOutput::Kind::Written};
        if (S_ISBLK(target.st_mode))
            return bad(QStringLiteral("%1 è un dispositivo a blocchi: l'esportazione va scritta in "
                                      "un file, in una pipe o in un dispositivo a caratteri")
                           .arg(output));
        if (S_ISSOCK(target.st_mode))
            return bad(QStringLiteral("%1 è un socket: l'esportazione va scritta in un file, in "
                                      "una pipe o in un dispositivo a caratteri")
                           .arg(output));
    }
    const QString destination = resolved(output);
    if (destination.isEmpty())
        return bad(QStringLiteral("%1 è un collegamento che rimanda a se stesso").arg(output));
    if (isCloudTarget(databasePath))
        return ExportOutput{destination, ExportOutput::Kind::Replaced};
    const QString database = databaseResolved(databasePath);
    struct stat existing {};
    const bool sameFile = ::stat(encoded(destination).constData(), &existing) == 0 &&
                          isDatabaseFile(database, existing);
    if (sameFile || companionsOf(database).contains(destination))
        return bad(QStringLiteral("%1 è il database stesso o un suo file (%2): l'esportazione va "
                                  "scritta in un altro file")
                       .arg(output, destination));
    return ExportOutput{destination, ExportOutput::Kind::Replaced};
}

core::Status refuseDatabaseDescriptor(const QString &databasePath, int fd, const QString &what) {
    struct stat info {};
    if (fd < 0 || isCloudTarget(databasePath) || ::fstat(fd, &info) != 0)
        return {};
    if (!isDatabaseFile(databaseResolved(databasePath), info))
        return {};
    return bad(QStringLiteral("%1 è il database %2 o un suo file: l'esportazione va scritta in "
                              "un altro file")
                   .arg(what, databasePath));
}

} // namespace orv::admin
