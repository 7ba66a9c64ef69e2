/*
 * Gives an import a side copy of an SQLite database to work on, then writes the copy's contents
 * back into the database in one transaction. begin() locks the copy's file, so that one import
 * runs at a time, opens a write transaction on the database to keep other writers out, and fills
 * the copy. The caller changes the copy; commit() then brings schema and rows over with
 * copyDatabase() and ends the transaction. discard(), reached from commit() and from the
 * destructor, rolls back whatever is uncommitted, deletes the copy and gives the lock up last.
 */
#include "tools/orvanto-admin/staged_file.h"

#include "platform/core/private_files.h"
#include "platform/db/sqlite_memory.h"
#include "tools/orvanto-admin/database_paths.h"
#include "tools/orvanto-admin/short_memory.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::admin {

namespace {

// SQLite keeps these beside a database, the suffix added to its whole name, as in x.db-wal. A
// stale one must not meet a new file of the same name, since SQLite could take its pages for that
// file's own.
const char *const kSidecars[] = {"-wal", "-shm", "-journal"};

// How long the import waits for another program's write to end before it
// gives up: such writes are short.
constexpr int kLockWaitMs = 10'000;

core::Error failure(const QString &code, const QString &message) {
    return core::Error{code, message};
}

core::Error sqliteFailure(sqlite3 *db, int rc, const QString &file) {
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xFF gives 5, SQLITE_BUSY. Without the mask such a code would miss the message that asks for
    // a retry.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return failure(QStringLiteral("unavailable"),
                       QStringLiteral("database occupato: %1 è in scrittura da un altro "
                                      "programma, riprovare")
                           .arg(file));
    if (db::sqliteMemoryShort(db, rc))
        return outOfMemory(file);
    return failure(QStringLiteral("unavailable"),
                   QStringLiteral("%1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(db))));
}

// The caller owns the connection returned and has to close it. A missing file is created here with
// whatever mode SQLite gives it, which is why begin() makes a new database with
// createPrivateFile() first.
core::Result<sqlite3 *> openFile(const QString &file) {
    sqlite3 *db = nullptr;
    const QByteArray name = sqliteFileName(file);
    const int rc =
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (db::sqliteMemoryShort(db, rc)) {
            sqlite3_close_v2(db);
            return outOfMemory(file);
        }
        // The message belongs to the connection, so it is copied before the close. A failed
        // opening can still hand back a connection, which has to be closed as well.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        return failure(QStringLiteral("unavailable"),
                       QStringLiteral("impossibile aprire %1: %2").arg(file, why));
    }
    sqlite3_busy_timeout(db, kLockWaitMs);
    sqlite3_extended_result_codes(db, 1);
    return db;
}

core::Status exec(sqlite3 *db, const QByteArray &sql, const QString &file) {
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return sqliteFailure(db, rc, file);
    return {};
}

// Doubles the quotes inside, so a"b becomes "a""b" and stays a single identifier whatever the
// schema calls it.
QByteArray quotedName(const QByteArray &name) {
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

QByteArray quotedText(const QString &text) {
    return '\'' + text.toUtf8().replace('\'', "''") + '\'';
}

// A prepared statement, finalized at the end of its scope.
class Query {
public:
    // When preparing fails, m_s stays null and finalizing it does nothing; callers test ok()
    // before they step.
    Query(sqlite3 *db, const QByteArray &sql) {
        m_rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_s, nullptr);
    }
    ~Query() { sqlite3_finalize(m_s); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    bool ok() const { return m_rc == SQLITE_OK; }
    int rc() const { return m_rc; }
    sqlite3_stmt *get() const { return m_s; }
    // Copies the bytes, because SQLite's pointer is good only until the statement moves on or is
    // finalized.
    QByteArray text(int column) const {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(m_s, column)),
                          sqlite3_column_bytes(m_s, column));
    }

private:
    sqlite3_stmt *m_s = nullptr;
    int m_rc = SQLITE_OK;
};

struct SchemaObject {
    QByteArray type;
    QByteArray name;
    QByteArray sql;
};

// Tables first, so that what hangs on them can be made after.
core::Result<QList<SchemaObject>> schemaOf(sqlite3 *db, const QString &file) {
    // Objects without SQL are indexes SQLite makes by itself for constraints; they come back with
    // their table. The underscore is escaped because LIKE takes a bare one for any character,
    // which would also leave out a table named "sqlitex". The comparison with 'table' is 0 for
    // tables and 1 for the rest, so tables sort first.
    Query q(db, "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND "
                "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type <> 'table', rowid");
    if (!q.ok())
        return sqliteFailure(db, q.rc(), file);
    QList<SchemaObject> objects;
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW)
        objects.append({q.text(0), q.text(1), q.text(2)});
    if (rc != SQLITE_DONE)
        return sqliteFailure(db, rc, file);
    return objects;
}

// Every row of one table of `from` in place of those of `to`, row ids kept.
core::Status copyRows(sqlite3 *from, sqlite3 *to, const QByteArray &table, const QString &file) {
    const QByteArray name = quotedName(table);
    // A table without row ids refuses to name them.
    const bool rowids = Query(from, "SELECT rowid FROM " + name + " LIMIT 0").ok();
    Query read(from, (rowids ? "SELECT rowid, * FROM " : "SELECT * FROM ") + name);
    if (!read.ok())
        return sqliteFailure(from, read.rc(), file);
    const int columns = sqlite3_column_count(read.get());
    QByteArrayList names, marks;
    for (int i = 0; i < columns; ++i) {
        // For a table with an INTEGER PRIMARY KEY, SQLite may report the first column under that
        // key's name, so the name is set here instead of asked for.
        names << (rowids && i == 0 ? QByteArray("rowid")
                                   : quotedName(sqlite3_column_name(read.get(), i)));
        marks << "?";
    }
    if (auto s = exec(to, "DELETE FROM " + name, file); !s)
        return s;
    Query write(to, "INSERT INTO " + name + "(" + names.join(',') + ") VALUES(" + marks.join(',') +
                        ")");
    if (!write.ok())
        return sqliteFailure(to, write.rc(), file);
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(read.get(), i));
        const int written = sqlite3_step(write.get());
        // Bindings can't be changed on a statement that has been stepped and not reset, so this
        // comes before the next row. The step's result is kept beforehand and judged after.
        sqlite3_reset(write.get());
        if (written != SQLITE_DONE)
            return sqliteFailure(to, written, file);
    }
    if (rc != SQLITE_DONE)
        return sqliteFailure(from, rc, file);
    return {};
}

// Makes `to` hold what `from` holds, inside the transaction open on `to`.
core::Status copyDatabase(sqlite3 *from, sqlite3 *to, const QString &file) {
    // Works in four steps: drop what differs, make the missing tables and refill every table, make
    // the remaining objects, then copy sqlite_sequence. That last step has to follow the inserts,
    // which set the counters themselves: with rows up to 7 left and 8 and 9 deleted, a new table's
    // counter would stand at 7 until the copied 9 replaces it.
    auto source = schemaOf(from, file);
    if (!source)
        return source.error();
    auto target = schemaOf(to, file);
    if (!target)
        return target.error();
    QHash<QByteArray, QByteArray> wanted;
    for (const SchemaObject &o : *source)
        wanted.insert(o.name, o.sql);
    QHash<QByteArray, QByteArray> present;
    for (const SchemaObject &o : *target) {
        // An object stays only when the copy has the same name with the very same SQL text. One
        // that is missing there or defined otherwise is dropped. IF EXISTS below covers an index
        // that went with its table earlier in this loop.
        if (wanted.value(o.name) == o.sql) {
            present.insert(o.name, o.sql);
            continue;
        }
        if (auto s = exec(to, "DROP " + o.type + " IF EXISTS " + quotedName(o.name), file); !s)
            return s;
    }
    // Dropping a table dropped its indexes too: look again.
    if (auto after = schemaOf(to, file); after) {
        present.clear();
        for (const SchemaObject &o : *after)
            present.insert(o.name, o.sql);
    } else {
        return after.error();
    }
    // Indexes are filled faster once the rows are in.
    for (const bool tables : {true, false}) {
        for (const SchemaObject &o : *source) {
            if ((o.type == "table") != tables)
                continue;
            if (!present.contains(o.name)) {
                if (auto s = exec(to, o.sql, file); !s)
                    return s;
            }
            // Rows are replaced in tables that were kept too: an equal definition says nothing
            // about the contents.
            if (tables) {
                if (auto s = copyRows(from, to, o.name, file); !s)
                    return s;
            }
        }
    }
    // The next numbers of tables that never reuse one.
    if (Query(from, "SELECT name FROM sqlite_sequence LIMIT 0").ok())
        return copyRows(from, to, "sqlite_sequence", file);
    return {};
}

// Device and inode together identify a file, so this tells whether the path still leads to the
// file behind the descriptor. It is false as well when the path leads nowhere.
bool sameFile(int fd, const QString &path) {
    struct stat opened {};
    struct stat named {};
    const QByteArray name = QFile::encodeName(path);
    return ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

StagedFile::StagedFile(QString path, QString staging)
    : m_path(std::move(path))
    , m_staging(std::move(staging)) {}

// The source is left with no connection and no lock, so its destructor neither rolls back nor
// deletes what now belongs to the new object.
StagedFile::StagedFile(StagedFile &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_staging(std::exchange(other.m_staging, QString()))
    , m_file(std::exchange(other.m_file, nullptr))
    , m_guard(std::exchange(other.m_guard, -1))
    , m_created(other.m_created) {}

StagedFile::~StagedFile() {
    discard();
}

// Can run twice, as it does after a commit when the destructor follows: both handles are cleared
// as they are closed, and a cleared one is skipped.
void StagedFile::discard() {
    // Closing without a commit rolls the transaction back.
    if (m_file) {
        sqlite3_close_v2(std::exchange(m_file, nullptr));
        // A file the import made is not left behind empty.
        if (m_created) {
            for (const char *suffix : kSidecars)
                QFile::remove(m_path + QLatin1String(suffix));
            QFile::remove(m_path);
        }
    }
    if (m_guard < 0)
        return;
    for (const char *suffix : kSidecars)
        QFile::remove(m_staging + QLatin1String(suffix));
    // The name goes while the lock is still held. Closing first would let another import lock this
    // very file and then lose it to the removal.
    QFile::remove(m_staging);
    ::close(std::exchange(m_guard, -1));
}

// On success the result holds the lock and an open write transaction, so other programs can't
// write to the database until it is committed or destroyed. On an early return the destructor of
// `staged` undoes what was set up so far.
core::Result<StagedFile> StagedFile::begin(const QString &path) {
    StagedFile staged(path, path + QStringLiteral(".import"));
    const QByteArray stagingName = QFile::encodeName(staged.m_staging);
    // The copy is the import's token: whoever holds its lock imports. A
    // copy removed by an import that just ended is made again.
    for (int attempt = 0; attempt < 3 && staged.m_guard < 0; ++attempt) {
        const int fd = ::open(stagingName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return failure(QStringLiteral("unavailable"),
                           QStringLiteral("impossibile creare %1").arg(staged.m_staging));
        // Does not wait: a lock held elsewhere means an import is running, and the caller hears so
        // at once.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return failure(QStringLiteral("failed-precondition"),
                           QStringLiteral("un'altra importazione nel database %1 è in corso: "
                                          "attendere che finisca")
                               .arg(path));
        }
        // Between opening and locking, an import that was ending may have removed the file. The
        // lock would then sit on a file without a name and keep nobody out, so the descriptor is
        // closed and the next attempt opens the path afresh.
        if (sameFile(fd, staged.m_staging))
            staged.m_guard = fd;
        else
            ::close(fd);
    }
    if (staged.m_guard < 0)
        return failure(QStringLiteral("failed-precondition"),
                       QStringLiteral("un'altra importazione nel database %1 è in corso: "
                                      "attendere che finisca")
                           .arg(path));
    // What an earlier killed run left.
    for (const char *suffix : kSidecars)
        QFile::remove(staged.m_staging + QLatin1String(suffix));
    // VACUUM INTO accepts an existing target only when it is empty. Emptying it, rather than
    // removing it, keeps the lock on the file the path names.
    if (::ftruncate(staged.m_guard, 0) != 0)
        return failure(QStringLiteral("unavailable"),
                       QStringLiteral("impossibile svuotare %1").arg(staged.m_staging));

    const bool created = !QFileInfo::exists(path);
    // A new file is for its owner only; an existing one keeps its mode.
    if (created && !core::createPrivateFile(path))
        return failure(QStringLiteral("unavailable"),
                       QStringLiteral("impossibile creare %1").arg(path));
    auto file = openFile(path);
    if (!file)
        return file.error();
    // From here on an early return closes the connection and, if the file was made above, deletes
    // it.
    staged.m_file = *file;
    staged.m_created = created;
    // A file the import makes takes the program's journal mode; one that is
    // there keeps its own, which a failed import would otherwise leave changed.
    if (created)
        if (auto s = exec(staged.m_file, "PRAGMA journal_mode=WAL", path); !s)
            return s.error();
    for (const char *sql :
         {"PRAGMA synchronous=FULL", "PRAGMA cache_size=-65536", "BEGIN IMMEDIATE"})
        if (auto s = exec(staged.m_file, sql, path); !s)
            return s.error();

    // The copy, made by a reader: the lock held keeps the file as copied
    // until the import writes it back.
    auto reader = openFile(path);
    if (!reader)
        return reader.error();
    // A second connection is needed because SQLite refuses VACUUM inside an open transaction, and
    // staged.m_file has one. The write lock taken by BEGIN IMMEDIATE still lets this one read.
    const core::Status copied =
        exec(*reader, "VACUUM INTO " + quotedText(sqliteName(staged.m_staging)), path);
    sqlite3_close_v2(*reader);
    if (!copied)
        return copied.error();
    return staged;
}

// Works once: after a success m_file is null and a second call gets "internal". When a step fails,
// the transaction stays open and nothing of it is kept, as the destructor rolls it back.
core::Status StagedFile::commit() {
    if (!m_file)
        return failure(QStringLiteral("internal"),
                       QStringLiteral("importazione in %1 già conclusa").arg(m_path));
    auto copy = openFile(m_staging);
    if (!copy)
        return copy.error();
    // One read transaction, so that the schema and the rows of all tables come from the same state
    // of the copy.
    core::Status status = exec(*copy, "BEGIN", m_staging);
    if (status)
        status = copyDatabase(*copy, m_file, m_path);
    sqlite3_close_v2(*copy);
    if (!status)
        return status;
    if (auto s = exec(m_file, "COMMIT", m_path); !s)
        return s;
    // Has to come before discard(), which would otherwise delete the database just written when
    // the import had created it.
    m_created = false;
    discard();
    return {};
}

} // namespace orv::admin
