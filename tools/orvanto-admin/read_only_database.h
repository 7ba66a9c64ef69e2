#pragma once

#include "platform/auth/account_store.h"
#include "platform/core/result.h"
#include "platform/db/path.h"
#include "platform/db/value.h"
#include "tools/orvanto-admin/file_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct sqlite3;

namespace orv::admin {

// Why the database file could not be opened or read, said as the database
// layer says it: "database occupato" for a file another program holds,
// "permesso negato" for one that may not be read, "Database danneggiato"
// only for a file that is not a sound database, "memoria insufficiente" when
// SQLite ran out of memory.
core::Error databaseFailure(const QString &path, sqlite3 *db, int rc);

// Fails, naming `path`, for an SQLite file that holds tables but none of the
// program's (documents, or accounts), or one of the program's tables without
// a column the program reads: someone else's file. A file without tables
// passes.
core::Status refuseOtherTables(sqlite3 *db, const QString &path);

// The embedded database file read as one snapshot taken at the opening,
// through a connection that runs no statement that writes: the commands that
// only read (export, outbox, cart-companies when nothing lacks a company)
// leave its bytes, its journal mode and its tables as they were, and read it
// from a read-only medium or folder too. There the file is read without the
// shared index of the recent writes' log and without locks; when that log
// holds writes that cannot then be read, or a write was left half done, the
// opening fails and says so, and a file that changes while it is read is
// refused (confirmOneState).
class ReadOnlyDatabase {
public:
    // Fails for a missing, empty or unreadable file, and for a file that
    // holds neither documents nor accounts of the program.
    static core::Result<ReadOnlyDatabase> open(const QString &path);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(ReadOnlyDatabase &&other) noexcept;
    ReadOnlyDatabase &operator=(ReadOnlyDatabase &&) = delete;
    ReadOnlyDatabase(const ReadOnlyDatabase &) = delete;

    // The collections (and subcollections) that hold documents, in order of
    // their path.
    core::Result<QStringList> collections() const;

    // Each document of the collection in order of its id (as the database
    // orders ids: by code point), with its fields or, when its stored value
    // cannot be decoded, nothing and why. A failure of `visit` ends the walk
    // with it.
    using DocumentVisitor =
        std::function<core::Status(const db::DocumentReference &reference,
                                   const std::optional<db::Map> &fields, const QString &why)>;
    core::Status forEachDocument(const QString &collection, const DocumentVisitor &visit) const;

    // Every account, with its password hash, in order of creation.
    core::Result<QList<auth::AccountRecord>> accounts() const;
    // The outbox, in order of sending.
    core::Result<QList<auth::OutboxEntry>> outbox() const;

    // Called after the last read: fails when the file was read without
    // locks and is no longer as it was before the first read, or no longer
    // holds every page as it was read (another program wrote meanwhile), so
    // what was read may be no state it ever had; and when memory ran short
    // for telling.
    core::Status confirmOneState() const;

private:
    ReadOnlyDatabase(QString path, sqlite3 *db);
    core::Error failure(int rc) const;
    bool has(const char *table) const;

    QString m_path;
    sqlite3 *m_db = nullptr;
    // The tables the file holds.
    QStringList m_tables;
    // Where the file was read without locks: the file's state before the
    // first read, and the path SQLite reads.
    std::optional<FileState> m_unlocked;
    QString m_read;
};

} // namespace orv::admin
