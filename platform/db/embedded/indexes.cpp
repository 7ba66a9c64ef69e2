// The index table's upkeep: composite indexes registered from the index file
// and built on opening, single-field indexes built by the first query on a
// field, and the entries each stored document has.

#include "platform/db/codec.h"
#include "platform/db/embedded/impl.h"
#include "platform/db/embedded/keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace orv::db {

using namespace embedded;

namespace {

// Writes one definition in the shape parseIndexDefinitions reads back in loadComposites: an
// "indexes" array holding exactly one index. A change to the names or values here must still parse
// there, or the registered index is skipped on loading.
QByteArray definitionJson(const IndexDefinition &def) {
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
    // The direction of the document id travels as a last field named __name__, after the
    // definition's own fields, just as compositeKeys puts the id last in the key.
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

} // namespace

// Replaces the in-memory list with what the file holds, then remembers the version it was read at,
// which refreshCompositesIfChanged compares later.
void EmbeddedDatabase::Impl::loadComposites() {
    composites.clear();
    Statement s = conn.prepare("SELECT id, definition FROM composites ORDER BY id");
    while (s.step() == SQLITE_ROW) {
        const QByteArray json = s.blob(1);
        auto defs = parseIndexDefinitions(json);
        // registerComposite stores one definition per row, so any other number counts as
        // unreadable. Such a row is left out with a warning and the others still load.
        if (!defs || defs.value().size() != 1) {
            qWarning("Database: definizione di indice registrata illeggibile (%lld)", s.int64(0));
            continue;
        }
        composites.append(Composite{s.int64(0), defs.value().first()});
    }
    Statement v = conn.prepare("SELECT v FROM meta WHERE k='composites'");
    if (v.step() == SQLITE_ROW)
        compositesVersion = v.int64(0);
}

// Inside a transaction: records a new composite index and builds its entries
// for the documents already stored.
core::Status EmbeddedDatabase::Impl::registerComposite(const IndexDefinition &def) {
    // The signature decides whether two definitions are the same index; one already in the list is
    // a success with nothing written.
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
    // The row id has to be taken before the build below, whose inserts into ix could change what
    // SQLite reports as the last one. It becomes part of every key of this index.
    const Composite composite{sqlite3_last_insert_rowid(conn.db()), def};
    composites.append(composite);
    // Moves the shared version, so that another process holding the older number loads the list
    // again.
    conn.exec("UPDATE meta SET v = v + 1 WHERE k='composites'");
    // Build: every collection whose id is the group.
    for (auto it = collectionIds.cbegin(); it != collectionIds.cend(); ++it) {
        // The last segment of the path is the group: "users/u1/posts" belongs to "posts", and so
        // does a top-level "posts". Each matching collection gets keys under its own id.
        if (it.key().section(QLatin1Char('/'), -1) != def.collectionGroup)
            continue;
        Statement docs = conn.prepare("SELECT rid, id, data FROM docs WHERE coll = ?");
        docs.bind(1, it.value());
        while ((rc = docs.step()) == SQLITE_ROW) {
            const auto data = codec::decodeDocument(docs.blob(2));
            // An unreadable document gets no entries and does not stop the build.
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
        // The loop also ends on a read error. Returning it lets the caller roll back, where
        // success would leave an index lacking some documents.
        if (rc != SQLITE_DONE)
            return sqliteError(conn.db(), rc, QStringLiteral("Costruzione di un indice"));
    }
    return {};
}

// Builds the single-field indexes of the given fields of a collection that
// do not exist yet: the first query on a field reads the collection once;
// from then on every write keeps the index.
core::Status EmbeddedDatabase::Impl::ensureIndexed(qint64 coll, const QList<FieldPath> &fields) {
    // Lists the wanted fields that have no index, each once even if the query names it twice. It
    // reads indexedFields afresh at each call, because the answer can change between the check
    // before the transaction and the one inside it.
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
    // The usual case ends here without opening a transaction, so a query whose indexes exist never
    // takes the write lock for them.
    if (coll < 0 || missing().isEmpty())
        return {};
    // IMMEDIATE takes the write lock at once: from here no other process can add an index or a
    // document until the commit.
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
    // Either the build failed and st says why, or the commit did and rc does. The error is made
    // before ROLLBACK, which would replace the last error kept by the connection.
    const core::Status failed =
        st ? core::Status(sqliteError(conn.db(), rc, QStringLiteral("Costruzione di un indice")))
           : st;
    // buildIndexes may already have changed indexedFields and compositesVersion in memory. Once
    // its rows are rolled back, names and composites are loaded again so that memory does not
    // claim an index the file lacks.
    conn.exec("ROLLBACK");
    loadNames();
    loadComposites();
    return failed;
}

// Needs an open transaction. All the given fields are built in a single pass over the collection:
// their ids are registered first, the entries gathered and sorted, then written.
core::Status EmbeddedDatabase::Impl::buildIndexes(qint64 coll, const QList<QStringList> &paths) {
    if (paths.isEmpty())
        return {};
    core::Status status;
    QList<std::pair<FieldPath, qint64>> build;
    for (const QStringList &path : paths) {
        const qint64 fid = fieldId(path, true, &status);
        if (!status)
            return status;
        // OR IGNORE makes a pair that is already registered a success.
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
            qWarning("Database: documento illeggibile %s, escluso dall'indice: %s", qPrintable(id),
                     qPrintable(why));
            continue;
        }
        std::vector<QByteArray> keys;
        for (const auto &[path, fid] : build) {
            // A document without the field gets no entry for it, so this index alone cannot find
            // it.
            if (const Value *v = eval::lookup(*data, path))
                fieldKeys(coll, fid, id, *v, keys);
        }
        for (QByteArray &k : keys)
            entries.emplace_back(std::move(k), docs.int64(0));
    }
    if (rc != SQLITE_DONE)
        return sqliteError(conn.db(), rc, QStringLiteral("Costruzione di un indice"));
    // Sorted, the keys reach the table in its own byte order, which spares SQLite from jumping
    // between pages. The price is holding every entry of the collection in memory until the scan
    // ends.
    std::sort(entries.begin(), entries.end());
    for (const auto &[k, rid] : entries) {
        status = insertKey(k, rid);
        if (!status)
            return status;
    }
    // Single-field indexes share the version of the composites. File and memory move together, say
    // from 7 to 8, so this process does not reload for its own build while one still at 7 does.
    conn.exec("UPDATE meta SET v = v + 1 WHERE k='composites'");
    for (const auto &[path, fid] : build)
        indexedFields[coll].insert(path.segments(), fid);
    compositesVersion += 1;
    return {};
}

// Costs one small read when nothing changed. On a different version both the composites and the
// names are loaded, since either kind of index may have moved it.
void EmbeddedDatabase::Impl::refreshCompositesIfChanged() {
    Statement v = conn.prepare("SELECT v FROM meta WHERE k='composites'");
    if (v.step() == SQLITE_ROW && v.int64(0) != compositesVersion) {
        loadComposites();
        loadNames();
    }
}

// Gives every index entry the document should have with this data, from the indexes known in
// memory; these must be up to date, or entries are missed.
std::vector<QByteArray> EmbeddedDatabase::Impl::documentKeys(qint64 coll,
                                                             const QString &collectionPath,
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
    // An array such as [1, 1] yields the same contains key twice; the result holds each key once,
    // in byte order.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Writing a key that is already there replaces its row instead of failing, which buildIndexes
// relies on when an array repeats an element.
core::Status EmbeddedDatabase::Impl::insertKey(const QByteArray &k, qint64 rid) {
    Statement s = conn.prepare("INSERT OR REPLACE INTO ix(k, rid) VALUES(?, ?)");
    s.bind(1, k);
    s.bind(2, rid);
    const int rc = s.step();
    if (rc != SQLITE_DONE)
        return sqliteError(conn.db(), rc, QStringLiteral("Scrittura dell'indice"));
    return {};
}

// Deleting a key that is not there also ends in SQLITE_DONE and counts as success.
core::Status EmbeddedDatabase::Impl::deleteKey(const QByteArray &k) {
    Statement s = conn.prepare("DELETE FROM ix WHERE k = ?");
    s.bind(1, k);
    const int rc = s.step();
    if (rc != SQLITE_DONE)
        return sqliteError(conn.db(), rc, QStringLiteral("Scrittura dell'indice"));
    return {};
}

} // namespace orv::db
