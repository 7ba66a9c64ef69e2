// Opening the file (pragmas, schema, format check) and the ids of the
// collection and field names it holds.

#include "platform/db/embedded/impl.h"
#include "platform/db/sqlite_memory.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace orv::db {

using namespace embedded;

namespace {

// Opening may meet another process's long write (an import): it waits longer.
constexpr int kOpenBusyTimeoutMs = 30'000;

// The segments go into a compact JSON array, so a dot or a quote inside a segment cannot blur the
// path: {"a", "b.c"} is stored as ["a","b.c"] and {"a.b", "c"} as ["a.b","c"]. Rows of the fields
// table are looked up by exactly this text, so another spelling would no longer match what
// existing files hold.
QString fieldPathText(const QStringList &segments) {
    QJsonArray a;
    for (const QString &s : segments)
        a.append(s);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// Reverses fieldPathText. Text that is no JSON array gives an empty list, not an error.
QStringList fieldPathFromText(const QString &text) {
    QStringList out;
    for (const auto &v : QJsonDocument::fromJson(text.toUtf8()).array())
        out << v.toString();
    return out;
}

core::Error damaged(const QString &path, const QString &why) {
    return makeError("data-loss", QStringLiteral("Database danneggiato: %1 (%2)").arg(path, why));
}

} // namespace

// Leaves one of three outcomes: fileSound set, damage set, or neither when the check itself could
// not be carried out. Once damage is set, commit, loadStored and buildDeclaredIndexes stop before
// they touch the file.
void EmbeddedDatabase::Impl::checkFile() {
    // The check reads every page once: through a small cache, so that it does
    // not leave the whole file in memory.
    conn.exec("PRAGMA cache_size=-2048");
    int rc;
    QString why;
    {
        // With the argument 1 SQLite stops at the first problem, so one step is enough: the row
        // holds either "ok" or that problem. The error text is read at once, because the next call
        // on the connection replaces it.
        Statement check = conn.prepare("PRAGMA quick_check(1)");
        rc = check.step();
        why = rc == SQLITE_ROW ? check.text(0) : QString::fromUtf8(sqlite3_errmsg(conn.db()));
    }
    // Back to the 64 MiB that open sets; the check ran with 2 MiB.
    conn.exec("PRAGMA cache_size=-65536");
    if (rc == SQLITE_ROW && why == QLatin1String("ok")) {
        fileSound = true;
        return;
    }
    // Only SQLite finding the file damaged is a verdict; another process
    // holding it, or memory or the disk failing the check, says nothing of
    // the file (the calls after meet the same failure and say it).
    if (rc != SQLITE_ROW && (rc & 0xFF) != SQLITE_CORRUPT && (rc & 0xFF) != SQLITE_NOTADB)
        return;
    // A row other than "ok" can still come from a check that ran short of memory. That is no
    // verdict either, so fileSound and damage both stay as they were.
    if (rc == SQLITE_ROW && checkLineShortOfMemory(why.toUtf8().constData()))
        return;
    damage = damaged(filePath, why);
    qWarning("%s", qPrintable(damage->message));
}

// Gets the file ready in one of two ways: openReady finds the schema in place and only reads, or
// the schema is created here in one write transaction. Both end in finishOpen. The index
// definitions are read first, so a bad index file fails before SQLite can create a database file.
core::Status EmbeddedDatabase::Impl::open(const QString &path, const EmbeddedOptions &opts) {
    filePath = path;
    options = opts;
    if (!options.indexFile.isEmpty()) {
        auto defs = readIndexDefinitions(options.indexFile);
        if (!defs)
            return defs.error();
        declared = defs.value();
    }
    // A file cut to nothing is no new database: what it held is gone.
    if (const QFileInfo file(path); file.isFile() && file.size() == 0)
        return damaged(path, QStringLiteral("il file è vuoto"));
    // A path that does not exist passes the test above, and SQLite creates the file; only an
    // existing file of zero bytes is refused.
    int rc = conn.open(path);
    if (rc != SQLITE_OK)
        return sqliteError(conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
    sqlite3_busy_timeout(conn.db(), kOpenBusyTimeoutMs);
    // With extended codes the primary code sits in the low byte, hence the masks with 0xFF:
    // SQLITE_CORRUPT_INDEX is 779, and 779 & 0xFF is 11, SQLITE_CORRUPT.
    sqlite3_extended_result_codes(conn.db(), 1);
    const char *setup[] = {
        "PRAGMA journal_mode=WAL",
        // Each commit syncs the log before it is acknowledged: a commit
        // that returned survives a power loss.
        "PRAGMA synchronous=FULL",
        "PRAGMA foreign_keys=OFF",
        "PRAGMA cache_size=-65536",
        // Index pages change all over the file: checkpointing less often
        // writes each of them once for many batches. The log is kept small
        // on disk after each checkpoint.
        "PRAGMA wal_autocheckpoint=10000",
        "PRAGMA journal_size_limit=67108864",
    };
    // SQLite reads the file's header only when a statement first needs it. A file that is no
    // database therefore passes conn.open and is found out here.
    for (const char *s : setup) {
        rc = conn.exec(s);
        if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT)
            return damaged(path, QString::fromUtf8(sqlite3_errmsg(conn.db())));
        if (rc != SQLITE_OK)
            return sqliteError(conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
    }
    if (auto ready = openReady(); !ready)
        return ready.error();
    else if (*ready)
        return finishOpen();
    // Takes the write lock at once. Of two processes creating the same file, the second waits and
    // then finds everything there; IF NOT EXISTS and OR IGNORE turn its statements into no-ops.
    rc = conn.exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return sqliteError(conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
    // openReady counts these nine tables and the two meta rows, so a table added here must be
    // added to its list and its number too. AUTOINCREMENT keeps a seq from being used twice even
    // after old rows of changed_docs are deleted, which lets a reader remember its place by seq
    // alone.
    const char *schema[] = {
        "CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS collections(id INTEGER PRIMARY KEY, path TEXT NOT NULL "
        "UNIQUE)",
        "CREATE TABLE IF NOT EXISTS fields(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE)",
        "CREATE TABLE IF NOT EXISTS indexed(coll INTEGER NOT NULL, field INTEGER NOT NULL,"
        " PRIMARY KEY(coll, field)) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS docs(rid INTEGER PRIMARY KEY, coll INTEGER NOT NULL, id "
        "TEXT NOT NULL,"
        " data BLOB NOT NULL, UNIQUE(coll, id))",
        "CREATE TABLE IF NOT EXISTS ix(k BLOB PRIMARY KEY, rid INTEGER NOT NULL) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS composites(id INTEGER PRIMARY KEY, signature TEXT NOT NULL "
        "UNIQUE,"
        " definition TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS changes(seq INTEGER PRIMARY KEY AUTOINCREMENT, coll "
        "INTEGER NOT NULL)",
        // The documents each commit changed, for the listeners of other processes.
        "CREATE TABLE IF NOT EXISTS changed_docs(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " coll INTEGER NOT NULL, id TEXT NOT NULL)",
        "INSERT OR IGNORE INTO meta(k, v) VALUES('format', 1)",
        "INSERT OR IGNORE INTO meta(k, v) VALUES('composites', 0)",
    };
    for (const char *s : schema) {
        rc = conn.exec(s);
        if (rc != SQLITE_OK) {
            const core::Error e =
                sqliteError(conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
            conn.exec("ROLLBACK");
            return e;
        }
    }
    {
        // OR IGNORE left a format that was already stored as it was, so a file with format 2 is
        // refused here and the rollback takes back the tables just added.
        Statement s = conn.prepare("SELECT v FROM meta WHERE k='format'");
        if (s.step() != SQLITE_ROW || s.int64(0) != 1) {
            conn.exec("ROLLBACK");
            return makeError(code::FailedPrecondition,
                             QStringLiteral("Formato del database %1 sconosciuto").arg(path));
        }
    }
    // Read inside the transaction, so the maps match the state that is about to be committed.
    loadNames();
    loadComposites();
    rc = conn.exec("COMMIT");
    if (rc != SQLITE_OK) {
        const core::Error e =
            sqliteError(conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
        conn.exec("ROLLBACK");
        return e;
    }
    return finishOpen();
}

// Whether the file already holds the schema and a known format: then opening
// only reads, and waits for no other program's write. Declared indexes that
// are missing are built later, on the worker.
core::Result<bool> EmbeddedDatabase::Impl::openReady() {
    const QString what = QStringLiteral("Apertura del database %1").arg(filePath);
    // A plain BEGIN takes no write lock; the reads below share one snapshot, so the tables, the
    // format and the names belong together.
    int rc = conn.exec("BEGIN");
    if (rc != SQLITE_OK)
        return sqliteError(conn.db(), rc, what);
    // Ends the read transaction on each path after BEGIN. The argument is built before COMMIT
    // runs, so sqliteError still sees the message of the step that failed. Nothing was written, so
    // a rollback loses nothing.
    const auto end = [&](core::Result<bool> result) -> core::Result<bool> {
        if (conn.exec("COMMIT") != SQLITE_OK)
            conn.exec("ROLLBACK");
        return result;
    };
    {
        Statement tables = conn.prepare(
            "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('meta', "
            "'collections', 'fields', 'indexed', 'docs', 'ix', 'composites', 'changes', "
            "'changed_docs')");
        rc = tables.step();
        if (rc != SQLITE_ROW)
            return end(sqliteError(conn.db(), rc, what));
        // False is no failure: open goes on to create what is lacking.
        if (tables.int64(0) != 9)
            return end(false);
    }
    {
        // Rows other than 'format' give NULL, which MAX skips, so the second column is the format
        // alone. The count is looked at first: with a row missing, open adds it instead of
        // reporting an unknown format.
        Statement meta = conn.prepare("SELECT count(*), MAX(CASE WHEN k = 'format' THEN v END) "
                                      "FROM meta WHERE k IN ('format', 'composites')");
        rc = meta.step();
        if (rc != SQLITE_ROW)
            return end(sqliteError(conn.db(), rc, what));
        if (meta.int64(0) != 2)
            return end(false);
        if (meta.int64(1) != 1)
            return end(
                makeError(code::FailedPrecondition,
                          QStringLiteral("Formato del database %1 sconosciuto").arg(filePath)));
    }
    loadNames();
    loadComposites();
    return end(true);
}

// Definitions are matched by signature. The answer is only a first look, taken before the worker
// starts; buildDeclaredIndexes asks again.
bool EmbeddedDatabase::Impl::missingDeclaredIndexes() const {
    return std::any_of(declared.cbegin(), declared.cend(), [&](const IndexDefinition &def) {
        return std::none_of(composites.cbegin(), composites.cend(), [&](const Composite &c) {
            return c.def.signature() == def.signature();
        });
    });
}

// All the declared indexes are built in one transaction or none is. A failure is only logged: the
// database stays open without them, and the next opening finds them missing and tries again.
void EmbeddedDatabase::Impl::buildDeclaredIndexes() {
    if (damage || !missingDeclaredIndexes())
        return;
    // Another process may have built them meanwhile: look again under the lock.
    // An import elsewhere may hold the file a while: this waits on the worker.
    sqlite3_busy_timeout(conn.db(), kOpenBusyTimeoutMs);
    int rc = conn.exec("BEGIN IMMEDIATE");
    // The long wait is meant for BEGIN alone, so the usual timeout returns before the outcome is
    // looked at, on success and failure alike.
    sqlite3_busy_timeout(conn.db(), kBusyTimeoutMs);
    if (rc == SQLITE_OK) {
        loadNames();
        loadComposites();
        core::Status status;
        for (const IndexDefinition &def : declared) {
            status = registerComposite(def);
            if (!status)
                break;
        }
        // A COMMIT that fails becomes the status and falls through to the same rollback as a
        // failed build.
        if (status) {
            rc = conn.exec("COMMIT");
            if (rc == SQLITE_OK)
                return;
            status = sqliteError(conn.db(), rc, QStringLiteral("Costruzione degli indici"));
        }
        // The maps may already name rows that the rollback removes, so they are read again from
        // the file.
        conn.exec("ROLLBACK");
        loadNames();
        loadComposites();
        qWarning("Database: indici dichiarati non costruiti: %s",
                 qPrintable(status.error().message));
        return;
    }
    qWarning(
        "Database: indici dichiarati non costruiti: %s",
        qPrintable(sqliteError(conn.db(), rc, QStringLiteral("Costruzione degli indici")).message));
}

// The last step of both ways of opening. The timer is only set up here, not started.
core::Status EmbeddedDatabase::Impl::finishOpen() {
    sqlite3_busy_timeout(conn.db(), kBusyTimeoutMs);
    {
        // Polling starts after the newest logged change, so what was written before opening is not
        // reported as new. An empty log gives 0.
        Statement s = conn.prepare("SELECT COALESCE(MAX(seq), 0) FROM changed_docs");
        if (s.step() == SQLITE_ROW)
            lastChangeSeq = s.int64(0);
    }
    pollTimer.setInterval(int(options.changePollInterval.count()));
    QObject::connect(&pollTimer, &QTimer::timeout, context.get(), [this] { poll(); });
    return {};
}

// Rebuilds the three maps from the tables. It is also run after a rollback, so it clears first
// rather than adding to what is there.
void EmbeddedDatabase::Impl::loadNames() {
    collectionIds.clear();
    fieldIds.clear();
    Statement c = conn.prepare("SELECT id, path FROM collections");
    while (c.step() == SQLITE_ROW)
        collectionIds.insert(c.text(1), c.int64(0));
    Statement f = conn.prepare("SELECT id, path FROM fields");
    while (f.step() == SQLITE_ROW)
        fieldIds.insert(fieldPathFromText(f.text(1)), f.int64(0));
    indexedFields.clear();
    // The join brings in the path, since the inner map goes from field path to field id within
    // each collection.
    Statement i = conn.prepare(
        "SELECT i.coll, i.field, f.path FROM indexed i JOIN fields f ON f.id = i.field");
    while (i.step() == SQLITE_ROW)
        indexedFields[i.int64(0)].insert(fieldPathFromText(i.text(2)), i.int64(1));
}

// Looks in the map, then in the table, where another process may have added the name, and only
// then inserts. Returns -1 for an unknown name when create is false, leaving status alone, and
// also when the insert fails. A row inserted here belongs to the caller's transaction: after a
// rollback the map must be reloaded, or it would keep an id that no longer exists.
qint64 EmbeddedDatabase::Impl::collectionId(const QString &path, bool create,
                                            core::Status *status) {
    auto it = collectionIds.constFind(path);
    if (it != collectionIds.cend())
        return *it;
    {
        Statement s = conn.prepare("SELECT id FROM collections WHERE path = ?");
        s.bindText(1, path);
        if (s.step() == SQLITE_ROW) {
            collectionIds.insert(path, s.int64(0));
            return s.int64(0);
        }
    }
    if (!create)
        return -1;
    Statement ins = conn.prepare("INSERT INTO collections(path) VALUES(?)");
    ins.bindText(1, path);
    const int rc = ins.step();
    if (rc != SQLITE_DONE) {
        if (status)
            *status = sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        return -1;
    }
    // The id column is an INTEGER PRIMARY KEY, so it is the rowid SQLite has just given out.
    const qint64 id = sqlite3_last_insert_rowid(conn.db());
    collectionIds.insert(path, id);
    return id;
}

// Works as collectionId does, with the path turned into its JSON text for the table. An error is
// stored only while status is still ok, so a caller can pass one status through several calls and
// keep the first failure.
qint64 EmbeddedDatabase::Impl::fieldId(const QStringList &path, bool create, core::Status *status) {
    auto it = fieldIds.constFind(path);
    if (it != fieldIds.cend())
        return *it;
    const QString text = fieldPathText(path);
    {
        Statement s = conn.prepare("SELECT id FROM fields WHERE path = ?");
        s.bindText(1, text);
        if (s.step() == SQLITE_ROW) {
            fieldIds.insert(path, s.int64(0));
            return s.int64(0);
        }
    }
    if (!create)
        return -1;
    Statement ins = conn.prepare("INSERT INTO fields(path) VALUES(?)");
    ins.bindText(1, text);
    const int rc = ins.step();
    if (rc != SQLITE_DONE) {
        if (status && status->ok())
            *status = sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        return -1;
    }
    const qint64 id = sqlite3_last_insert_rowid(conn.db());
    fieldIds.insert(path, id);
    return id;
}

} // namespace orv::db
