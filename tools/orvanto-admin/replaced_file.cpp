#include "tools/orvanto-admin/replaced_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace orv::admin {

namespace {

core::Error failure(const QString &what, const QString &path, int error) {
    return core::Error{
        QStringLiteral("unavailable"),
        QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error)))};
}

// A rename is durable once the folder holding the name is.
int syncFolder(const QString &folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

ReplacingFile::ReplacingFile(QString target, QString temporary, int fd)
    : m_target(std::move(target))
    , m_temporary(std::move(temporary))
    , m_fd(fd) {}

ReplacingFile::ReplacingFile(ReplacingFile &&other) noexcept
    : m_target(std::move(other.m_target))
    , m_temporary(std::exchange(other.m_temporary, QString()))
    , m_fd(std::exchange(other.m_fd, -1)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

void ReplacingFile::discard() {
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(m_temporary, QString())).constData());
}

core::Result<ReplacingFile> ReplacingFile::open(const QString &target) {
    const QFileInfo info(target);
    if (info.isDir())
        return core::Error{QStringLiteral("invalid-argument"),
                           QStringLiteral("%1 è una cartella").arg(target)};
    // Hidden beside the target: the same file system, so the rename is atomic.
    const QString pattern =
        info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName()));
    QByteArray name = QFile::encodeName(pattern);
    // mkostemp makes the file with mode 0600, whatever the umask.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("impossibile creare un file in"), info.absolutePath(), errno);
    return ReplacingFile(target, QFile::decodeName(name), fd);
}

core::Status ReplacingFile::write(const QByteArray &bytes) {
    if (m_fd < 0)
        return core::Error{QStringLiteral("internal"),
                           QStringLiteral("%1 già chiuso").arg(m_temporary)};
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            discard();
            return failure(QStringLiteral("impossibile scrivere"), m_target, error);
        }
        data += written;
        left -= written;
    }
    return {};
}

core::Status ReplacingFile::commit() {
    if (m_fd < 0)
        return core::Error{QStringLiteral("internal"),
                           QStringLiteral("%1 già chiuso").arg(m_temporary)};
    if (::fsync(m_fd) != 0 || ::close(std::exchange(m_fd, -1)) != 0) {
        const int error = errno;
        discard();
        return failure(QStringLiteral("impossibile scrivere"), m_target, error);
    }
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        const int error = errno;
        discard();
        return failure(QStringLiteral("impossibile sostituire"), m_target, error);
    }
    m_temporary.clear();
    if (const int error = syncFolder(QFileInfo(m_target).absolutePath()); error != 0)
        return failure(QStringLiteral("impossibile rendere durevole"), m_target, error);
    return {};
}

} // namespace orv::admin
