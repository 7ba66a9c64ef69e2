#include "tools/orvanto-admin/file_state.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::admin {

namespace {

qint64 nanoseconds(const struct timespec &t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Reads `size` bytes at `offset`; false when fewer are there.
bool readAt(const QString &path, off_t offset, unsigned char *into, size_t size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool whole = ::pread(fd, into, size, offset) == ssize_t(size);
    ::close(fd);
    return whole;
}

FileState::Beside besideOf(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, qint64(info.st_size)};
}

} // namespace

FileState fileStateOf(const QString &path) {
    FileState state;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        state.found = true;
        state.device = info.st_dev;
        state.inode = info.st_ino;
        state.size = info.st_size;
        state.modifiedNs = nanoseconds(info.st_mtim);
        state.changedNs = nanoseconds(info.st_ctim);
        unsigned char counter[4] = {};
        if (readAt(path, 24, counter, sizeof counter))
            state.changeCounter = std::uint32_t(counter[0]) << 24 |
                                  std::uint32_t(counter[1]) << 16 | std::uint32_t(counter[2]) << 8 |
                                  counter[3];
    }
    state.wal = besideOf(path + QStringLiteral("-wal"));
    state.shm = besideOf(path + QStringLiteral("-shm"));
    state.journal = besideOf(path + QStringLiteral("-journal"));
    // As SQLite judges it: a journal whose first byte is not cleared, or
    // one it may not read.
    unsigned char first = 0;
    state.hotJournal = state.journal.size > 0 &&
                       (!readAt(path + QStringLiteral("-journal"), 0, &first, 1) || first != 0);
    return state;
}

core::Status refuseUnlockedRead(const QString &path, const FileState &state) {
    if (state.wal.size > 0)
        return core::Error{
            QStringLiteral("unavailable"),
            QStringLiteral("impossibile leggere le ultime scritture di %1 (%2) senza scrivere "
                           "nella sua cartella: copiare il database con i file accanto a "
                           "lui in una cartella scrivibile")
                .arg(path, path + QStringLiteral("-wal"))};
    if (state.hotJournal)
        return core::Error{
            QStringLiteral("unavailable"),
            QStringLiteral(
                "impossibile leggere %1: una scrittura rimasta a metà (%2) va annullata, "
                "e senza scrivere nella sua cartella non si può: copiare il database "
                "con i file accanto a lui in una cartella scrivibile")
                .arg(path, path + QStringLiteral("-journal"))};
    return {};
}

core::Error changedWhileRead(const QString &path) {
    return core::Error{QStringLiteral("aborted"),
                       QStringLiteral("il database %1 è cambiato durante la lettura: riprovare, o "
                                      "copiarlo prima")
                           .arg(path)};
}

void removeLeftoverLog(const QString &path, const FileState &before) {
#ifdef F_OFD_SETLK
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool newWal = !before.wal.exists && besideOf(wal).exists;
    const bool newShm = !before.shm.exists && besideOf(shm).exists;
    if (!before.found || (!newWal && !newShm))
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    // The write lock on the range SQLite's readers share, as its last
    // connection takes it to remove the log: none can hold the file open.
    // A lock of this open file, not of the process, so that it also meets
    // the locks of connections still open in this process, and closing it
    // leaves theirs alone.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000 + 2; // SQLite's shared range, after its pending byte
    lock.l_len = 510;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        const FileState now = fileStateOf(path);
        if (newWal && now.wal.exists && now.wal.size == 0)
            ::unlink(QFile::encodeName(wal).constData());
        if (newShm && !besideOf(wal).exists)
            ::unlink(QFile::encodeName(shm).constData());
    }
    ::close(fd);
#else
    (void)path;
    (void)before;
#endif
}

} // namespace orv::admin
