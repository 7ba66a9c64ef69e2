#include "tools/orvanto-admin/replaced_file.h"

#include "tools/orvanto-admin/write_whole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// The temporary file being written, removed by SIGINT and SIGTERM: it holds
// password hashes and would otherwise stay beside the target. One at a time.
char g_pending[PATH_MAX + 1];
volatile std::sig_atomic_t g_hasPending = 0;

extern "C" void removePendingAndStop(int signal) {
    if (g_hasPending)
        ::unlink(g_pending);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void setPending(const QByteArray &path) {
    static std::atomic_bool installed = false;
    if (!installed.exchange(true)) {
        struct sigaction action {};
        action.sa_handler = removePendingAndStop;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction before {};
            ::sigaction(signal, &action, &before);
            // A tool started to ignore it (nohup, a background job) keeps doing so.
            if (before.sa_handler == SIG_IGN)
                ::sigaction(signal, &before, nullptr);
        }
    }
    g_hasPending = 0;
    if (path.size() > PATH_MAX)
        return;
    std::memcpy(g_pending, path.constData(), size_t(path.size()) + 1);
    g_hasPending = 1;
}

void clearPending(const QByteArray &path) {
    if (g_hasPending && path == g_pending)
        g_hasPending = 0;
}

// The name every temporary file of an export starts with, a mark only this
// tool uses; a short fixed name, so that a target of the longest name the
// file system allows can be written too.
const char *const kTemporaryMark = ".orvanto-export.";
// What a temporary file holds: nothing yet, or the start of an export.
const QByteArray kExportStart = QByteArrayLiteral("{\"documents\": [");

// Removes the temporary files that earlier exports into the same folder left
// (killed, or from a crash). A running export holds a lock on its own, so
// only files nobody holds are taken, and only those that carry the mark: the
// tool's name, and nothing in them but the start of an export.
void removeLeftovers(const QDir &folder, const QString &own) {
    const QRegularExpression pattern(
        QStringLiteral("^%1[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(QLatin1String(kTemporaryMark))));
    const QStringList names =
        folder.entryList({QLatin1String(kTemporaryMark) + QLatin1Char('*')},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (!pattern.match(name).hasMatch() || path == own)
            continue;
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        QByteArray start(kExportStart.size(), '\0');
        const ssize_t read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                                 ? ::pread(fd, start.data(), size_t(start.size()), 0)
                                 : -1;
        const bool marked = read == 0 || (read == start.size() && start == kExportStart);
        if (marked && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(encoded.constData());
        ::close(fd);
    }
}

bool sameFile(int fd, const QByteArray &path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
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
    if (!m_temporary.isEmpty()) {
        const QByteArray name = QFile::encodeName(std::exchange(m_temporary, QString()));
        ::unlink(name.constData());
        clearPending(name);
    }
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

core::Result<ReplacingFile> ReplacingFile::open(const QString &target) {
    const QFileInfo info(target);
    if (info.isDir())
        return core::Error{QStringLiteral("invalid-argument"),
                           QStringLiteral("%1 è una cartella").arg(target)};
    // Only a regular file is replaced: a device, a FIFO or a socket in its
    // place would become a file until the next start.
    struct stat existing {};
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return core::Error{
            QStringLiteral("invalid-argument"),
            QStringLiteral("%1 non è un file normale: non viene sostituito").arg(target)};
    // Hidden beside the target: the same file system, so the rename is atomic.
    const QDir folder = info.absoluteDir();
    const QString pattern =
        folder.filePath(QLatin1String(kTemporaryMark) + QStringLiteral("XXXXXX"));
    // A signal between making the file and noting it would leave it behind.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    QByteArray name;
    int fd = -1;
    int made = 0;
    bool swept = false;
    // An export sweeping the folder between the making and the locking takes
    // the file for a leftover (it holds it, or has removed it): then another
    // is made.
    for (int attempt = 0; attempt < 5 && fd < 0; ++attempt) {
        name = QFile::encodeName(pattern);
        swept = false;
        ::pthread_sigmask(SIG_BLOCK, &stops, &before);
        // mkostemp makes the file with mode 0600, whatever the umask.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        made = errno;
        if (fd >= 0) {
            // Held until the file is renamed or removed: it tells a later
            // export that this one still runs. Another export's sweep holding
            // it now is about to remove it.
            const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            swept = taken || !sameFile(fd, name);
            if (swept) {
                ::close(fd);
                fd = -1;
                made = EBUSY;
            } else {
                setPending(name);
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (fd < 0 && !swept)
            break;
    }
    if (fd < 0)
        return failure(QStringLiteral("impossibile creare un file in"), info.absolutePath(), made);
    const QString temporary = QFile::decodeName(name);
    removeLeftovers(folder, temporary);
    return ReplacingFile(target, temporary, fd);
}

core::Status ReplacingFile::write(const QByteArray &bytes) {
    if (m_fd < 0)
        return core::Error{QStringLiteral("internal"),
                           QStringLiteral("%1 già chiuso").arg(m_temporary)};
    if (const int error = writeWhole(m_fd, bytes); error != 0) {
        discard();
        return failure(QStringLiteral("impossibile scrivere"), m_target, error);
    }
    return {};
}

core::Status ReplacingFile::commit() {
    if (m_fd < 0)
        return core::Error{QStringLiteral("internal"),
                           QStringLiteral("%1 già chiuso").arg(m_temporary)};
    if (::fsync(m_fd) != 0) {
        const int error = errno;
        discard();
        return failure(QStringLiteral("impossibile scrivere"), m_target, error);
    }
    // Renamed while still open and locked, so that no later export takes it
    // for a leftover in between.
    const QByteArray temporary = QFile::encodeName(m_temporary);
    if (::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0) {
        const int error = errno;
        discard();
        return failure(QStringLiteral("impossibile sostituire"), m_target, error);
    }
    clearPending(temporary);
    m_temporary.clear();
    if (::close(std::exchange(m_fd, -1)) != 0)
        return failure(QStringLiteral("impossibile scrivere"), m_target, errno);
    if (const int error = syncFolder(QFileInfo(m_target).absolutePath()); error != 0)
        return failure(QStringLiteral("impossibile rendere durevole"), m_target, error);
    return {};
}

} // namespace orv::admin
