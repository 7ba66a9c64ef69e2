#include "platform/db/embedded.h"

#include "platform/core/clock.h"
#include "platform/db/codec.h"
#include "platform/db/index_definitions.h"
#include "platform/db/query_eval.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace orv::db {

namespace {

constexpr int kMaxBatchWrites = 500;
constexpr qsizetype kMaxDocumentBytes = 1 << 20;
constexpr int kBusyTimeoutMs = 500;
constexpr qint64 kEstimateCap = 50'000;
constexpr qint64 kChangeLogKeep = 10'000;

enum : unsigned char { KeyField = 1, KeyContains = 2, KeyComposite = 3 };

core::Error makeError(const char *code, const QString &message) {
    return core::Error{QString::fromLatin1(code), message};
}

core::Error invalid(const QString &message) {
    return makeError(code::InvalidArgument, message);
}

// A failed SQLite call as an error by name: a busy, locked, full or unreadable
// file is "unavailable" (the caller may retry; nothing committed is lost).
core::Error sqliteError(sqlite3 *db, int rc, const QString &what) {
    const int primary = rc & 0xFF;
    const char *codeName = code::Internal;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
        codeName = code::Unavailable;
        break;
    default:
        break;
    }
    const QString detail =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return makeError(codeName, QStringLiteral("%1: %2").arg(what, detail));
}

// ---------------------------------------------------------------------------
// SQLite access with cached prepared statements.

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
    int step() { return sqlite3_step(m_s); }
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

// ---------------------------------------------------------------------------
// Checks of the data of a write.

QString checkValue(const Value &v, bool insideArray, bool allowTransforms, bool allowDelete,
                   int depth) {
    if (depth > 20)
        return QStringLiteral("Valori annidati oltre 20 livelli");
    switch (v.kind()) {
    case Value::Kind::Transform: {
        if (insideArray || !allowTransforms)
            return QStringLiteral("Una trasformazione non può stare dentro un array");
        const Transform *t = v.transform();
        if (t->kind == Transform::Kind::Delete && !allowDelete)
            return QStringLiteral("deleteField() è ammesso solo in update() e in set() con merge");
        if (t->kind == Transform::Kind::ArrayUnion || t->kind == Transform::Kind::ArrayRemove) {
            for (const Value &e : *t->operands) {
                const QString why = checkValue(e, true, false, false, depth + 1);
                if (!why.isEmpty())
                    return why;
            }
        }
        if (t->kind == Transform::Kind::Increment &&
            (t->operands->size() != 1 || !t->operands->first().isNumber()))
            return QStringLiteral("increment() richiede un numero");
        return {};
    }
    case Value::Kind::Array:
        if (insideArray)
            return QStringLiteral("Un array non può contenere direttamente un array");
        for (const Value &e : v.toArray()) {
            const QString why = checkValue(e, true, false, false, depth + 1);
            if (!why.isEmpty())
                return why;
        }
        return {};
    case Value::Kind::Map: {
        const Map &m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            const QString why = checkFieldSegment(it.key());
            if (!why.isEmpty())
                return QStringLiteral("Campo non valido: %1").arg(why);
            const QString inner = checkValue(it.value(), false, allowTransforms && !insideArray,
                                             allowDelete, depth + 1);
            if (!inner.isEmpty())
                return inner;
        }
        return {};
    }
    case Value::Kind::Reference: {
        const DocumentReference ref(v.referencePath());
        if (!ref.isValid())
            return QStringLiteral("Riferimento non valido: %1").arg(ref.error());
        return {};
    }
    case Value::Kind::GeoPoint: {
        const GeoPoint g = v.toGeoPoint();
        if (!(g.latitude >= -90 && g.latitude <= 90) ||
            !(g.longitude >= -180 && g.longitude <= 180))
            return QStringLiteral("Coordinate fuori intervallo");
        return {};
    }
    case Value::Kind::Timestamp:
        if (v.toTimestamp().nanos < 0 || v.toTimestamp().nanos > 999'999'999)
            return QStringLiteral("Nanosecondi fuori intervallo");
        return {};
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// Applying writes to a document held in memory.

Value applyTransform(const Transform &t, const Value *current, const Timestamp &now) {
    switch (t.kind) {
    case Transform::Kind::ServerTimestamp:
        return Value(now);
    case Transform::Kind::Increment: {
        const Value &by = t.operands->first();
        if (!current || !current->isNumber())
            return by;
        if (current->kind() == Value::Kind::Integer && by.kind() == Value::Kind::Integer) {
            qint64 out;
            if (__builtin_add_overflow(current->toInteger(), by.toInteger(), &out))
                out = by.toInteger() > 0 ? std::numeric_limits<qint64>::max()
                                         : std::numeric_limits<qint64>::min();
            return Value(out);
        }
        return Value(current->toDouble() + by.toDouble());
    }
    case Transform::Kind::ArrayUnion: {
        Array out = current && current->kind() == Value::Kind::Array ? current->toArray() : Array();
        for (const Value &e : *t.operands) {
            bool present = false;
            for (const Value &x : out)
                present = present || equivalent(x, e);
            if (!present)
                out.append(e);
        }
        return Value(out);
    }
    case Transform::Kind::ArrayRemove: {
        Array out;
        if (current && current->kind() == Value::Kind::Array) {
            for (const Value &x : current->toArray()) {
                bool removed = false;
                for (const Value &e : *t.operands)
                    removed = removed || equivalent(x, e);
                if (!removed)
                    out.append(x);
            }
        }
        return Value(out);
    }
    case Transform::Kind::Delete:
        break;
    }
    return Value();
}

bool hasTransform(const Map &data) {
    for (const Value &v : data) {
        if (v.isTransform() || (v.kind() == Value::Kind::Map && hasTransform(v.toMap())))
            return true;
    }
    return false;
}

// Replaces transforms inside a value with their results against `current`.
Value resolve(const Value &v, const Value *current, const Timestamp &now) {
    if (const Transform *t = v.transform())
        return applyTransform(*t, current, now);
    if (v.kind() != Value::Kind::Map)
        return v;
    const Map &m = v.toMap();
    const Map *currentMap =
        current && current->kind() == Value::Kind::Map ? &current->toMap() : nullptr;
    Map out;
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        const Value *child = nullptr;
        if (currentMap) {
            auto c = currentMap->constFind(it.key());
            if (c != currentMap->cend())
                child = &*c;
        }
        out.insert(it.key(), resolve(it.value(), child, now));
    }
    return Value(out);
}

// Sets (or with a delete transform removes) the value at a path, making the
// maps on the way.
void applyAt(Map &data, const QStringList &path, qsizetype index, const Value &v,
             const Timestamp &now) {
    const QString &key = path[index];
    if (index + 1 == path.size()) {
        const Transform *t = v.transform();
        if (t && t->kind == Transform::Kind::Delete) {
            data.remove(key);
            return;
        }
        auto it = data.constFind(key);
        const Value *current = it != data.cend() ? &*it : nullptr;
        const Value resolved = resolve(v, current, now);
        data.insert(key, resolved);
        return;
    }
    Map child;
    auto it = data.constFind(key);
    if (it != data.cend() && it->kind() == Value::Kind::Map)
        child = it->toMap();
    else if (v.transform() && v.transform()->kind == Transform::Kind::Delete)
        return; // nothing to delete below a missing map
    applyAt(child, path, index + 1, v, now);
    data.insert(key, Value(child));
}

// The leaf paths of the data of a merging set: maps are walked into, except
// empty ones.
void mergeLeaves(const Map &data, QStringList &prefix, QList<std::pair<QStringList, Value>> &out) {
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        prefix.append(it.key());
        if (it->kind() == Value::Kind::Map && !it->toMap().isEmpty())
            mergeLeaves(it->toMap(), prefix, out);
        else
            out.append({prefix, it.value()});
        prefix.removeLast();
    }
}

// ---------------------------------------------------------------------------

struct Row {
    QString id;
    QByteArray encoded;
    std::shared_ptr<const Map> data;
};

struct KeyRange {
    QByteArray lo; // inclusive
    QByteArray hi; // exclusive
};

struct Composite {
    qint64 id = 0;
    IndexDefinition def;
};

struct Listener {
    enum class Kind { Document, Query };
    quint64 id = 0;
    Kind kind = Kind::Query;
    QString collectionPath;
    // Document listener.
    DocumentReference reference;
    std::optional<Row> doc;
    bool docDecodeFailed = false;
    QString docDecodeError;
    std::function<void(const DocumentSnapshot &)> onDocument;
    std::optional<std::optional<QByteArray>> deliveredDoc;
    // Query listener.
    eval::Normalized query;
    std::vector<Row> rows;
    QList<DecodeError> decodeErrors;
    std::function<void(const QuerySnapshot &)> onQuery;
    std::optional<std::vector<std::pair<QString, QByteArray>>> deliveredRows;
    std::vector<Row> deliveredFull;
    // Both.
    std::function<void(const core::Error &)> onError;
    std::optional<core::Error> pendingError;
    bool failed = false;
    bool dirty = false;
    bool needsRerun = false;
};

struct ChangedDoc {
    QString collectionPath;
    QString id;
    std::optional<Row> now; // nothing: deleted
};

template <typename F> void guarded(const char *what, F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        qWarning("Database: eccezione in %s: %s", what, e.what());
    } catch (...) {
        qWarning("Database: eccezione in %s", what);
    }
}

} // namespace

// ===========================================================================

struct EmbeddedDatabase::Impl {
    Connection conn;
    QString filePath;
    EmbeddedOptions options;
    FaultInjection faults;
    int appliedMaxPageCount = 0;

    QHash<QString, qint64> collectionIds;
    QHash<QStringList, qint64> fieldIds;
    // The fields of each collection whose single-field index exists.
    QHash<qint64, QHash<QStringList, qint64>> indexedFields;
    QList<Composite> composites;     // maintained (registered in the file)
    QList<IndexDefinition> declared; // from the index-definition file
    qint64 compositesVersion = -1;

    // Live listeners.
    std::map<quint64, std::shared_ptr<Listener>> listeners;
    quint64 nextListenerId = 1;
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    bool deliveryScheduled = false;
    QTimer pollTimer;
    qint64 dataVersion = -1;
    qint64 lastChangeSeq = 0;
    qint64 commitsSincePrune = 0;
    std::shared_ptr<int> token = std::make_shared<int>(0);

    // ---- setup ------------------------------------------------------------

    core::Status open(const QString &path, const EmbeddedOptions &opts) {
        filePath = path;
        options = opts;
        if (!options.indexFile.isEmpty()) {
            auto defs = readIndexDefinitions(options.indexFile);
            if (!defs)
                return defs.error();
            declared = defs.value();
        }
        int rc = conn.open(path);
        if (rc != SQLITE_OK)
            return sqliteError(conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
        sqlite3_busy_timeout(conn.db(), kBusyTimeoutMs);
        sqlite3_extended_result_codes(conn.db(), 1);
        const char *setup[] = {
            "PRAGMA journal_mode=WAL",
            "PRAGMA synchronous=NORMAL",
            "PRAGMA foreign_keys=OFF",
            "PRAGMA cache_size=-65536",
            // Index pages change all over the file: checkpointing less often
            // writes each of them once for many batches. The log is kept small
            // on disk after each checkpoint.
            "PRAGMA wal_autocheckpoint=10000",
            "PRAGMA journal_size_limit=67108864",
        };
        for (const char *s : setup) {
            rc = conn.exec(s);
            if (rc != SQLITE_OK)
                return sqliteError(conn.db(), rc,
                                   QStringLiteral("Apertura del database %1").arg(path));
        }
        rc = conn.exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return sqliteError(conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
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
            "INSERT OR IGNORE INTO meta(k, v) VALUES('format', 1)",
            "INSERT OR IGNORE INTO meta(k, v) VALUES('composites', 0)",
        };
        for (const char *s : schema) {
            rc = conn.exec(s);
            if (rc != SQLITE_OK) {
                const core::Error e = sqliteError(
                    conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
                conn.exec("ROLLBACK");
                return e;
            }
        }
        {
            Statement s = conn.prepare("SELECT v FROM meta WHERE k='format'");
            if (s.step() != SQLITE_ROW || s.int64(0) != 1) {
                conn.exec("ROLLBACK");
                return makeError(code::FailedPrecondition,
                                 QStringLiteral("Formato del database %1 sconosciuto").arg(path));
            }
        }
        loadNames();
        loadComposites();
        for (const IndexDefinition &def : declared) {
            const core::Status st = registerComposite(def);
            if (!st) {
                conn.exec("ROLLBACK");
                return st;
            }
        }
        rc = conn.exec("COMMIT");
        if (rc != SQLITE_OK) {
            const core::Error e =
                sqliteError(conn.db(), rc, QStringLiteral("Apertura del database %1").arg(path));
            conn.exec("ROLLBACK");
            return e;
        }
        {
            Statement s = conn.prepare("SELECT COALESCE(MAX(seq), 0) FROM changes");
            if (s.step() == SQLITE_ROW)
                lastChangeSeq = s.int64(0);
        }
        dataVersion = readDataVersion();
        pollTimer.setInterval(int(options.changePollInterval.count()));
        QObject::connect(&pollTimer, &QTimer::timeout, context.get(), [this] { poll(); });
        return {};
    }

    void loadNames() {
        collectionIds.clear();
        fieldIds.clear();
        Statement c = conn.prepare("SELECT id, path FROM collections");
        while (c.step() == SQLITE_ROW)
            collectionIds.insert(c.text(1), c.int64(0));
        Statement f = conn.prepare("SELECT id, path FROM fields");
        while (f.step() == SQLITE_ROW)
            fieldIds.insert(fieldPathFromText(f.text(1)), f.int64(0));
        indexedFields.clear();
        Statement i = conn.prepare(
            "SELECT i.coll, i.field, f.path FROM indexed i JOIN fields f ON f.id = i.field");
        while (i.step() == SQLITE_ROW)
            indexedFields[i.int64(0)].insert(fieldPathFromText(i.text(2)), i.int64(1));
    }

    static QString fieldPathText(const QStringList &segments) {
        QJsonArray a;
        for (const QString &s : segments)
            a.append(s);
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    }

    static QStringList fieldPathFromText(const QString &text) {
        QStringList out;
        for (const auto &v : QJsonDocument::fromJson(text.toUtf8()).array())
            out << v.toString();
        return out;
    }

    void loadComposites() {
        composites.clear();
        Statement s = conn.prepare("SELECT id, definition FROM composites ORDER BY id");
        while (s.step() == SQLITE_ROW) {
            const QByteArray json = s.blob(1);
            auto defs = parseIndexDefinitions(json);
            if (!defs || defs.value().size() != 1) {
                qWarning("Database: definizione di indice registrata illeggibile (%lld)",
                         s.int64(0));
                continue;
            }
            composites.append(Composite{s.int64(0), defs.value().first()});
        }
        Statement v = conn.prepare("SELECT v FROM meta WHERE k='composites'");
        if (v.step() == SQLITE_ROW)
            compositesVersion = v.int64(0);
    }

    static QByteArray definitionJson(const IndexDefinition &def) {
        QJsonArray fields;
        for (const auto &f : def.fields) {
            QJsonObject o;
            o.insert(QStringLiteral("fieldPath"), f.path.toString());
            if (f.mode == IndexDefinition::Field::Mode::Contains)
                o.insert(QStringLiteral("arrayConfig"), QStringLiteral("CONTAINS"));
            else
                o.insert(QStringLiteral("order"), f.mode == IndexDefinition::Field::Mode::Ascending
                                                      ? QStringLiteral("ASCENDING")
                                                      : QStringLiteral("DESCENDING"));
            fields.append(o);
        }
        QJsonObject name;
        name.insert(QStringLiteral("fieldPath"), QStringLiteral("__name__"));
        name.insert(QStringLiteral("order"),
                    def.idDescending ? QStringLiteral("DESCENDING") : QStringLiteral("ASCENDING"));
        fields.append(name);
        QJsonObject index;
        index.insert(QStringLiteral("collectionGroup"), def.collectionGroup);
        index.insert(QStringLiteral("queryScope"), def.collectionGroupScope
                                                       ? QStringLiteral("COLLECTION_GROUP")
                                                       : QStringLiteral("COLLECTION"));
        index.insert(QStringLiteral("fields"), fields);
        QJsonObject root;
        root.insert(QStringLiteral("indexes"), QJsonArray{index});
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    }

    // Inside a transaction: records a new composite index and builds its entries
    // for the documents already stored.
    core::Status registerComposite(const IndexDefinition &def) {
        for (const Composite &c : composites) {
            if (c.def.signature() == def.signature())
                return {};
        }
        Statement ins = conn.prepare("INSERT INTO composites(signature, definition) VALUES(?, ?)");
        ins.bindText(1, def.signature());
        ins.bind(2, definitionJson(def));
        int rc = ins.step();
        if (rc != SQLITE_DONE)
            return sqliteError(conn.db(), rc, QStringLiteral("Registrazione di un indice"));
        const Composite composite{sqlite3_last_insert_rowid(conn.db()), def};
        composites.append(composite);
        conn.exec("UPDATE meta SET v = v + 1 WHERE k='composites'");
        // Build: every collection whose id is the group.
        for (auto it = collectionIds.cbegin(); it != collectionIds.cend(); ++it) {
            if (it.key().section(QLatin1Char('/'), -1) != def.collectionGroup)
                continue;
            Statement docs = conn.prepare("SELECT rid, id, data FROM docs WHERE coll = ?");
            docs.bind(1, it.value());
            while ((rc = docs.step()) == SQLITE_ROW) {
                const auto data = codec::decodeDocument(docs.blob(2));
                if (!data)
                    continue;
                std::vector<QByteArray> keys;
                compositeKeys(composite, it.value(), docs.text(1), *data, keys);
                for (const QByteArray &k : keys) {
                    const core::Status st = insertKey(k, docs.int64(0));
                    if (!st)
                        return st;
                }
            }
            if (rc != SQLITE_DONE)
                return sqliteError(conn.db(), rc, QStringLiteral("Costruzione di un indice"));
        }
        return {};
    }

    // Builds the single-field indexes of the given fields of a collection that
    // do not exist yet: the first query on a field reads the collection once;
    // from then on every write keeps the index.
    core::Status ensureIndexed(qint64 coll, const QList<FieldPath> &fields) {
        auto missing = [&] {
            QList<QStringList> out;
            const auto indexed = indexedFields.constFind(coll);
            for (const FieldPath &f : fields) {
                if ((indexed == indexedFields.cend() || !indexed->contains(f.segments())) &&
                    !out.contains(f.segments()))
                    out.append(f.segments());
            }
            return out;
        };
        if (coll < 0 || missing().isEmpty())
            return {};
        int rc = conn.exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return sqliteError(conn.db(), rc, QStringLiteral("Costruzione di un indice"));
        refreshCompositesIfChanged(); // another process may have built it meanwhile
        const core::Status st = buildIndexes(coll, missing());
        if (st) {
            rc = conn.exec("COMMIT");
            if (rc == SQLITE_OK)
                return {};
        }
        const core::Status failed =
            st ? core::Status(
                     sqliteError(conn.db(), rc, QStringLiteral("Costruzione di un indice")))
               : st;
        conn.exec("ROLLBACK");
        loadNames();
        loadComposites();
        return failed;
    }

    core::Status buildIndexes(qint64 coll, const QList<QStringList> &paths) {
        if (paths.isEmpty())
            return {};
        core::Status status;
        QList<std::pair<FieldPath, qint64>> build;
        for (const QStringList &path : paths) {
            const qint64 fid = fieldId(path, true, &status);
            if (!status)
                return status;
            Statement ins = conn.prepare("INSERT OR IGNORE INTO indexed(coll, field) VALUES(?, ?)");
            ins.bind(1, coll);
            ins.bind(2, fid);
            const int rc = ins.step();
            if (rc != SQLITE_DONE)
                return sqliteError(conn.db(), rc, QStringLiteral("Costruzione di un indice"));
            build.append({FieldPath(path), fid});
        }
        Statement docs = conn.prepare("SELECT rid, id, data FROM docs WHERE coll = ?");
        docs.bind(1, coll);
        int rc;
        std::vector<std::pair<QByteArray, qint64>> entries;
        while ((rc = docs.step()) == SQLITE_ROW) {
            QString why;
            const auto data = codec::decodeDocument(docs.blob(2), &why);
            const QString id = docs.text(1);
            if (!data) {
                qWarning("Database: documento illeggibile %s, escluso dall'indice: %s",
                         qPrintable(id), qPrintable(why));
                continue;
            }
            std::vector<QByteArray> keys;
            for (const auto &[path, fid] : build) {
                if (const Value *v = eval::lookup(*data, path))
                    fieldKeys(coll, fid, id, *v, keys);
            }
            for (QByteArray &k : keys)
                entries.emplace_back(std::move(k), docs.int64(0));
        }
        if (rc != SQLITE_DONE)
            return sqliteError(conn.db(), rc, QStringLiteral("Costruzione di un indice"));
        std::sort(entries.begin(), entries.end());
        for (const auto &[k, rid] : entries) {
            status = insertKey(k, rid);
            if (!status)
                return status;
        }
        conn.exec("UPDATE meta SET v = v + 1 WHERE k='composites'");
        for (const auto &[path, fid] : build)
            indexedFields[coll].insert(path.segments(), fid);
        compositesVersion += 1;
        return {};
    }

    void refreshCompositesIfChanged() {
        Statement v = conn.prepare("SELECT v FROM meta WHERE k='composites'");
        if (v.step() == SQLITE_ROW && v.int64(0) != compositesVersion) {
            loadComposites();
            loadNames();
        }
    }

    qint64 readDataVersion() {
        Statement s = conn.prepare("PRAGMA data_version");
        return s.step() == SQLITE_ROW ? s.int64(0) : -1;
    }

    // ---- names ------------------------------------------------------------

    qint64 collectionId(const QString &path, bool create, core::Status *status = nullptr) {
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
        const qint64 id = sqlite3_last_insert_rowid(conn.db());
        collectionIds.insert(path, id);
        return id;
    }

    qint64 fieldId(const QStringList &path, bool create, core::Status *status = nullptr) {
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

    // ---- index keys -------------------------------------------------------

    static void putU32(QByteArray &out, qint64 v) {
        out.append(char((v >> 24) & 0xFF));
        out.append(char((v >> 16) & 0xFF));
        out.append(char((v >> 8) & 0xFF));
        out.append(char(v & 0xFF));
    }

    static QByteArray keyHeader(qint64 coll, unsigned char kind, qint64 id) {
        QByteArray k;
        k.reserve(48);
        putU32(k, coll);
        k.append(char(kind));
        putU32(k, id);
        return k;
    }

    // The single-field entries of one field of a document: its value, and each
    // element of an array for array-contains.
    static void fieldKeys(qint64 coll, qint64 fid, const QString &docId, const Value &value,
                          std::vector<QByteArray> &out) {
        QByteArray k = keyHeader(coll, KeyField, fid);
        codec::appendKey(k, value);
        codec::appendKeyString(k, docId);
        out.push_back(std::move(k));
        if (value.kind() == Value::Kind::Array) {
            for (const Value &e : value.toArray()) {
                QByteArray c = keyHeader(coll, KeyContains, fid);
                codec::appendKey(c, e);
                codec::appendKeyString(c, docId);
                out.push_back(std::move(c));
            }
        }
    }

    static void compositeKeys(const Composite &c, qint64 coll, const QString &docId,
                              const Map &data, std::vector<QByteArray> &out) {
        std::vector<QByteArray> partial{keyHeader(coll, KeyComposite, c.id)};
        for (const auto &f : c.def.fields) {
            const Value *v = eval::lookup(data, f.path);
            if (!v)
                return;
            if (f.mode == IndexDefinition::Field::Mode::Contains) {
                if (v->kind() != Value::Kind::Array || v->toArray().isEmpty())
                    return;
                std::vector<QByteArray> next;
                for (const QByteArray &p : partial) {
                    for (const Value &e : v->toArray()) {
                        QByteArray k = p;
                        codec::appendKey(k, e);
                        next.push_back(std::move(k));
                    }
                }
                partial = std::move(next);
            } else {
                for (QByteArray &p : partial) {
                    const qsizetype from = p.size();
                    codec::appendKey(p, *v);
                    if (f.mode == IndexDefinition::Field::Mode::Descending)
                        codec::invert(p, from);
                }
            }
        }
        for (QByteArray &p : partial) {
            const qsizetype from = p.size();
            codec::appendKeyString(p, docId);
            if (c.def.idDescending)
                codec::invert(p, from);
            out.push_back(std::move(p));
        }
    }

    std::vector<QByteArray> documentKeys(qint64 coll, const QString &collectionPath,
                                         const QString &docId, const Map &data,
                                         core::Status &status) {
        Q_UNUSED(status);
        std::vector<QByteArray> keys;
        const auto indexed = indexedFields.constFind(coll);
        if (indexed != indexedFields.cend()) {
            for (auto it = indexed->cbegin(); it != indexed->cend(); ++it) {
                if (const Value *v = eval::lookup(data, FieldPath(it.key())))
                    fieldKeys(coll, it.value(), docId, *v, keys);
            }
        }
        const QString group = collectionPath.section(QLatin1Char('/'), -1);
        for (const Composite &c : composites) {
            if (c.def.collectionGroup == group)
                compositeKeys(c, coll, docId, data, keys);
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }

    core::Status insertKey(const QByteArray &k, qint64 rid) {
        Statement s = conn.prepare("INSERT OR REPLACE INTO ix(k, rid) VALUES(?, ?)");
        s.bind(1, k);
        s.bind(2, rid);
        const int rc = s.step();
        if (rc != SQLITE_DONE)
            return sqliteError(conn.db(), rc, QStringLiteral("Scrittura dell'indice"));
        return {};
    }

    core::Status deleteKey(const QByteArray &k) {
        Statement s = conn.prepare("DELETE FROM ix WHERE k = ?");
        s.bind(1, k);
        const int rc = s.step();
        if (rc != SQLITE_DONE)
            return sqliteError(conn.db(), rc, QStringLiteral("Scrittura dell'indice"));
        return {};
    }

    // ---- reading documents ------------------------------------------------

    struct Stored {
        qint64 rid = -1;
        QByteArray encoded;
    };

    std::optional<Stored> loadStored(qint64 coll, const QString &id, core::Status *status) {
        if (coll < 0)
            return std::nullopt;
        Statement s = conn.prepare("SELECT rid, data FROM docs WHERE coll = ? AND id = ?");
        s.bind(1, coll);
        s.bindText(2, id);
        const int rc = s.step();
        if (rc == SQLITE_ROW)
            return Stored{s.int64(0), s.blob(1)};
        if (rc != SQLITE_DONE && status)
            *status = sqliteError(conn.db(), rc, QStringLiteral("Lettura"));
        return std::nullopt;
    }

    // ---- writing ----------------------------------------------------------

    std::vector<QByteArray> keyDeletes;
    std::vector<std::pair<QByteArray, qint64>> keyInserts;

    struct Pending {
        qint64 coll = -1;
        QString collectionPath;
        QString id;
        qint64 rid = -1;            // stored row, -1 if none
        std::optional<Map> before;  // as stored
        bool beforeCorrupt = false; // stored but unreadable
        QByteArray beforeEncoded;
        std::optional<Map> after;
    };

    static QString checkWrite(const WriteBatch::Write &w) {
        if (!w.reference.isValid())
            return w.reference.error();
        switch (w.type) {
        case WriteBatch::Write::Type::Set:
            for (auto it = w.data.cbegin(); it != w.data.cend(); ++it) {
                QString why = checkFieldSegment(it.key());
                if (!why.isEmpty())
                    return QStringLiteral("Campo non valido: %1").arg(why);
                why = checkValue(it.value(), false, true, w.merge, 1);
                if (!why.isEmpty())
                    return why;
            }
            return {};
        case WriteBatch::Write::Type::Update: {
            if (w.updates.isEmpty())
                return QStringLiteral("update() senza campi");
            for (qsizetype i = 0; i < w.updates.size(); ++i) {
                const auto &[path, value] = w.updates[i];
                if (!path.isValid())
                    return QStringLiteral("Percorso di campo non valido \"%1\"")
                        .arg(path.segments().join(QLatin1Char('.')));
                for (qsizetype j = 0; j < w.updates.size(); ++j) {
                    if (i != j && w.updates[j].first.isPrefixOf(path))
                        return QStringLiteral("Percorsi di campo sovrapposti in update(): %1")
                            .arg(path.toString());
                }
                if (!value.transform()) {
                    const QString why = checkValue(value, false, true, false, 0);
                    if (!why.isEmpty())
                        return why;
                } else {
                    const QString why = checkValue(value, false, true, true, 0);
                    if (!why.isEmpty())
                        return why;
                }
            }
            return {};
        }
        case WriteBatch::Write::Type::Delete:
            return {};
        }
        return {};
    }

    core::Status applyFaultsToConnection() {
        if (faults.maxPageCount != appliedMaxPageCount) {
            const QByteArray sql =
                QByteArray("PRAGMA max_page_count=") +
                QByteArray::number(faults.maxPageCount > 0 ? faults.maxPageCount : 4294967294LL);
            conn.exec(sql.constData());
            appliedMaxPageCount = faults.maxPageCount;
        }
        return {};
    }

    core::Status commit(const WriteBatch &batch) {
        if (!batch.error().isEmpty())
            return invalid(batch.error());
        if (batch.writes().size() > kMaxBatchWrites)
            return invalid(
                QStringLiteral("Un batch ammette al massimo %1 scritture").arg(kMaxBatchWrites));
        for (const auto &w : batch.writes()) {
            const QString why = checkWrite(w);
            if (!why.isEmpty())
                return invalid(why);
        }
        if (batch.writes().isEmpty())
            return {};
        applyFaultsToConnection();
        int rc = conn.exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK)
            return sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        std::vector<ChangedDoc> changes;
        core::Status status = writeAll(batch, changes);
        if (status) {
            rc = conn.exec("COMMIT");
            if (rc != SQLITE_OK)
                status = sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        }
        if (!status) {
            conn.exec("ROLLBACK");
            // The in-memory names may hold ids of rolled-back rows.
            loadNames();
            loadComposites();
            return status;
        }
        dataVersion = readDataVersion();
        onLocalChanges(changes);
        return {};
    }

    core::Status writeAll(const WriteBatch &batch, std::vector<ChangedDoc> &changes) {
        refreshCompositesIfChanged();
        const Timestamp now = Timestamp::fromDateTime(core::clock().now());
        std::vector<Pending> pending;
        QHash<QString, size_t> byPath;
        core::Status status;
        int n = 0;
        for (const auto &w : batch.writes()) {
            ++n;
            if (faults.failBatchWrite == n) {
                const QString codeName = faults.writeErrorCode.isEmpty()
                                             ? QStringLiteral("unavailable")
                                             : faults.writeErrorCode;
                return core::Error{codeName,
                                   QStringLiteral("Scrittura %1 del batch rifiutata").arg(n)};
            }
            const QString path = w.reference.path();
            auto found = byPath.constFind(path);
            size_t index;
            if (found == byPath.cend()) {
                Pending p;
                p.collectionPath = w.reference.parent().path();
                p.id = w.reference.id();
                p.coll = collectionId(p.collectionPath, true, &status);
                if (!status)
                    return status;
                const auto stored = loadStored(p.coll, p.id, &status);
                if (!status)
                    return status;
                if (stored) {
                    p.rid = stored->rid;
                    p.beforeEncoded = stored->encoded;
                    QString why;
                    p.before = codec::decodeDocument(stored->encoded, &why);
                    if (!p.before) {
                        p.beforeCorrupt = true;
                        qWarning("Database: documento illeggibile %s: %s", qPrintable(path),
                                 qPrintable(why));
                    }
                }
                p.after = p.before;
                index = pending.size();
                pending.push_back(std::move(p));
                byPath.insert(path, index);
            } else {
                index = *found;
            }
            Pending &p = pending[index];
            const bool exists =
                p.after.has_value() || (p.beforeCorrupt && p.after == p.before && p.rid >= 0);
            switch (w.type) {
            case WriteBatch::Write::Type::Set: {
                if (w.merge) {
                    Map data = p.after.value_or(Map());
                    QList<std::pair<QStringList, Value>> leaves;
                    QStringList prefix;
                    mergeLeaves(w.data, prefix, leaves);
                    for (const auto &[leaf, value] : leaves)
                        applyAt(data, leaf, 0, value, now);
                    p.after = data;
                } else {
                    p.after = hasTransform(w.data) ? resolve(Value(w.data), nullptr, now).toMap()
                                                   : w.data;
                }
                break;
            }
            case WriteBatch::Write::Type::Update: {
                if (!exists)
                    return makeError(code::NotFound,
                                     QStringLiteral("Documento inesistente: %1").arg(path));
                if (!p.after)
                    return makeError(code::Internal,
                                     QStringLiteral("Documento illeggibile: %1").arg(path));
                Map data = *p.after;
                for (const auto &[field, value] : w.updates)
                    applyAt(data, field.segments(), 0, value, now);
                p.after = data;
                break;
            }
            case WriteBatch::Write::Type::Delete:
                p.after.reset();
                p.beforeCorrupt = false;
                break;
            }
        }

        QSet<qint64> touched;
        keyDeletes.clear();
        keyInserts.clear();
        for (Pending &p : pending) {
            const core::Status st = store(p, changes, touched);
            if (!st)
                return st;
        }
        // Index entries of the whole batch in key order: neighbouring entries
        // land on the same pages.
        std::sort(keyDeletes.begin(), keyDeletes.end());
        std::sort(keyInserts.begin(), keyInserts.end());
        for (const QByteArray &k : keyDeletes) {
            const core::Status st = deleteKey(k);
            if (!st)
                return st;
        }
        for (const auto &[k, rid] : keyInserts) {
            const core::Status st = insertKey(k, rid);
            if (!st)
                return st;
        }
        keyDeletes.clear();
        keyInserts.clear();
        for (qint64 coll : touched) {
            Statement s = conn.prepare("INSERT INTO changes(coll) VALUES(?)");
            s.bind(1, coll);
            const int rc = s.step();
            if (rc != SQLITE_DONE)
                return sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        }
        if (!touched.isEmpty() && ++commitsSincePrune >= 1000) {
            commitsSincePrune = 0;
            Statement s =
                conn.prepare("DELETE FROM changes WHERE seq < (SELECT MAX(seq) FROM changes) - ?");
            s.bind(1, kChangeLogKeep);
            s.step();
        }
        return {};
    }

    core::Status store(Pending &p, std::vector<ChangedDoc> &changes, QSet<qint64> &touched) {
        core::Status status;
        const bool existedBefore = p.rid >= 0;
        std::optional<QByteArray> encodedAfter;
        if (p.after) {
            encodedAfter = codec::encodeDocument(*p.after);
            if (encodedAfter->size() > kMaxDocumentBytes)
                return invalid(
                    QStringLiteral("Il documento %1/%2 supera 1 MiB").arg(p.collectionPath, p.id));
        }
        if (!existedBefore && !encodedAfter)
            return {};
        if (existedBefore && encodedAfter && *encodedAfter == p.beforeEncoded)
            return {};

        std::vector<QByteArray> oldKeys, newKeys;
        if (existedBefore && p.before)
            oldKeys = documentKeys(p.coll, p.collectionPath, p.id, *p.before, status);
        if (encodedAfter)
            newKeys = documentKeys(p.coll, p.collectionPath, p.id, *p.after, status);
        if (!status)
            return status;

        if (existedBefore && !p.before) {
            // An unreadable stored document: its entries are found by row id.
            Statement s = conn.prepare("DELETE FROM ix WHERE rid = ?");
            s.bind(1, p.rid);
            const int rc = s.step();
            if (rc != SQLITE_DONE)
                return sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        }

        qint64 rid = p.rid;
        if (!encodedAfter) {
            Statement s = conn.prepare("DELETE FROM docs WHERE rid = ?");
            s.bind(1, rid);
            const int rc = s.step();
            if (rc != SQLITE_DONE)
                return sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        } else if (existedBefore) {
            Statement s = conn.prepare("UPDATE docs SET data = ? WHERE rid = ?");
            s.bind(1, *encodedAfter);
            s.bind(2, rid);
            const int rc = s.step();
            if (rc != SQLITE_DONE)
                return sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        } else {
            Statement s = conn.prepare("INSERT INTO docs(coll, id, data) VALUES(?, ?, ?)");
            s.bind(1, p.coll);
            s.bindText(2, p.id);
            s.bind(3, *encodedAfter);
            const int rc = s.step();
            if (rc != SQLITE_DONE)
                return sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
            rid = sqlite3_last_insert_rowid(conn.db());
        }

        // Both lists are sorted: remove what went away, add what is new.
        auto o = oldKeys.cbegin();
        auto n = newKeys.cbegin();
        while (o != oldKeys.cend() || n != newKeys.cend()) {
            if (n == newKeys.cend() || (o != oldKeys.cend() && *o < *n)) {
                keyDeletes.push_back(*o++);
            } else if (o == oldKeys.cend() || *n < *o) {
                keyInserts.emplace_back(*n++, rid);
            } else {
                ++o;
                ++n;
            }
        }

        touched.insert(p.coll);
        ChangedDoc change{p.collectionPath, p.id, std::nullopt};
        if (encodedAfter)
            change.now = Row{p.id, *encodedAfter, std::make_shared<const Map>(*p.after)};
        changes.push_back(std::move(change));
        return {};
    }

    // ---- queries ----------------------------------------------------------

    struct Bounds {
        std::optional<Value> lo;
        bool loInclusive = true;
        std::optional<Value> hi;
        bool hiInclusive = true;
        std::optional<Value> kind; // a value of the kind the range stays in
    };

    // Range filters on one field, narrowed within the kind of the first one.
    static std::optional<Bounds> rangeBounds(const eval::Normalized &q, const FieldPath &field) {
        std::optional<Bounds> b;
        for (const Filter &f : q.query.filters()) {
            if (!(f.field == field))
                continue;
            const bool lower = f.op == Op::Greater || f.op == Op::GreaterOrEqual;
            const bool upper = f.op == Op::Less || f.op == Op::LessOrEqual;
            if (!lower && !upper)
                continue;
            if (!b) {
                b = Bounds{};
                b->kind = f.value;
            } else if (codec::kindRange(*b->kind).low != codec::kindRange(f.value).low) {
                continue; // no document matches both; the filters say so after reading
            }
            const bool inclusive = f.op == Op::GreaterOrEqual || f.op == Op::LessOrEqual;
            if (lower) {
                if (!b->lo || compareValues(f.value, *b->lo) > 0 ||
                    (compareValues(f.value, *b->lo) == 0 && !inclusive)) {
                    b->lo = f.value;
                    b->loInclusive = inclusive;
                }
            } else {
                if (!b->hi || compareValues(f.value, *b->hi) < 0 ||
                    (compareValues(f.value, *b->hi) == 0 && !inclusive)) {
                    b->hi = f.value;
                    b->hiInclusive = inclusive;
                }
            }
        }
        return b;
    }

    static QByteArray encoded(const Value &v) {
        QByteArray k;
        codec::appendKey(k, v);
        return k;
    }

    // The key range of a component after `prefix`, for the bounds, ascending or
    // descending (inverted) components.
    static KeyRange componentRange(const QByteArray &prefix, const Bounds &b, bool descending) {
        const auto kr = codec::kindRange(*b.kind);
        KeyRange r;
        if (!descending) {
            r.lo = b.lo ? (b.loInclusive ? prefix + encoded(*b.lo)
                                         : codec::successor(prefix + encoded(*b.lo)))
                        : prefix + QByteArray(1, char(kr.low));
            r.hi = b.hi ? (b.hiInclusive ? codec::successor(prefix + encoded(*b.hi))
                                         : prefix + encoded(*b.hi))
                        : prefix + QByteArray(1, char(kr.high + 1));
        } else {
            auto inv = [](QByteArray k) {
                codec::invert(k, 0);
                return k;
            };
            r.lo = b.hi ? (b.hiInclusive ? prefix + inv(encoded(*b.hi))
                                         : codec::successor(prefix + inv(encoded(*b.hi))))
                        : prefix + QByteArray(1, char(~kr.high));
            r.hi = b.lo ? (b.loInclusive ? codec::successor(prefix + inv(encoded(*b.lo)))
                                         : prefix + inv(encoded(*b.lo)))
                        : prefix + QByteArray(1, char(static_cast<unsigned char>(~kr.low) + 1));
        }
        return r;
    }

    static KeyRange prefixRange(const QByteArray &prefix) {
        return KeyRange{prefix, codec::successor(prefix)};
    }

    // The single-field index ranges holding exactly the documents that pass one
    // filter. Nothing when no stored document has the field.
    QList<KeyRange> filterRanges(qint64 coll, const Filter &f) {
        const qint64 fid = fieldId(f.field.segments(), false);
        if (fid < 0)
            return {};
        const QByteArray field = keyHeader(coll, KeyField, fid);
        const QByteArray contains = keyHeader(coll, KeyContains, fid);
        QList<KeyRange> out;
        switch (f.op) {
        case Op::Equal:
            out.append(prefixRange(field + encoded(f.value)));
            break;
        case Op::In:
            for (const Value &v : f.value.toArray())
                out.append(prefixRange(field + encoded(v)));
            break;
        case Op::ArrayContains:
            out.append(prefixRange(contains + encoded(f.value)));
            break;
        case Op::ArrayContainsAny:
            for (const Value &v : f.value.toArray())
                out.append(prefixRange(contains + encoded(v)));
            break;
        case Op::Less:
        case Op::LessOrEqual:
        case Op::Greater:
        case Op::GreaterOrEqual: {
            if (f.value.kind() == Value::Kind::Double && std::isnan(f.value.toDouble()))
                return {};
            Bounds b;
            b.kind = f.value;
            if (f.op == Op::Greater || f.op == Op::GreaterOrEqual) {
                b.lo = f.value;
                b.loInclusive = f.op == Op::GreaterOrEqual;
            } else {
                b.hi = f.value;
                b.hiInclusive = f.op == Op::LessOrEqual;
            }
            out.append(componentRange(field, b, false));
            break;
        }
        case Op::NotEqual:
        case Op::NotIn: {
            Array excluded = f.op == Op::NotEqual ? Array{f.value} : f.value.toArray();
            if (f.op == Op::NotIn) {
                for (const Value &v : excluded) {
                    if (v.isNull())
                        return {};
                }
            }
            QList<QByteArray> cuts;
            for (const Value &v : excluded)
                cuts.append(field + encoded(v));
            std::sort(cuts.begin(), cuts.end());
            QByteArray from = field;
            for (const QByteArray &cut : cuts) {
                if (from < cut)
                    out.append(KeyRange{from, cut});
                from = std::max(from, codec::successor(cut));
            }
            out.append(KeyRange{from, codec::successor(field)});
            break;
        }
        }
        return out;
    }

    qint64 estimate(const QList<KeyRange> &ranges, qint64 cap) {
        qint64 total = 0;
        for (const KeyRange &r : ranges) {
            Statement s = conn.prepare(
                "SELECT count(*) FROM (SELECT 1 FROM ix WHERE k >= ? AND k < ? LIMIT ?)");
            s.bind(1, r.lo);
            s.bind(2, r.hi);
            s.bind(3, cap - total);
            if (s.step() == SQLITE_ROW)
                total += s.int64(0);
            if (total >= cap)
                break;
        }
        return total;
    }

    std::vector<qint64> rowIds(const QList<KeyRange> &ranges) {
        std::vector<qint64> out;
        for (const KeyRange &r : ranges) {
            Statement s = conn.prepare("SELECT rid FROM ix WHERE k >= ? AND k < ?");
            s.bind(1, r.lo);
            s.bind(2, r.hi);
            while (s.step() == SQLITE_ROW)
                out.push_back(s.int64(0));
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    static std::vector<qint64> intersect(const std::vector<qint64> &a,
                                         const std::vector<qint64> &b) {
        std::vector<qint64> out;
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        return out;
    }

    // Fields with an equality-like filter, and the ordered fields (inequality
    // fields included) that are not among them.
    static void queryShape(const eval::Normalized &q, QList<FieldPath> &equalities,
                           QList<Ordering> &orders) {
        QList<FieldPath> equal;
        for (const Filter &f : q.query.filters()) {
            if (eval::isEquality(f.op) && !equalities.contains(f.field))
                equalities.append(f.field);
            if (f.op == Op::Equal)
                equal.append(f.field);
        }
        for (const Ordering &o : q.orderings) {
            if (!equal.contains(o.field))
                orders.append(o);
        }
    }

    static bool needsComposite(const eval::Normalized &q) {
        QList<FieldPath> equalities;
        QList<Ordering> orders;
        queryShape(q, equalities, orders);
        if (orders.isEmpty())
            return false;
        return !equalities.isEmpty() || orders.size() > 1;
    }

    static bool indexServes(const IndexDefinition &def, const eval::Normalized &q) {
        if (def.collectionGroup != q.query.collection().id() || def.collectionGroupScope)
            return false;
        QList<FieldPath> equalities;
        QList<Ordering> orders;
        queryShape(q, equalities, orders);
        if (def.fields.size() != equalities.size() + orders.size())
            return false;
        for (qsizetype i = 0; i < equalities.size(); ++i) {
            const auto &f = def.fields[i];
            if (!equalities.contains(f.path))
                return false;
            bool containsFilter = false;
            for (const Filter &filter : q.query.filters()) {
                if (filter.field == f.path &&
                    (filter.op == Op::ArrayContains || filter.op == Op::ArrayContainsAny))
                    containsFilter = true;
            }
            if (containsFilter != (f.mode == IndexDefinition::Field::Mode::Contains))
                return false;
        }
        for (qsizetype i = 0; i < orders.size(); ++i) {
            const auto &f = def.fields[equalities.size() + i];
            if (!(f.path == orders[i].field))
                return false;
            const auto want = orders[i].direction == Direction::Descending
                                  ? IndexDefinition::Field::Mode::Descending
                                  : IndexDefinition::Field::Mode::Ascending;
            if (f.mode != want)
                return false;
        }
        return def.idDescending == q.idDescending;
    }

    static QString missingIndexMessage(const eval::Normalized &q) {
        QList<FieldPath> equalities;
        QList<Ordering> orders;
        queryShape(q, equalities, orders);
        QStringList parts;
        for (const FieldPath &f : equalities) {
            bool contains = false;
            for (const Filter &filter : q.query.filters())
                contains = contains || (filter.field == f && (filter.op == Op::ArrayContains ||
                                                              filter.op == Op::ArrayContainsAny));
            parts << f.toString() +
                         (contains ? QStringLiteral(" CONTAINS") : QStringLiteral(" ASCENDING"));
        }
        for (const Ordering &o : orders)
            parts << o.field.toString() + (o.direction == Direction::Descending
                                               ? QStringLiteral(" DESCENDING")
                                               : QStringLiteral(" ASCENDING"));
        return QStringLiteral(
                   "La query richiede un indice composto: collectionGroup \"%1\", campi %2")
            .arg(q.query.collection().id(), parts.join(QStringLiteral(", ")));
    }

    core::Status checkIndexes(const eval::Normalized &q, const Composite **use) {
        *use = nullptr;
        if (!needsComposite(q))
            return {};
        bool declaredMatch = false;
        for (const IndexDefinition &def : declared)
            declaredMatch = declaredMatch || indexServes(def, q);
        if (options.strictIndexes && !declaredMatch)
            return makeError(code::FailedPrecondition, missingIndexMessage(q));
        for (const Composite &c : composites) {
            if (indexServes(c.def, q)) {
                *use = &c;
                break;
            }
        }
        return {};
    }

    // Fetches, decodes and checks one candidate.
    bool fetch(qint64 rid, const eval::Normalized &q, const QString &collectionPath,
               std::vector<Row> &rows, QList<DecodeError> &errors) {
        Statement s = conn.prepare("SELECT id, data FROM docs WHERE rid = ?");
        s.bind(1, rid);
        if (s.step() != SQLITE_ROW)
            return false;
        Row row{s.text(0), s.blob(1), nullptr};
        QString why;
        auto data = codec::decodeDocument(row.encoded, &why);
        if (!data) {
            const DocumentReference ref(collectionPath + QLatin1Char('/') + row.id);
            qWarning("Database: documento illeggibile %s: %s", qPrintable(ref.path()),
                     qPrintable(why));
            errors.append(DecodeError{ref, why});
            return false;
        }
        if (!eval::matches(q, *data, row.id))
            return false;
        row.data = std::make_shared<const Map>(std::move(*data));
        rows.push_back(std::move(row));
        return true;
    }

    void sortRows(const eval::Normalized &q, std::vector<Row> &rows) {
        std::stable_sort(rows.begin(), rows.end(), [&q](const Row &a, const Row &b) {
            return eval::compare(q, *a.data, a.id, *b.data, b.id) < 0;
        });
    }

    // Walks index ranges in key order (or reverse), fetching candidates until the
    // limit is reached.
    void walk(const QList<KeyRange> &ranges, bool reverse, const eval::Normalized &q,
              const QString &collectionPath, const std::unordered_set<qint64> *allowed,
              std::vector<Row> &rows, QList<DecodeError> &errors, size_t limit) {
        for (const KeyRange &r : ranges) {
            Statement s =
                conn.prepare(reverse ? "SELECT rid FROM ix WHERE k >= ? AND k < ? ORDER BY k DESC"
                                     : "SELECT rid FROM ix WHERE k >= ? AND k < ? ORDER BY k");
            s.bind(1, r.lo);
            s.bind(2, r.hi);
            size_t found = 0;
            while (found < limit && s.step() == SQLITE_ROW) {
                const qint64 rid = s.int64(0);
                if (allowed && !allowed->count(rid))
                    continue;
                if (fetch(rid, q, collectionPath, rows, errors))
                    ++found;
            }
        }
    }

    static QList<FieldPath> queriedFields(const eval::Normalized &q) {
        QList<FieldPath> out;
        for (const Filter &f : q.query.filters())
            out.append(f.field);
        for (const Ordering &o : q.orderings)
            out.append(o.field);
        return out;
    }

    core::Result<std::vector<Row>> run(const eval::Normalized &q, QList<DecodeError> &errors) {
        const Composite *composite = nullptr;
        const core::Status indexStatus = checkIndexes(q, &composite);
        if (!indexStatus)
            return indexStatus.error();
        const QString collectionPath = q.query.collection().path();
        const qint64 coll = collectionId(collectionPath, false);
        std::vector<Row> rows;
        if (coll < 0)
            return rows;
        if (!composite) {
            const core::Status st = ensureIndexed(coll, queriedFields(q));
            if (!st)
                return st.error();
        }
        const size_t limit = q.query.limitValue() ? size_t(*q.query.limitValue()) : SIZE_MAX;
        bool sorted = false;

        if (composite) {
            QList<KeyRange> ranges = compositeRanges(*composite, coll, q);
            walk(ranges, false, q, collectionPath, nullptr, rows, errors, limit);
            sorted = ranges.size() <= 1;
        } else if (!q.query.filters().isEmpty()) {
            struct Candidate {
                QList<KeyRange> ranges;
                qint64 estimate;
            };
            std::vector<Candidate> candidates;
            for (const Filter &f : q.query.filters()) {
                Candidate c{filterRanges(coll, f), 0};
                c.estimate = c.ranges.isEmpty() ? 0 : estimate(c.ranges, kEstimateCap);
                if (c.estimate == 0)
                    return rows; // no document passes this filter
                candidates.push_back(std::move(c));
            }
            std::sort(
                candidates.begin(), candidates.end(),
                [](const Candidate &a, const Candidate &b) { return a.estimate < b.estimate; });
            std::vector<qint64> set = rowIds(candidates.front().ranges);
            for (size_t i = 1; i < candidates.size() && !set.empty(); ++i) {
                if (candidates[i].estimate >= kEstimateCap &&
                    candidates[i].estimate > qint64(set.size()))
                    continue; // cheaper to check after reading
                set = intersect(set, rowIds(candidates[i].ranges));
            }
            const bool ordered = q.orderings.size() == 1 && limit != SIZE_MAX;
            if (ordered && set.size() > 2000 && set.size() > 8 * limit) {
                // Many candidates, few wanted: walk the ordered field's index.
                const std::unordered_set<qint64> allowed(set.begin(), set.end());
                const qint64 fid = fieldId(q.orderings.first().field.segments(), false);
                if (fid >= 0) {
                    walk({prefixRange(keyHeader(coll, KeyField, fid))},
                         q.orderings.first().direction == Direction::Descending, q, collectionPath,
                         &allowed, rows, errors, limit);
                }
                sorted = true;
            } else {
                for (qint64 rid : set)
                    fetch(rid, q, collectionPath, rows, errors);
            }
        } else if (!q.orderings.isEmpty()) {
            const qint64 fid = fieldId(q.orderings.first().field.segments(), false);
            if (fid < 0)
                return rows;
            const bool single = q.orderings.size() == 1;
            walk({prefixRange(keyHeader(coll, KeyField, fid))},
                 q.orderings.first().direction == Direction::Descending, q, collectionPath, nullptr,
                 rows, errors, single ? limit : SIZE_MAX);
            sorted = single;
        } else {
            Statement s = conn.prepare("SELECT rid FROM docs WHERE coll = ? ORDER BY id");
            s.bind(1, coll);
            std::vector<qint64> rids;
            while (s.step() == SQLITE_ROW)
                rids.push_back(s.int64(0));
            size_t found = 0;
            for (qint64 rid : rids) {
                if (found >= limit)
                    break;
                if (fetch(rid, q, collectionPath, rows, errors))
                    ++found;
            }
            sorted = true;
        }
        if (!sorted)
            sortRows(q, rows);
        if (rows.size() > limit)
            rows.resize(limit);
        return rows;
    }

    QList<KeyRange> compositeRanges(const Composite &c, qint64 coll, const eval::Normalized &q) {
        QList<QByteArray> prefixes{keyHeader(coll, KeyComposite, c.id)};
        qsizetype i = 0;
        for (; i < c.def.fields.size(); ++i) {
            const auto &field = c.def.fields[i];
            Array values;
            bool equality = false;
            for (const Filter &f : q.query.filters()) {
                if (!(f.field == field.path) || !eval::isEquality(f.op))
                    continue;
                equality = true;
                values = (f.op == Op::In || f.op == Op::ArrayContainsAny) ? f.value.toArray()
                                                                          : Array{f.value};
                break;
            }
            if (!equality)
                break;
            QList<QByteArray> next;
            for (const QByteArray &p : prefixes) {
                for (const Value &v : values) {
                    QByteArray k = p;
                    const qsizetype from = k.size();
                    codec::appendKey(k, v);
                    if (field.mode == IndexDefinition::Field::Mode::Descending)
                        codec::invert(k, from);
                    next.append(k);
                }
            }
            prefixes = next;
        }
        QList<KeyRange> out;
        std::optional<Bounds> bounds;
        bool descending = false;
        if (i < c.def.fields.size()) {
            bounds = rangeBounds(q, c.def.fields[i].path);
            descending = c.def.fields[i].mode == IndexDefinition::Field::Mode::Descending;
        }
        for (const QByteArray &p : prefixes)
            out.append(bounds ? componentRange(p, *bounds, descending) : prefixRange(p));
        return out;
    }

    core::Result<qint64> count(const eval::Normalized &q) {
        const Composite *composite = nullptr;
        const core::Status indexStatus = checkIndexes(q, &composite);
        if (!indexStatus)
            return indexStatus.error();
        const qint64 coll = collectionId(q.query.collection().path(), false);
        if (coll < 0)
            return qint64(0);
        const core::Status st = ensureIndexed(coll, queriedFields(q));
        if (!st)
            return st.error();
        const qint64 limit =
            q.query.limitValue() ? *q.query.limitValue() : std::numeric_limits<qint64>::max();
        if (q.start) {
            QList<DecodeError> errors;
            auto rows = run(q, errors);
            if (!rows)
                return rows.error();
            return qint64(rows.value().size());
        }
        // Answered from the indexes alone: every filter's ranges hold exactly the
        // documents that pass it.
        std::optional<std::vector<qint64>> set;
        for (const Filter &f : q.query.filters()) {
            const auto ids = rowIds(filterRanges(coll, f));
            set = set ? intersect(*set, ids) : ids;
            if (set->empty())
                return qint64(0);
        }
        for (const Ordering &o : q.orderings) {
            bool filtered = false;
            for (const Filter &f : q.query.filters())
                filtered = filtered || f.field == o.field;
            if (filtered)
                continue;
            const qint64 fid = fieldId(o.field.segments(), false);
            if (fid < 0)
                return qint64(0);
            const auto ids = rowIds({prefixRange(keyHeader(coll, KeyField, fid))});
            set = set ? intersect(*set, ids) : ids;
        }
        if (set)
            return std::min(qint64(set->size()), limit);
        Statement s = conn.prepare("SELECT count(*) FROM docs WHERE coll = ?");
        s.bind(1, coll);
        return std::min(s.step() == SQLITE_ROW ? s.int64(0) : qint64(0), limit);
    }

    // ---- listeners --------------------------------------------------------

    void scheduleDelivery() {
        if (deliveryScheduled)
            return;
        deliveryScheduled = true;
        QMetaObject::invokeMethod(
            context.get(),
            [this, alive = std::weak_ptr<int>(token)] {
                if (!alive.expired())
                    deliver();
            },
            Qt::QueuedConnection);
    }

    void updatePolling() {
        const bool want = !listeners.empty() && options.changePollInterval.count() > 0;
        if (want && !pollTimer.isActive()) {
            dataVersion = readDataVersion();
            pollTimer.start();
        } else if (!want && pollTimer.isActive()) {
            pollTimer.stop();
        }
    }

    void refreshDocument(Listener &l) {
        core::Status status;
        const qint64 coll = collectionId(l.collectionPath, false);
        const auto stored = loadStored(coll, l.reference.id(), &status);
        l.docDecodeFailed = false;
        if (!status) {
            l.pendingError = status.error();
            l.dirty = true;
            return;
        }
        if (!stored) {
            l.doc.reset();
        } else {
            QString why;
            auto data = codec::decodeDocument(stored->encoded, &why);
            if (!data) {
                l.docDecodeFailed = true;
                l.docDecodeError = why;
                l.doc.reset();
            } else {
                l.doc = Row{l.reference.id(), stored->encoded,
                            std::make_shared<const Map>(std::move(*data))};
            }
        }
        l.dirty = true;
    }

    void rerun(Listener &l) {
        QList<DecodeError> errors;
        auto rows = run(l.query, errors);
        l.needsRerun = false;
        l.dirty = true;
        if (!rows) {
            l.pendingError = rows.error();
            return;
        }
        l.rows = std::move(rows.value());
        l.decodeErrors = errors;
    }

    void applyToQuery(Listener &l, const ChangedDoc &change) {
        const auto it = std::find_if(l.rows.begin(), l.rows.end(),
                                     [&](const Row &r) { return r.id == change.id; });
        const bool wasIn = it != l.rows.end();
        const bool nowIn = change.now && eval::matches(l.query, *change.now->data, change.id);
        if (!wasIn && !nowIn)
            return;
        const auto limit = l.query.query.limitValue();
        const bool full = limit && l.rows.size() >= size_t(*limit);
        if (wasIn)
            l.rows.erase(it);
        l.dirty = true;
        if (!nowIn) {
            if (full)
                l.needsRerun = true; // a document beyond the edge may move in
            return;
        }
        const Row &row = *change.now;
        auto pos =
            std::upper_bound(l.rows.begin(), l.rows.end(), row, [&](const Row &a, const Row &b) {
                return eval::compare(l.query, *a.data, a.id, *b.data, b.id) < 0;
            });
        if (full && pos == l.rows.end()) {
            // It now sorts at or past the edge: what lies beyond is unknown here.
            if (wasIn)
                l.needsRerun = true;
            return;
        }
        l.rows.insert(pos, row);
        if (limit && l.rows.size() > size_t(*limit))
            l.rows.resize(size_t(*limit));
    }

    void onLocalChanges(const std::vector<ChangedDoc> &changes) {
        if (listeners.empty() || changes.empty())
            return;
        for (auto &[id, l] : listeners) {
            if (l->failed)
                continue;
            for (const ChangedDoc &c : changes) {
                if (c.collectionPath != l->collectionPath)
                    continue;
                if (l->kind == Listener::Kind::Document) {
                    if (c.id != l->reference.id())
                        continue;
                    l->doc = c.now;
                    l->docDecodeFailed = false;
                    l->dirty = true;
                } else {
                    applyToQuery(*l, c);
                }
            }
            if (l->needsRerun)
                rerun(*l);
        }
        scheduleDelivery();
    }

    void poll() {
        const qint64 version = readDataVersion();
        if (version == dataVersion)
            return;
        dataVersion = version;
        refreshCompositesIfChanged();
        QSet<QString> touched;
        bool everything = false;
        {
            Statement first = conn.prepare("SELECT COALESCE(MIN(seq), 0) FROM changes");
            if (first.step() == SQLITE_ROW && first.int64(0) > lastChangeSeq + 1)
                everything = true;
        }
        QHash<qint64, QString> paths;
        for (auto it = collectionIds.cbegin(); it != collectionIds.cend(); ++it)
            paths.insert(it.value(), it.key());
        Statement s = conn.prepare(
            "SELECT seq, c.coll, p.path FROM changes c JOIN collections p ON p.id = c.coll "
            "WHERE seq > ? ORDER BY seq");
        s.bind(1, lastChangeSeq);
        while (s.step() == SQLITE_ROW) {
            lastChangeSeq = std::max(lastChangeSeq, s.int64(0));
            touched.insert(s.text(2));
        }
        for (auto &[id, l] : listeners) {
            if (l->failed || (!everything && !touched.contains(l->collectionPath)))
                continue;
            if (l->kind == Listener::Kind::Document)
                refreshDocument(*l);
            else
                rerun(*l);
        }
        scheduleDelivery();
    }

    static QList<DocumentChange> diff(const std::vector<Row> &before, const std::vector<Row> &after,
                                      const QString &collectionPath, bool first) {
        QList<DocumentChange> out;
        QHash<QString, int> oldIndex, newIndex;
        for (size_t i = 0; i < before.size(); ++i)
            oldIndex.insert(before[i].id, int(i));
        for (size_t i = 0; i < after.size(); ++i)
            newIndex.insert(after[i].id, int(i));
        auto snapshotOf = [&](const Row &r) {
            return DocumentSnapshot(DocumentReference(collectionPath + QLatin1Char('/') + r.id),
                                    *r.data);
        };
        if (!first) {
            for (size_t i = 0; i < before.size(); ++i) {
                if (!newIndex.contains(before[i].id))
                    out.append(DocumentChange{DocumentChange::Type::Removed, snapshotOf(before[i]),
                                              int(i), -1});
            }
        }
        for (size_t i = 0; i < after.size(); ++i) {
            auto o = oldIndex.constFind(after[i].id);
            if (first || o == oldIndex.cend()) {
                out.append(
                    DocumentChange{DocumentChange::Type::Added, snapshotOf(after[i]), -1, int(i)});
            } else if (before[size_t(*o)].encoded != after[i].encoded) {
                out.append(DocumentChange{DocumentChange::Type::Modified, snapshotOf(after[i]), *o,
                                          int(i)});
            }
        }
        return out;
    }

    void deliver() {
        deliveryScheduled = false;
        std::vector<quint64> ids;
        for (const auto &[id, l] : listeners)
            ids.push_back(id);
        const std::weak_ptr<int> alive = token; // a callback may destroy the database
        for (quint64 id : ids) {
            if (alive.expired())
                return;
            auto found = listeners.find(id);
            if (found == listeners.end())
                continue; // removed by an earlier callback
            std::shared_ptr<Listener> l = found->second;
            if (!l->dirty)
                continue;
            l->dirty = false;
            if (l->pendingError) {
                const core::Error error = *l->pendingError;
                l->pendingError.reset();
                l->failed = true;
                if (l->onError)
                    guarded("onError", [&] { l->onError(error); });
                else
                    qWarning("Database: ascolto fallito senza gestore: %s: %s",
                             qPrintable(error.code), qPrintable(error.message));
                continue;
            }
            if (l->kind == Listener::Kind::Document) {
                if (l->docDecodeFailed) {
                    const core::Error error =
                        makeError(code::Internal, QStringLiteral("Documento illeggibile %1: %2")
                                                      .arg(l->reference.path(), l->docDecodeError));
                    qWarning("%s", qPrintable(error.message));
                    l->deliveredDoc.reset();
                    if (l->onError)
                        guarded("onError", [&] { l->onError(error); });
                    continue;
                }
                std::optional<QByteArray> state;
                if (l->doc)
                    state = l->doc->encoded;
                if (l->deliveredDoc && *l->deliveredDoc == state)
                    continue;
                l->deliveredDoc = state;
                const DocumentSnapshot snapshot(
                    l->reference, l->doc ? std::optional<Map>(*l->doc->data) : std::nullopt);
                guarded("onSnapshot", [&] { l->onDocument(snapshot); });
            } else {
                std::vector<std::pair<QString, QByteArray>> state;
                state.reserve(l->rows.size());
                for (const Row &r : l->rows)
                    state.emplace_back(r.id, r.encoded);
                const bool first = !l->deliveredRows.has_value();
                if (!first && *l->deliveredRows == state && l->decodeErrors.isEmpty())
                    continue;
                QuerySnapshot snapshot;
                snapshot.docs.reserve(qsizetype(l->rows.size()));
                for (const Row &r : l->rows)
                    snapshot.docs.append(DocumentSnapshot(
                        DocumentReference(l->collectionPath + QLatin1Char('/') + r.id), *r.data));
                snapshot.changes = diff(l->deliveredFull, l->rows, l->collectionPath, first);
                snapshot.decodeErrors = l->decodeErrors;
                l->decodeErrors.clear();
                l->deliveredRows = std::move(state);
                l->deliveredFull = l->rows;
                guarded("onSnapshot", [&] { l->onQuery(snapshot); });
            }
        }
    }

    ListenerRegistration addListener(std::shared_ptr<Listener> l) {
        const quint64 id = nextListenerId++;
        l->id = id;
        listeners.emplace(id, l);
        updatePolling();
        scheduleDelivery();
        std::weak_ptr<int> alive = token;
        return ListenerRegistration([this, alive, id] {
            if (alive.expired())
                return;
            listeners.erase(id);
            updatePolling();
        });
    }
};

// ===========================================================================

namespace {

class EmbeddedDatabaseImpl final : public EmbeddedDatabase {
public:
    EmbeddedDatabaseImpl() = default;

    core::Status open(const QString &path, const EmbeddedOptions &options) {
        return m_impl->open(path, options);
    }

    QCoro::Task<core::Result<DocumentSnapshot>> get(DocumentReference reference, Source) override {
        if (!reference.isValid())
            co_return invalid(reference.error());
        Impl &d = *m_impl;
        core::Status status;
        const qint64 coll = d.collectionId(reference.parent().path(), false);
        const auto stored = d.loadStored(coll, reference.id(), &status);
        if (!status)
            co_return status.error();
        if (!stored)
            co_return DocumentSnapshot(reference, std::nullopt);
        QString why;
        auto data = codec::decodeDocument(stored->encoded, &why);
        if (!data) {
            qWarning("Database: documento illeggibile %s: %s", qPrintable(reference.path()),
                     qPrintable(why));
            co_return makeError(
                code::Internal,
                QStringLiteral("Documento illeggibile %1: %2").arg(reference.path(), why));
        }
        co_return DocumentSnapshot(reference, std::move(*data));
    }

    QCoro::Task<core::Result<QuerySnapshot>> get(Query query, Source) override {
        auto normalized = eval::normalize(query);
        if (!normalized)
            co_return normalized.error();
        QList<DecodeError> errors;
        auto rows = m_impl->run(normalized.value(), errors);
        if (!rows)
            co_return rows.error();
        QuerySnapshot snapshot;
        const QString collectionPath = query.collection().path();
        snapshot.docs.reserve(qsizetype(rows.value().size()));
        for (const Row &r : rows.value())
            snapshot.docs.append(DocumentSnapshot(
                DocumentReference(collectionPath + QLatin1Char('/') + r.id), *r.data));
        for (qsizetype i = 0; i < snapshot.docs.size(); ++i)
            snapshot.changes.append(
                DocumentChange{DocumentChange::Type::Added, snapshot.docs[i], -1, int(i)});
        snapshot.decodeErrors = errors;
        co_return snapshot;
    }

    QCoro::Task<core::Result<qint64>> count(Query query) override {
        auto normalized = eval::normalize(query);
        if (!normalized)
            co_return normalized.error();
        co_return m_impl->count(normalized.value());
    }

    QCoro::Task<core::Status> commit(WriteBatch batch) override { co_return m_impl->commit(batch); }

    ListenerRegistration listen(const DocumentReference &reference,
                                std::function<void(const DocumentSnapshot &)> onSnapshot,
                                std::function<void(const core::Error &)> onError) override {
        auto l = std::make_shared<Listener>();
        l->kind = Listener::Kind::Document;
        l->reference = reference;
        l->onDocument = std::move(onSnapshot);
        l->onError = std::move(onError);
        l->dirty = true;
        if (!reference.isValid()) {
            l->pendingError = invalid(reference.error());
        } else if (!m_impl->faults.listenErrorCode.isEmpty()) {
            l->pendingError =
                core::Error{m_impl->faults.listenErrorCode, QStringLiteral("Ascolto rifiutato")};
        } else {
            l->collectionPath = reference.parent().path();
            m_impl->refreshDocument(*l);
        }
        return m_impl->addListener(std::move(l));
    }

    ListenerRegistration listen(const Query &query,
                                std::function<void(const QuerySnapshot &)> onSnapshot,
                                std::function<void(const core::Error &)> onError) override {
        auto l = std::make_shared<Listener>();
        l->kind = Listener::Kind::Query;
        l->onQuery = std::move(onSnapshot);
        l->onError = std::move(onError);
        l->dirty = true;
        auto normalized = eval::normalize(query);
        if (!normalized) {
            l->pendingError = normalized.error();
        } else if (!m_impl->faults.listenErrorCode.isEmpty()) {
            l->pendingError =
                core::Error{m_impl->faults.listenErrorCode, QStringLiteral("Ascolto rifiutato")};
        } else {
            l->query = normalized.value();
            l->collectionPath = query.collection().path();
            m_impl->rerun(*l);
        }
        return m_impl->addListener(std::move(l));
    }
};

} // namespace

EmbeddedDatabase::EmbeddedDatabase()
    : m_impl(std::make_unique<Impl>()) {}

EmbeddedDatabase::~EmbeddedDatabase() {
    m_impl->pollTimer.stop();
    m_impl->listeners.clear();
    // The database may be closed from inside one of its own deliveries.
    m_impl->token.reset();
    m_impl->context.release()->deleteLater();
}

FaultInjection &EmbeddedDatabase::faults() {
    return m_impl->faults;
}

QString EmbeddedDatabase::filePath() const {
    return m_impl->filePath;
}

core::Result<std::shared_ptr<EmbeddedDatabase>>
openEmbeddedDatabase(const QString &filePath, const EmbeddedOptions &options) {
    auto db = std::make_shared<EmbeddedDatabaseImpl>();
    const core::Status status = db->open(filePath, options);
    if (!status)
        return status.error();
    return std::shared_ptr<EmbeddedDatabase>(std::move(db));
}

} // namespace orv::db
