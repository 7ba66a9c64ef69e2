#include "tools/orvanto-admin/check_file.h"

#include "platform/db/codec.h"
#include "platform/db/sqlite_memory.h"
#include "tools/orvanto-admin/cloud_target.h"
#include "tools/orvanto-admin/database_paths.h"
#include "tools/orvanto-admin/file_state.h"
#include "tools/orvanto-admin/read_only_database.h"
#include "tools/orvanto-admin/read_pages.h"
#include "tools/orvanto-admin/short_memory.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace orv::admin {

namespace {

QString reason(int error) {
    switch (error) {
    case EROFS:
        return QStringLiteral("file system in sola lettura");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

struct Verdict {
    int rc = SQLITE_OK;
    QString message;
    QStringList problems;
    // Why it could not be read, as the database layer says it.
    std::optional<core::Error> failure;
};

// The documents whose stored value cannot be decoded, each with why: inside
// a sound page SQLite sees nothing wrong with them, but no reader can use them.
// SQLite's code when the read could not end goes in `failed`.
QStringList unreadableDocuments(sqlite3 *db, int *failed) {
    constexpr int kNamed = 100;
    sqlite3_stmt *prepared = nullptr;
    // A file without documents (not made by the program) has nothing to decode.
    const int made = sqlite3_prepare_v2(db,
                                        "SELECT c.path, d.id, d.data FROM docs d JOIN collections "
                                        "c ON c.id = d.coll ORDER BY c.path, d.id",
                                        -1, &prepared, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(prepared, sqlite3_finalize);
    sqlite3_stmt *rows = prepared;
    if (made != SQLITE_OK)
        return {};
    QStringList named;
    int unreadable = 0;
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(rows, 2));
        const QByteArray bytes =
            QByteArray::fromRawData(data ? data : "", sqlite3_column_bytes(rows, 2));
        QString why;
        if (db::codec::decodeDocument(bytes, &why))
            continue;
        if (++unreadable <= kNamed)
            named << QStringLiteral("%1/%2 (%3)")
                         .arg(QString::fromUtf8(
                                  reinterpret_cast<const char *>(sqlite3_column_text(rows, 0))),
                              QString::fromUtf8(
                                  reinterpret_cast<const char *>(sqlite3_column_text(rows, 1))),
                              why);
    }
    QStringList problems;
    if (rc != SQLITE_DONE)
        *failed = rc;
    if (unreadable > 0)
        problems.prepend(QStringLiteral("%1 documenti illeggibili: %2%3")
                             .arg(unreadable)
                             .arg(named.join(QStringLiteral(", ")))
                             .arg(unreadable > kNamed
                                      ? QStringLiteral(" e altri %1").arg(unreadable - kNamed)
                                      : QString()));
    return problems;
}

// Runs the integrity check on the file `path` opened as `name` with
// `flags` (through `vfs`, unless the default one), then decodes every
// document; `read`, when given, is called once everything was read, before
// the file is closed.
Verdict integrityOf(const QString &path, const QByteArray &name, int flags,
                    const char *vfs = nullptr, const std::function<void(sqlite3 *)> &read = {}) {
    Verdict verdict;
    sqlite3 *opened = nullptr;
    verdict.rc = sqlite3_open_v2(name.constData(), &opened, flags, vfs);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> owned(opened, sqlite3_close_v2);
    sqlite3 *db = opened;
    if (verdict.rc != SQLITE_OK) {
        verdict.message = QString::fromUtf8(sqlite3_errmsg(db));
        verdict.failure = databaseFailure(path, db, verdict.rc);
        return verdict;
    }
    sqlite3_busy_timeout(db, 10'000);
    sqlite3_extended_result_codes(db, 1);
    const auto failed = [&](int rc) {
        verdict.rc = rc;
        verdict.message = QString::fromUtf8(sqlite3_errmsg(db));
        verdict.failure = databaseFailure(path, db, rc);
    };
    try {
        sqlite3_stmt *check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(100)", -1, &check, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> checking(check,
                                                                              sqlite3_finalize);
        while (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
            if (text && db::checkLineShortOfMemory(text))
                throw std::bad_alloc(); // a page not read for memory: no verdict
            const QString line = QString::fromUtf8(text ? text : "");
            if (line != QLatin1String("ok"))
                verdict.problems << line;
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE)
            failed(rc);
        if (verdict.rc == SQLITE_OK && verdict.problems.isEmpty()) {
            if (auto s = refuseOtherTables(db, path); !s) {
                verdict.failure = s.error();
            } else {
                int unfinished = SQLITE_OK;
                verdict.problems = unreadableDocuments(db, &unfinished);
                if (unfinished != SQLITE_OK)
                    failed(unfinished);
            }
        }
    } catch (const std::bad_alloc &) {
        // What memory was short for is said, and the file is not called damaged.
        verdict.rc = SQLITE_NOMEM;
        verdict.failure = outOfMemory(path);
    }
    if (read)
        read(db);
    return verdict;
}

// A read-only connection fails so when it may not make or map the shared
// index of the recent writes' log, not when the file is damaged.
bool cannotOpenForReading(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY;
}

// A sound file that another program holds, that may not be read, or that
// memory was short to read, is not called damaged.
bool notAboutTheFile(const Verdict &verdict) {
    return verdict.failure &&
           (verdict.failure->code == QLatin1String("permission-denied") ||
            verdict.failure->code == QLatin1String("resource-exhausted") ||
            verdict.failure->message.startsWith(QLatin1String("database occupato")));
}

} // namespace

QString writeProblem(const QString &databasePath) {
    const QFileInfo info(databasePath);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return QStringLiteral("non si può scrivere nella cartella %1 (%2)")
            .arg(info.absolutePath(), reason(errno));
    const QByteArray file = QFile::encodeName(databasePath);
    if (::access(file.constData(), W_OK) != 0)
        return QStringLiteral("non si può scrivere il file %1 (%2)")
            .arg(databasePath, reason(errno));
    return {};
}

core::Status checkDatabase(const QString &databasePath, const WriteProbe &probe, QString *note) {
    if (isCloudTarget(databasePath))
        return core::Error{QStringLiteral("invalid-argument"),
                           QStringLiteral("il controllo riguarda solo il database locale")};
    // Missing, a folder, not a regular file, or empty ("il file è vuoto").
    if (auto s = requireExistingDatabase(databasePath); !s)
        return s;
    const QFileInfo info(databasePath);
    const auto damaged = [&](const QString &why) {
        return core::Error{QStringLiteral("data-loss"),
                           QStringLiteral("Database danneggiato: %1 (%2)").arg(databasePath, why)};
    };
    // Said plainly before SQLite turns it into "unable to open database file".
    if (const int fd = ::open(QFile::encodeName(databasePath).constData(), O_RDONLY | O_CLOEXEC);
        fd >= 0)
        ::close(fd);
    else if (errno == EACCES || errno == EPERM)
        return core::Error{
            QStringLiteral("permission-denied"),
            QStringLiteral("impossibile leggere %1: permesso negato").arg(databasePath)};

    Verdict verdict;
    if (probe && !probe(databasePath).isEmpty()) {
        // The file as the kernel finds it (a linked folder followed by "..").
        char real[PATH_MAX];
        const QString absolute = ::realpath(QFile::encodeName(databasePath).constData(), real)
                                     ? QFile::decodeName(real)
                                     : info.absoluteFilePath();
        const QByteArray uri = QUrl::fromLocalFile(absolute).toEncoded();
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        verdict = integrityOf(databasePath, uri + "?mode=ro", flags);
        if (cannotOpenForReading(verdict.rc) && !notAboutTheFile(verdict)) {
            // Without the log's index the main file is read as it is, and
            // without locks: what the log holds and was not yet copied into
            // it stays unchecked; a write left half done, or one made while
            // the file is read, would be taken for damage.
            const FileState before = fileStateOf(absolute);
            if (before.hotJournal)
                return refuseUnlockedRead(databasePath, before);
            // The file's times may be too coarse to show a write: every page
            // read must still hold what it held.
            bool oneState = true;
            PagesRead pages = PagesRead::Held;
            verdict = integrityOf(databasePath, uri + "?immutable=1", flags, pageDigestVfs(),
                                  [&](sqlite3 *db) {
                                      oneState = fileStateOf(absolute) == before;
                                      pages = pagesRead(db);
                                  });
            const FileState after = fileStateOf(absolute);
            if (oneState && pages == PagesRead::NoMemory)
                return outOfMemory(databasePath);
            if (!oneState || pages != PagesRead::Held || after != before || after.hotJournal)
                return changedWhileRead(databasePath);
            if (note && before.wal.size > 0)
                *note = QStringLiteral("le ultime scritture (%1) non si sono potute leggere: "
                                       "controllato il solo file principale")
                            .arg(databasePath + QStringLiteral("-wal"));
        }
    } else {
        verdict = integrityOf(databasePath, sqliteFileName(databasePath), SQLITE_OPEN_READWRITE);
        if (verdict.rc == SQLITE_CANTOPEN && !notAboutTheFile(verdict))
            return core::Error{
                QStringLiteral("unavailable"),
                QStringLiteral("impossibile aprire %1: %2").arg(databasePath, verdict.message)};
    }
    if (notAboutTheFile(verdict) ||
        (verdict.failure && verdict.failure->code == QLatin1String("failed-precondition")))
        return *verdict.failure;
    if (verdict.rc != SQLITE_OK)
        verdict.problems << verdict.message;
    if (!verdict.problems.isEmpty())
        return damaged(verdict.problems.join(QStringLiteral("; ")));
    return {};
}

int runCheck(const QString &databasePath, QTextStream &out, QTextStream &err,
             const WriteProbe &probe) {
    // Said first and whatever the verdict: a program on this file could not save.
    const QString unwritable =
        probe && !isCloudTarget(databasePath) && QFileInfo(databasePath).isFile()
            ? probe(databasePath)
            : QString();
    if (!unwritable.isEmpty())
        err << "Attenzione: " << unwritable
            << "; il programma non potrà salvare nulla. Controllo in sola lettura.\n"
            << Qt::flush;
    QString note;
    if (auto s = checkDatabase(databasePath, probe, &note); !s) {
        err << "Errore: " << s.error().message << " (" << s.error().code << ")\n" << Qt::flush;
        return 1;
    }
    if (!note.isEmpty())
        err << "Attenzione: " << note << "\n" << Qt::flush;
    out << "Database integro: " << databasePath << "\n" << Qt::flush;
    return 0;
}

} // namespace orv::admin
