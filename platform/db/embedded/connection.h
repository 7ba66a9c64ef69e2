#pragma once

// The SQLite connection of the embedded backend: opening, cached prepared
// statements, and SQLite failures as errors by name.

#include "platform/core/private_files.h"
#include "platform/core/result.h"
#include "platform/db/database.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <exception>
#include <unordered_map>

namespace orv::db::embedded {

// How long a statement waits for another connection's lock before it fails.
inline constexpr int kBusyTimeoutMs = 500;

core::Error makeError(const char *code, const QString &message);
core::Error invalid(const QString &message);
// A failed SQLite call as an error by name: a busy, locked, full or unreadable
// file is "unavailable" (the caller may retry; nothing committed is lost);
// memory short (the log's shared index not mapped for it included) is said as
// such, "resource-exhausted".
core::Error sqliteError(sqlite3 *db, int rc, const QString &what);
// What a job's exception says to its caller: memory short as such, made
// without allocating, anything else as an internal error.
core::Error failureOf(std::exception_ptr failure) noexcept;
// Whether the last error sqliteError() made on this thread was another
// connection holding the file (busy or locked), which passes by itself.
bool lastErrorWasBusy();
// How many statements failed to step on this thread so far: a read that
// stops at a failed step looks like a short answer, so a reader that must
// not give one compares this before and after.
quint64 stepFailures();
void noteStepFailure();

class Statement {
public:
    Statement(sqlite3 *db, sqlite3_stmt *s)
        : m_db(db)
        , m_s(s) {}
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement() {
        if (m_s) {
            sqlite3_reset(m_s);
            sqlite3_clear_bindings(m_s);
        }
    }
    bool valid() const { return m_s != nullptr; }

    void bind(int i, qint64 v) { sqlite3_bind_int64(m_s, i, v); }
    void bind(int i, const QByteArray &v) {
        sqlite3_bind_blob(m_s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bindText(int i, const QString &v) {
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(m_s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() {
        const int rc = sqlite3_step(m_s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            noteStepFailure();
        return rc;
    }
    qint64 int64(int col) const { return sqlite3_column_int64(m_s, col); }
    QByteArray blob(int col) const {
        const void *p = sqlite3_column_blob(m_s, col);
        return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_s, col));
    }
    QString text(int col) const {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_s, col));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_s, col));
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_s;
};

class Connection {
public:
    ~Connection() { close(); }

    void close() {
        for (auto &[sql, s] : m_cache)
            sqlite3_finalize(s);
        m_cache.clear();
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    int open(const QString &path) {
        // A new file is the owner's alone (its logs take its mode).
        if (!path.isEmpty() && !path.startsWith(QLatin1Char(':')) &&
            !path.startsWith(QLatin1String("file:")))
            core::createPrivateFile(path);
        const QByteArray p = path.toUtf8();
        return sqlite3_open_v2(p.constData(), &m_db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    }

    sqlite3 *db() const { return m_db; }

    Statement prepare(const char *sql) {
        auto it = m_cache.find(sql);
        if (it != m_cache.end())
            return Statement(m_db, it->second);
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK) {
            qWarning("Database: SQL non preparabile: %s", sqlite3_errmsg(m_db));
            return Statement(m_db, nullptr);
        }
        m_cache.emplace(sql, s);
        return Statement(m_db, s);
    }

    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
    std::unordered_map<const char *, sqlite3_stmt *> m_cache;
};

// A read transaction for the statements run while it lives, unless one is open
// already: the reads of one query see one version of the file and take the
// file's lock once instead of once per statement.
class ReadTransaction {
public:
    // Prepared once: a small read costs about as much again when BEGIN and
    // COMMIT are parsed each time.
    explicit ReadTransaction(Connection &conn)
        : m_conn(conn)
        , m_began(sqlite3_get_autocommit(conn.db()) &&
                  conn.prepare("BEGIN").step() == SQLITE_DONE) {}
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;
    ~ReadTransaction() {
        if (m_began && m_conn.prepare("COMMIT").step() != SQLITE_DONE)
            m_conn.exec("ROLLBACK");
    }

private:
    Connection &m_conn;
    bool m_began;
};

// Statements run while it lives fail at once on another connection's lock
// instead of waiting for it: for reads that are tried again later anyway.
class NoBusyWait {
public:
    explicit NoBusyWait(Connection &conn)
        : m_conn(conn) {
        sqlite3_busy_timeout(m_conn.db(), 0);
    }
    NoBusyWait(const NoBusyWait &) = delete;
    NoBusyWait &operator=(const NoBusyWait &) = delete;
    ~NoBusyWait() { sqlite3_busy_timeout(m_conn.db(), kBusyTimeoutMs); }

private:
    Connection &m_conn;
};

} // namespace orv::db::embedded
