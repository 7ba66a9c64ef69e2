#include "tools/orvanto-admin/standard_output.h"

#include "tools/orvanto-admin/write_whole.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::admin {

StandardOutput::StandardOutput(QTextStream &stream)
    : m_stream(&stream) {
    if (const auto *file = qobject_cast<QFile *>(stream.device()); file && file->handle() >= 0) {
        // What the stream holds goes first, so that the order stays.
        m_stream->flush();
        m_fd = file->handle();
    }
}

StandardOutput::StandardOutput(int fd, QString path)
    : m_fd(fd)
    , m_path(std::move(path)) {}

StandardOutput::~StandardOutput() {
    if (!m_path.isEmpty() && m_fd >= 0)
        ::close(m_fd);
}

core::Result<std::unique_ptr<StandardOutput>> StandardOutput::open(const QString &path) {
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return core::Error{QStringLiteral("unavailable"),
                           QStringLiteral("impossibile aprire %1: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    return std::unique_ptr<StandardOutput>(new StandardOutput(fd, path));
}

core::Status StandardOutput::failed(int error) const {
    const QString where = m_path.isEmpty() ? QStringLiteral("sull'uscita standard")
                                           : QStringLiteral("su %1").arg(m_path);
    return core::Error{QStringLiteral("unavailable"),
                       QStringLiteral("impossibile scrivere l'esportazione %1: %2; quanto scritto "
                                      "è incompleto")
                           .arg(where, QString::fromLocal8Bit(std::strerror(error)))};
}

core::Status StandardOutput::write(const QByteArray &bytes) {
    if (m_fd < 0) {
        if (!m_stream)
            return failed(EBADF);
        *m_stream << QString::fromUtf8(bytes);
        return m_stream->status() == QTextStream::Ok ? core::Status() : failed(EIO);
    }
    if (const int error = writeWhole(m_fd, bytes); error != 0)
        return failed(error);
    return {};
}

core::Status StandardOutput::finish() {
    if (m_fd < 0) {
        if (!m_stream)
            return failed(EBADF);
        m_stream->flush();
        return m_stream->status() == QTextStream::Ok ? core::Status() : failed(EIO);
    }
    // A file system may say only now that the data found no room.
    struct stat info {};
    if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(m_fd) != 0 &&
        errno != EINVAL && errno != EROFS)
        return failed(errno);
    if (!m_path.isEmpty() && ::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
        return failed(errno);
    return {};
}

} // namespace orv::admin
