// Committing a batch: checks, one transaction, the documents' new versions,
// their index entries, and the change log other processes read.

#include "platform/db/codec.h"
#include "platform/db/embedded/impl.h"
#include "platform/db/embedded/writes.h"

#include <algorithm>
#include <thread>

namespace orv::db {

using namespace embedded;

namespace {

// The limit itself is allowed: 500 writes pass, 501 are refused.
constexpr int kMaxBatchWrites = 500;
constexpr qint64 kChangeLogKeep = 50'000;

} // namespace

// An empty result alone does not mean the document is missing: status tells a failed read or a
// damaged file apart from a missing row, so callers look at it first.
std::optional<Stored> EmbeddedDatabase::Impl::loadStored(qint64 coll, const QString &id,
                                                         core::Status *status) {
    if (damage) {
        if (status)
            *status = *damage;
        return std::nullopt;
    }
    // collectionId gives -1 for a collection nobody has written to, and that has no documents.
    if (coll < 0)
        return std::nullopt;
    // UNIQUE(coll, id) allows at most one row and gives the lookup its index.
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

core::Status EmbeddedDatabase::Impl::applyFaultsToConnection() {
    if (jobFaults.maxPageCount != appliedMaxPageCount) {
        const QByteArray sql =
            QByteArray("PRAGMA max_page_count=") +
            QByteArray::number(jobFaults.maxPageCount > 0 ? jobFaults.maxPageCount : 4294967294LL);
        conn.exec(sql.constData());
        appliedMaxPageCount = jobFaults.maxPageCount;
    }
    return {};
}

// Runs on the worker, in one transaction. staged is called at most once, when all is written but
// not yet committed. If the commit then fails, changes is kept, because the caller needs it to
// take back what the listeners were shown; a failure before that point leaves it empty.
core::Status EmbeddedDatabase::Impl::commit(const WriteBatch &batch,
                                            std::vector<ChangedDoc> &changes,
                                            const std::function<void()> &staged) {
    if (damage)
        return *damage;
    if (!batch.error().isEmpty())
        return invalid(batch.error());
    if (batch.writes().size() > kMaxBatchWrites)
        return invalid(
            QStringLiteral("Un batch ammette al massimo %1 scritture").arg(kMaxBatchWrites));
    // Every write is checked before the transaction begins, so an invalid batch takes no lock and
    // leaves nothing to undo.
    for (const auto &w : batch.writes()) {
        const QString why = checkWrite(w);
        if (!why.isEmpty())
            return invalid(why);
    }
    if (batch.writes().isEmpty())
        return {};
    applyFaultsToConnection();
    // writeAll reads documents before it writes them. Taking the write lock up front means no
    // other process can change them in between; a plain BEGIN could fail when it had to turn from
    // reading to writing.
    int rc = conn.exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
    logFollowsSeen = false;
    core::Status status = writeAll(batch, changes);
    bool shown = false;
    if (status) {
        // Written, not yet durable: the changes may be shown from here on and
        // are not touched again here, since the UI thread may be reading them.
        if (staged) {
            staged();
            shown = true;
        }
        // The transaction is still open during this wait, so other writers on the file wait too,
        // as they would behind a slow disk.
        if (jobFaults.commitDelay.count() > 0)
            std::this_thread::sleep_for(jobFaults.commitDelay);
        // COMMIT is skipped altogether, and the rollback below undoes the batch as it would after
        // a real failure.
        if (!jobFaults.commitErrorCode.isEmpty()) {
            status = core::Error{jobFaults.commitErrorCode,
                                 QStringLiteral("Scrittura non resa durevole: commit rifiutato")};
        } else {
            rc = conn.exec("COMMIT");
            if (rc != SQLITE_OK)
                status = sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        }
    }
    if (!status) {
        conn.exec("ROLLBACK");
        // The in-memory names may hold ids of rolled-back rows.
        loadNames();
        loadComposites();
        // Once shown, the list may be in use on the UI thread, so it is left whole.
        if (!shown)
            changes.clear();
        return status;
    }
    // Another process's commit that landed just before this one is still
    // unread in the log: the seen position moves only over this commit alone.
    if (logFollowsSeen)
        lastChangeSeq = std::max(lastChangeSeq, loggedUpTo);
    return {};
}

// Works in two passes: the writes are first folded in memory into one Pending per document, then
// store writes each document once. It needs an open transaction and may return with part of the
// batch written, so the caller must roll back on any error.
core::Status EmbeddedDatabase::Impl::writeAll(const WriteBatch &batch,
                                              std::vector<ChangedDoc> &changes) {
    // Done under the write lock, so the definitions cannot change in the file until this
    // transaction ends.
    refreshCompositesIfChanged();
    // One time serves the whole batch, so all its writes resolve against the same moment.
    const Timestamp now = commitTime;
    std::vector<Pending> pending;
    QHash<QString, size_t> byPath;
    core::Status status;
    int n = 0;
    for (const auto &w : batch.writes()) {
        ++n;
        // n starts at 1, so the value 0 never matches.
        if (jobFaults.failBatchWrite == n) {
            const QString codeName = jobFaults.writeErrorCode.isEmpty()
                                         ? QStringLiteral("unavailable")
                                         : jobFaults.writeErrorCode;
            return core::Error{codeName, QStringLiteral("Scrittura %1 del batch rifiutata").arg(n)};
        }
        const QString path = w.reference.path();
        auto found = byPath.constFind(path);
        // A set, an update and a delete of the same path share one Pending and reach the file as a
        // single delete. An index is kept rather than a pointer, because push_back may move the
        // elements.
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
                    // The row exists but its content cannot be decoded: before stays empty, and
                    // this flag tells the case from a missing document.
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
        // An unreadable document not yet rewritten in this batch counts as existing, so an update
        // on it fails with Internal rather than NotFound.
        const bool exists =
            p.after.has_value() || (p.beforeCorrupt && p.after == p.before && p.rid >= 0);
        switch (w.type) {
        case WriteBatch::Write::Type::Set: {
            if (w.merge) {
                // Starts from the document as the earlier writes of the batch left it, or from an
                // empty map if there is none, and applies each path on its own; the plain set
                // below replaces the whole map.
                Map data = p.after.value_or(Map());
                QList<std::pair<QStringList, Value>> leaves;
                QStringList prefix;
                mergeLeaves(w.data, prefix, leaves);
                for (const auto &[leaf, value] : leaves)
                    applyAt(data, leaf, 0, value, now);
                p.after = data;
            } else {
                p.after =
                    hasTransform(w.data) ? resolve(Value(w.data), nullptr, now).toMap() : w.data;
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
            // Deleting a missing document is no error, since store then finds nothing to do. The
            // row id is kept, so a set later in the batch reuses the row; with the flag cleared, a
            // later update gets NotFound.
            p.after.reset();
            p.beforeCorrupt = false;
            break;
        }
    }

    QSet<qint64> touched;
    // An earlier batch that failed halfway returned without emptying these lists.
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
    // Deletes run before inserts, so a key that stood in both lists would end up present.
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
    // The change log: this commit's documents, for the listeners of other
    // processes. When nobody else wrote since this process last looked, its
    // own entries need no second look.
    {
        // Has to come before this commit's own entries go in, or MAX would count them. The write
        // lock keeps other processes from adding any meanwhile.
        Statement last = conn.prepare("SELECT COALESCE(MAX(seq), 0) FROM changed_docs");
        logFollowsSeen = last.step() == SQLITE_ROW && last.int64(0) == lastChangeSeq;
    }
    for (const ChangedDoc &c : changes) {
        Statement s = conn.prepare("INSERT INTO changed_docs(coll, id) VALUES(?, ?)");
        s.bind(1, collectionIds.value(c.collectionPath));
        s.bindText(2, c.id);
        const int rc = s.step();
        if (rc != SQLITE_DONE)
            return sqliteError(conn.db(), rc, QStringLiteral("Scrittura"));
        loggedUpTo = sqlite3_last_insert_rowid(conn.db());
    }
    // Only commits that changed something count towards the hundred. With 120000 as the newest
    // seq, entries below 70000 go. The result of the step is not looked at, so a failed cleanup
    // does not fail the batch.
    if (!touched.isEmpty() && ++commitsSincePrune >= 100) {
        commitsSincePrune = 0;
        Statement s = conn.prepare(
            "DELETE FROM changed_docs WHERE seq < (SELECT MAX(seq) FROM changed_docs) - ?");
        s.bind(1, kChangeLogKeep);
        s.step();
    }
    return {};
}

// Writes the document's row at once but only queues its index keys, which writeAll applies for the
// whole batch. A document that ends as it began adds nothing to changes, so it reaches neither the
// listeners nor the log.
core::Status EmbeddedDatabase::Impl::store(Pending &p, std::vector<ChangedDoc> &changes,
                                           QSet<qint64> &touched) {
    core::Status status;
    const bool existedBefore = p.rid >= 0;
    std::optional<QByteArray> encodedAfter;
    if (p.after) {
        // Done first, so that the size check, the stored bytes, the index keys and the listeners
        // all work from the same values.
        p.after = withStoredPrecision(*p.after);
        if (const QString why =
                checkDocumentSize(p.collectionPath + QLatin1Char('/') + p.id, *p.after);
            !why.isEmpty())
            return invalid(why);
        encodedAfter = codec::encodeDocument(*p.after);
    }
    // Either a delete of a missing document, or one created and deleted within the batch.
    if (!existedBefore && !encodedAfter)
        return {};
    if (existedBefore && encodedAfter && *encodedAfter == p.beforeEncoded)
        return {};

    // Both key lists are worked out before the row is touched, and one look at status covers both
    // calls.
    std::vector<QByteArray> oldKeys, newKeys;
    if (existedBefore && p.before)
        oldKeys = documentKeys(p.coll, p.collectionPath, p.id, *p.before, status);
    if (encodedAfter)
        newKeys = documentKeys(p.coll, p.collectionPath, p.id, *p.after, status);
    if (!status)
        return status;

    // Without readable content the old keys cannot be worked out, and ix has no index on rid, so
    // this reads the whole table. It runs now, not queued, so it cannot remove the new entries,
    // which are inserted later.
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
        // The row keeps its rid, so index entries the change does not affect still point to it.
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
    // With old keys A, B, D and new keys B, C, D, A is queued for deletion and C for insertion,
    // while B and D are passed over. The walk relies on both lists having the same order.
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
    // An empty now means the document was deleted. An empty before means it was new or could not
    // be read, and beforeUnreadable tells which.
    ChangedDoc change{p.collectionPath, p.id, std::nullopt};
    if (encodedAfter)
        change.now = Row{p.id, *encodedAfter, std::make_shared<const Map>(*p.after)};
    // What the listeners get back should the commit fail after they saw it.
    if (p.before)
        change.before =
            Row{p.id, p.beforeEncoded, std::make_shared<const Map>(std::move(*p.before))};
    change.beforeUnreadable = existedBefore && !change.before;
    changes.push_back(std::move(change));
    return {};
}

} // namespace orv::db
