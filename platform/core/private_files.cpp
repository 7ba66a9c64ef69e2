/*
 * Creates folders and files with no rights for group and others, and takes such rights off
 * existing ones. The mode goes into the creating call, so no later chmod is needed.
 */
#include "platform/core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::core {

bool makePrivateFolder(const QString &folder) {
    if (folder.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // Parents come first: for /a/b/c with only /a present, b is made, then c. The root is its own
    // parent, which ends the recursion.
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makePrivateFolder(parent))
        return false;
    // EEXIST can mean another process just made the folder, or a plain file has the name: isDir()
    // decides.
    if (::mkdir(QFile::encodeName(absolute).constData(), 0700) == 0 || errno == EEXIST)
        return QFileInfo(absolute).isDir();
    return false;
}

bool createPrivateFile(const QString &file) {
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

std::optional<QString> restrictToOwner(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return errno == ENOENT
                   ? std::nullopt
                   : std::optional<QString>(QString::fromLocal8Bit(std::strerror(errno)));
    // A link is not followed: what it points to is not ours to change.
    if (S_ISLNK(info.st_mode) || (info.st_mode & 077) == 0)
        return std::nullopt;
    // The mask keeps the owner's and the special bits: 0644 becomes 0600, 02755 becomes 02700.
    if (::chmod(native.constData(), info.st_mode & 07700) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

} // namespace orv::core
