#include "tools/orvanto-admin/read_only_database.h"

#include "platform/db/codec.h"
#include "platform/db/sqlite_memory.h"
#include "tools/orvanto-admin/database_paths.h"
#include "tools/orvanto-admin/read_pages.h"
#include "tools/orvanto-admin/short_memory.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace orv::admin {

namespace {

// How long a read waits for another program's write to end: such writes are short.
constexpr int kBusyWaitMs = 10'000;

core::Error permissionDenied(const QString &path) {
    return core::Error{QStringLiteral("permission-denied"),
                       QStringLiteral("impossibile leggere %1: permesso negato").arg(path)};
}

// A prepared statement, finalized at the end of its scope.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql) {
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_s); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int prepared() const { return m_rc; }
    int step() { return m_s ? sqlite3_step(m_s) : m_rc; }
    void bind(int index, const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    QString text(int column) const {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_s, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_s, column)) : QString();
    }
    QByteArray blob(int column) const {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_s, column));
        return QByteArray::fromRawData(data ? data : "", sqlite3_column_bytes(m_s, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_s, column); }
    std::optional<qint64> optionalInteger(int column) const {
        if (sqlite3_column_type(m_s, column) == SQLITE_NULL)
            return std::nullopt;
        return integer(column);
    }

private:
    sqlite3_stmt *m_s = nullptr;
    int m_rc = SQLITE_OK;
};

// Opens the file by its URI and starts the read transaction that every read
// after shares; gives SQLite's code. The connection runs no statement that
// writes (query_only): the journal mode, the tables and the bytes stay.
int begin(const QByteArray &uri, int flags, sqlite3 **db, const char *vfs = nullptr) {
    int rc = sqlite3_open_v2(uri.constData(), db, flags | SQLITE_OPEN_URI, vfs);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_busy_timeout(*db, kBusyWaitMs);
    sqlite3_extended_result_codes(*db, 1);
    rc = sqlite3_exec(*db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_exec(*db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // The snapshot starts at the first read.
    Statement first(*db, "SELECT count(*) FROM sqlite_schema");
    if (first.prepared() != SQLITE_OK)
        return first.prepared();
    rc = first.step();
    return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// The columns the program reads of each of its tables, as every version of
// it made them: later versions added tables and columns (changed_docs,
// auth_outbox.cancelled_at), which a file of an older one lacks.
struct ProgramTable {
    const char *name;
    const char *columns;
};
constexpr ProgramTable kProgramTables[] = {
    {"meta", "k v"},
    {"collections", "id path"},
    {"fields", "id path"},
    {"indexed", "coll field"},
    {"docs", "rid coll id data"},
    {"ix", "k rid"},
    {"composites", "id signature definition"},
    {"changes", "seq coll"},
    {"changed_docs", "seq coll id"},
    {"auth_accounts", "uid email password_hash display_name photo_url phone_number "
                      "email_verified disabled created_at last_sign_in_at locked_until"},
    {"auth_failed_sign_ins", "uid at"},
    {"auth_sessions", "secret_hash uid signed_in_at"},
    {"auth_outbox", "code kind uid recipient new_email created_at applied_at"},
};

// SQLite's code; and, in `why`, what makes the file someone else's: tables
// of which none are the program's, or one of the program's tables without a
// column the program reads. Left empty for a file without tables.
int foreignFile(sqlite3 *db, QString *why) {
    // A virtual table is no table of the program's; names are compared as
    // SQLite compares them, ASCII letters in either case.
    Statement objects(db, "SELECT CASE WHEN sql LIKE 'CREATE VIRTUAL %' THEN 'virtual' ELSE type "
                          "END, lower(name) FROM sqlite_schema WHERE type IN ('table', 'view') "
                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    QHash<QString, QString> kinds;
    int rc;
    while ((rc = objects.step()) == SQLITE_ROW)
        kinds.insert(objects.text(1), objects.text(0));
    if (rc != SQLITE_DONE)
        return rc;
    const auto table = [&kinds](const char *name) {
        return kinds.value(QLatin1String(name)) == QLatin1String("table");
    };
    if (kinds.isEmpty() || (!(table("docs") && table("collections")) && !table("auth_accounts"))) {
        if (!kinds.isEmpty())
            *why = QStringLiteral("non ha né documenti né account");
        return SQLITE_OK;
    }
    for (const ProgramTable &wanted : kProgramTables) {
        const QString name = QLatin1String(wanted.name);
        if (!kinds.contains(name))
            continue;
        if (!table(wanted.name)) {
            *why = QStringLiteral("%1 non è una tabella").arg(name);
            return SQLITE_OK;
        }
        Statement columns(db, "SELECT lower(name) FROM pragma_table_info(?1)");
        columns.bind(1, name);
        QStringList present;
        while ((rc = columns.step()) == SQLITE_ROW)
            present << columns.text(0);
        if (rc != SQLITE_DONE)
            return rc;
        QStringList missing;
        for (const QString &column : QString::fromLatin1(wanted.columns).split(QLatin1Char(' ')))
            if (!present.contains(column))
                missing << column;
        if (missing.size() == 1)
            *why = QStringLiteral("la tabella %1 non ha la colonna %2").arg(name, missing.first());
        else if (!missing.isEmpty())
            *why = QStringLiteral("la tabella %1 non ha le colonne %2")
                       .arg(name, missing.join(QStringLiteral(", ")));
        if (!missing.isEmpty())
            return SQLITE_OK;
    }
    return SQLITE_OK;
}

core::Error notTheProgramsDatabase(const QString &path, const QString &why) {
    return core::Error{QStringLiteral("failed-precondition"),
                       QStringLiteral("%1 non è un database del programma: %2").arg(path, why)};
}

} // namespace

core::Status refuseOtherTables(sqlite3 *db, const QString &path) {
    QString why;
    if (const int rc = foreignFile(db, &why); rc != SQLITE_OK)
        return databaseFailure(path, db, rc);
    if (!why.isEmpty())
        return notTheProgramsDatabase(path, why);
    return {};
}

core::Error databaseFailure(const QString &path, sqlite3 *db, int rc) {
    const int primary = rc & 0xFF;
    const int system = db ? sqlite3_system_errno(db) : 0;
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return core::Error{QStringLiteral("unavailable"),
                           QStringLiteral("database occupato: %1 è in uso da un altro programma, "
                                          "riprovare")
                               .arg(path)};
    if (primary == SQLITE_PERM || primary == SQLITE_AUTH ||
        ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_READONLY) &&
         (system == EACCES || system == EPERM)))
        return permissionDenied(path);
    if (db::sqliteMemoryShort(db, rc))
        return outOfMemory(path);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return core::Error{QStringLiteral("data-loss"),
                           QStringLiteral("Database danneggiato: %1 (%2)").arg(path, message)};
    return core::Error{QStringLiteral("unavailable"),
                       QStringLiteral("impossibile leggere %1: %2").arg(path, message)};
}

ReadOnlyDatabase::ReadOnlyDatabase(QString path, sqlite3 *db)
    : m_path(std::move(path))
    , m_db(db) {}

ReadOnlyDatabase::ReadOnlyDatabase(ReadOnlyDatabase &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_db(std::exchange(other.m_db, nullptr))
    , m_tables(std::move(other.m_tables))
    , m_unlocked(std::move(other.m_unlocked))
    , m_read(std::move(other.m_read)) {}

ReadOnlyDatabase::~ReadOnlyDatabase() {
    // Closing ends the read transaction; nothing was written.
    if (m_db)
        sqlite3_close_v2(m_db);
}

core::Error ReadOnlyDatabase::failure(int rc) const {
    // A page a writer was rewriting meanwhile looks damaged: the file is not.
    if (auto s = confirmOneState(); !s)
        return s.error();
    return databaseFailure(m_path, m_db, rc);
}

core::Status ReadOnlyDatabase::confirmOneState() const {
    if (!m_unlocked)
        return {};
    // The file's record first: a writer still at work shows there (its log
    // or its journal). Then the pages read, which its times cannot stand in
    // for; then the record again, for a writer that began meanwhile.
    if (fileStateOf(m_read) != *m_unlocked)
        return changedWhileRead(m_path);
    const PagesRead pages = m_db ? pagesRead(m_db) : PagesRead::Held;
    if (pages == PagesRead::NoMemory)
        return outOfMemory(m_path);
    if (pages == PagesRead::Moved || fileStateOf(m_read) != *m_unlocked)
        return changedWhileRead(m_path);
    return {};
}

bool ReadOnlyDatabase::has(const char *table) const {
    return m_tables.contains(QLatin1String(table));
}

core::Result<ReadOnlyDatabase> ReadOnlyDatabase::open(const QString &path) {
    if (auto s = requireExistingDatabase(path); !s)
        return s.error();
    const QByteArray name = QFile::encodeName(path);
    // Said plainly before SQLite turns it into "unable to open database file".
    if (const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC); fd >= 0)
        ::close(fd);
    else if (errno == EACCES || errno == EPERM)
        return permissionDenied(path);
    char real[PATH_MAX];
    const QString absolute =
        ::realpath(name.constData(), real) ? QFile::decodeName(real) : QFileInfo(path).filePath();
    const QByteArray uri = QUrl::fromLocalFile(absolute).toEncoded();

    sqlite3 *db = nullptr;
    std::optional<FileState> unlocked;
    // Opened for writing where it can be (a file SQLite cannot write it opens
    // for reading): the last connection to leave a file in WAL mode then
    // takes the log's files away with it, as the program's do; a connection
    // that only reads would leave them behind. It writes nothing itself.
    int rc = begin(uri, SQLITE_OPEN_READWRITE, &db);
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) {
        // The shared index of the recent writes' log can be neither made nor
        // mapped (a read-only folder or medium): the file is read as it is,
        // which holds everything unless the log has writes not yet copied in.
        sqlite3_close_v2(std::exchange(db, nullptr));
        // Read so, without locks, the file is one state only if nothing moves
        // it meanwhile: its state is taken now and compared after the last read.
        unlocked = fileStateOf(absolute);
        if (auto s = refuseUnlockedRead(path, *unlocked); !s)
            return s.error();
        rc = begin(uri + "?immutable=1", SQLITE_OPEN_READONLY, &db, pageDigestVfs());
    }
    ReadOnlyDatabase file(path, db);
    file.m_unlocked = unlocked;
    file.m_read = absolute;
    if (rc != SQLITE_OK)
        return file.failure(rc);

    // In lower case, as the rule above compares them: SQLite takes DOCS for docs.
    Statement tables(db, "SELECT lower(name) FROM sqlite_schema WHERE type = 'table'");
    while ((rc = tables.step()) == SQLITE_ROW)
        file.m_tables << tables.text(0);
    if (rc != SQLITE_DONE)
        return file.failure(rc);
    QString foreign;
    if (rc = foreignFile(db, &foreign); rc != SQLITE_OK)
        return file.failure(rc);
    if (!foreign.isEmpty())
        return notTheProgramsDatabase(path, foreign);
    // A file without tables holds nothing to read.
    if (!(file.has("docs") && file.has("collections")) && !file.has("auth_accounts"))
        return notTheProgramsDatabase(path, QStringLiteral("non ha né documenti né account"));
    if (file.has("meta")) {
        Statement format(db, "SELECT v FROM meta WHERE k = 'format'");
        rc = format.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return file.failure(rc);
        if (rc == SQLITE_ROW && format.integer(0) != 1)
            return core::Error{QStringLiteral("failed-precondition"),
                               QStringLiteral("Formato del database %1 sconosciuto").arg(path)};
    }
    return file;
}

core::Result<QStringList> ReadOnlyDatabase::collections() const {
    if (!has("docs") || !has("collections"))
        return QStringList();
    Statement query(m_db, "SELECT c.path FROM collections c WHERE EXISTS "
                          "(SELECT 1 FROM docs d WHERE d.coll = c.id) ORDER BY c.path");
    QStringList paths;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        paths << query.text(0);
    if (rc != SQLITE_DONE)
        return failure(rc);
    return paths;
}

core::Status ReadOnlyDatabase::forEachDocument(const QString &collection,
                                               const DocumentVisitor &visit) const {
    if (!has("docs") || !has("collections"))
        return {};
    Statement rows(m_db, "SELECT d.id, d.data FROM docs d JOIN collections c ON c.id = d.coll "
                         "WHERE c.path = ?1 ORDER BY d.id");
    rows.bind(1, collection);
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        const db::DocumentReference reference(collection + QLatin1Char('/') + rows.text(0));
        QString why;
        const std::optional<db::Map> fields = db::codec::decodeDocument(rows.blob(1), &why);
        if (auto s = visit(reference, fields, why); !s)
            return s;
    }
    if (rc != SQLITE_DONE)
        return failure(rc);
    return {};
}

core::Result<QList<auth::AccountRecord>> ReadOnlyDatabase::accounts() const {
    if (!has("auth_accounts"))
        return QList<auth::AccountRecord>();
    Statement rows(m_db, "SELECT uid, email, password_hash, display_name, photo_url, phone_number, "
                         "email_verified, disabled, created_at, last_sign_in_at FROM auth_accounts "
                         "ORDER BY created_at, uid");
    QList<auth::AccountRecord> accounts;
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        auth::AccountRecord a;
        a.uid = rows.text(0);
        a.email = rows.text(1);
        a.passwordHash = rows.text(2);
        a.displayName = rows.text(3);
        a.photoUrl = rows.text(4);
        a.phoneNumber = rows.text(5);
        a.emailVerified = rows.integer(6) != 0;
        a.disabled = rows.integer(7) != 0;
        a.createdAt = rows.integer(8);
        a.lastSignInAt = rows.optionalInteger(9);
        accounts.append(a);
    }
    if (rc != SQLITE_DONE)
        return failure(rc);
    return accounts;
}

core::Result<QList<auth::OutboxEntry>> ReadOnlyDatabase::outbox() const {
    if (!has("auth_outbox"))
        return QList<auth::OutboxEntry>();
    Statement rows(m_db, "SELECT code, kind, uid, recipient, new_email, created_at, applied_at "
                         "FROM auth_outbox ORDER BY created_at, rowid");
    QList<auth::OutboxEntry> entries;
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        const auto kind = auth::actionKindFromName(rows.text(1));
        if (!kind) {
            qWarning("orvanto-admin: outbox entry with an unknown kind skipped");
            continue;
        }
        auth::OutboxEntry e;
        e.code = rows.text(0);
        e.kind = *kind;
        e.uid = rows.text(2);
        e.recipient = rows.text(3);
        e.newEmail = rows.text(4);
        e.createdAt = rows.integer(5);
        e.appliedAt = rows.optionalInteger(6);
        entries.append(e);
    }
    if (rc != SQLITE_DONE)
        return failure(rc);
    return entries;
}

} // namespace orv::admin
