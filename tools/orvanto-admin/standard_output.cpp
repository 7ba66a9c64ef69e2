#include "tools/orvanto-admin/standard_output.h"

#include "tools/orvanto-admin/write_whole.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace orv::admin {

StandardOutput::StandardOutput(QTextStream &stream)
    : m_stream(stream) {
    if (const auto *file = qobject_cast<QFile *>(stream.device()); file && file->handle() >= 0) {
        // What the stream holds goes first, so that the order stays.
        m_stream.flush();
        m_fd = file->handle();
    }
}

core::Status StandardOutput::failed(int error) const {
    return core::Error{QStringLiteral("unavailable"),
                       QStringLiteral("impossibile scrivere l'esportazione sull'uscita standard: "
                                      "%1; quanto scritto è incompleto")
                           .arg(QString::fromLocal8Bit(std::strerror(error)))};
}

core::Status StandardOutput::write(const QByteArray &bytes) {
    if (m_fd < 0) {
        m_stream << QString::fromUtf8(bytes);
        return m_stream.status() == QTextStream::Ok ? core::Status() : failed(EIO);
    }
    if (const int error = writeWhole(m_fd, bytes); error != 0)
        return failed(error);
    return {};
}

core::Status StandardOutput::finish() {
    if (m_fd < 0) {
        m_stream.flush();
        return m_stream.status() == QTextStream::Ok ? core::Status() : failed(EIO);
    }
    // A file system may say only now that the data found no room.
    struct stat info {};
    if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(m_fd) != 0 &&
        errno != EINVAL && errno != EROFS)
        return failed(errno);
    return {};
}

} // namespace orv::admin
