#include "tools/orvanto-admin/standard_output.h"

#include "tools/orvanto-admin/database_paths.h"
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

core::Result<std::unique_ptr<StandardOutput>> StandardOutput::open(const QString &path,
                                                                   const QString &databasePath) {
    const QByteArray name = QFile::encodeName(path);
    const auto fifoAt = [&name] {
        struct stat info {};
        return ::stat(name.constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    };
    // Opened without waiting and without making or cutting anything: what
    // the path leads to now may not be what it led to a moment ago.
    int fd;
    for (;;) {
        fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno == EINTR) {
            if (fd >= 0)
                break;
            continue;
        }
        // A FIFO nobody reads yet is waited for, as a blocking opening would.
        if (errno == ENXIO && fifoAt()) {
            ::usleep(50'000);
            continue;
        }
        break;
    }
    if (fd < 0)
        return core::Error{QStringLiteral("unavailable"),
                           QStringLiteral("impossibile aprire %1: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    // Judged by what was opened, before any byte is written.
    std::unique_ptr<StandardOutput> output(new StandardOutput(fd, path));
    if (auto s = refuseDatabaseDescriptor(databasePath, fd, path); !s)
        return s.error();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)))
        return core::Error{QStringLiteral("invalid-argument"),
                           QStringLiteral("%1 non è più un dispositivo a caratteri né una pipe: "
                                          "l'esportazione non è stata scritta")
                               .arg(path)};
    // Written as a blocking descriptor is, waiting for room.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return output;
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
