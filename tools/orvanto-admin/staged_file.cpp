#include "tools/orvanto-admin/staged_file.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::admin {

namespace {

const char *const kSidecars[] = {"", "-wal", "-shm", "-journal"};

core::Error failure(const QString &code, const QString &message) {
    return core::Error{code, message};
}

// One statement on a fresh connection to the file; gives the first column of
// the first row (empty when none).
core::Result<QString> runOn(const QString &file, const QByteArray &sql) {
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(file);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        return failure(QStringLiteral("unavailable"),
                       QStringLiteral("impossibile aprire %1: %2").arg(file, why));
    }
    sqlite3_stmt *statement = nullptr;
    QString first;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            first = QString::fromUtf8(text ? text : "");
            rc = SQLITE_DONE;
        }
    }
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    if (rc != SQLITE_DONE)
        return failure(rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                           ? QStringLiteral("failed-precondition")
                           : QStringLiteral("unavailable"),
                       QStringLiteral("%1: %2").arg(file, why));
    return first;
}

QString quoted(const QString &text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The rename is durable only once the folder itself is on disk.
void syncFolderOf(const QString &file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The mode the file has, or owner-only for a new one: the database holds
// every account's password hash.
mode_t modeFor(const QString &file) {
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) == 0)
        return info.st_mode & 07777;
    return 0600;
}

// An empty copy with the file's mode from the start, so that no other user
// can open it while it is being filled.
bool createWithMode(const QString &file, mode_t mode) {
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    return ok;
}

} // namespace

StagedFile::StagedFile(QString path, QString staging)
    : m_path(std::move(path))
    , m_staging(std::move(staging)) {}

StagedFile::StagedFile(StagedFile &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_staging(std::exchange(other.m_staging, QString()))
    , m_mode(other.m_mode) {}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::discard() {
    if (m_staging.isEmpty())
        return;
    for (const char *suffix : kSidecars)
        QFile::remove(m_staging + QLatin1String(suffix));
}

core::Result<StagedFile> StagedFile::begin(const QString &path) {
    StagedFile staged(path, path + QStringLiteral(".import"));
    staged.discard();
    staged.m_mode = modeFor(path);
    if (!createWithMode(staged.m_staging, staged.m_mode))
        return failure(QStringLiteral("unavailable"),
                       QStringLiteral("impossibile creare %1").arg(staged.m_staging));
    if (QFileInfo::exists(path)) {
        // A consistent copy, also of what still sits in the write-ahead log.
        auto copied = runOn(path, QByteArray("VACUUM INTO ") + quoted(staged.m_staging).toUtf8());
        if (!copied)
            return copied.error();
    }
    return staged;
}

core::Status StagedFile::commit() {
    // The copy as one self-contained file, its log folded in.
    auto folded = runOn(m_staging, "PRAGMA journal_mode=DELETE");
    if (!folded)
        return folded.error();
    if (folded->compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return failure(QStringLiteral("internal"),
                       QStringLiteral("la copia %1 è ancora aperta").arg(m_staging));
    // Leaving write-ahead logging needs the file to itself: it fails while
    // another program has it open, whose later writes the swap would lose.
    if (QFileInfo::exists(m_path)) {
        auto mode = runOn(m_path, "PRAGMA journal_mode=DELETE");
        if (!mode || mode->compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            return failure(QStringLiteral("failed-precondition"),
                           QStringLiteral("il database %1 è aperto da un altro programma: "
                                          "chiuderlo e riprovare")
                               .arg(m_path));
    }
    const QByteArray from = QFile::encodeName(m_staging);
    const QByteArray to = QFile::encodeName(m_path);
    // The original's mode (owner-only for a new file), whatever made the copy.
    if (::chmod(from.constData(), m_mode) != 0)
        return failure(QStringLiteral("unavailable"),
                       QStringLiteral("impossibile impostare i permessi di %1").arg(m_staging));
    if (std::rename(from.constData(), to.constData()) != 0)
        return failure(QStringLiteral("unavailable"),
                       QStringLiteral("impossibile sostituire %1").arg(m_path));
    syncFolderOf(m_path);
    // What the old file's log left behind belongs to no file any more.
    QFile::remove(m_path + QStringLiteral("-shm"));
    m_staging.clear();
    return {};
}

} // namespace orv::admin
