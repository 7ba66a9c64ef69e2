// Live listeners: their first answer, local writes applied to the results they
// hold, polling for writes of other processes, and delivery of snapshots and
// errors on the event loop.

#include "platform/db/codec.h"
#include "platform/db/embedded/impl.h"

#include <algorithm>
#include <exception>

namespace orv::db {

using namespace embedded;

namespace {

template <typename F> void guarded(const char *what, F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        qWarning("Database: eccezione in %s: %s", what, e.what());
    } catch (...) {
        qWarning("Database: eccezione in %s", what);
    }
}

QList<DocumentChange> diff(const std::vector<Row> &before, const std::vector<Row> &after,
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
            out.append(
                DocumentChange{DocumentChange::Type::Modified, snapshotOf(after[i]), *o, int(i)});
        }
    }
    return out;
}

} // namespace

void EmbeddedDatabase::Impl::scheduleDelivery() {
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

void EmbeddedDatabase::Impl::updatePolling() {
    const bool want = !listeners.empty() && options.changePollInterval.count() > 0;
    if (want && !pollTimer.isActive()) {
        dataVersion = readDataVersion();
        pollTimer.start();
    } else if (!want && pollTimer.isActive()) {
        pollTimer.stop();
    }
}

void EmbeddedDatabase::Impl::refreshDocument(Listener &l) {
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

void EmbeddedDatabase::Impl::rerun(Listener &l) {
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

void EmbeddedDatabase::Impl::applyToQuery(Listener &l, const ChangedDoc &change) {
    const auto it =
        std::find_if(l.rows.begin(), l.rows.end(), [&](const Row &r) { return r.id == change.id; });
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
    auto pos = std::upper_bound(l.rows.begin(), l.rows.end(), row, [&](const Row &a, const Row &b) {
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

void EmbeddedDatabase::Impl::onLocalChanges(const std::vector<ChangedDoc> &changes) {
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

void EmbeddedDatabase::Impl::poll() {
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

void EmbeddedDatabase::Impl::deliver() {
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
                qWarning("Database: ascolto fallito senza gestore: %s: %s", qPrintable(error.code),
                         qPrintable(error.message));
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
            const DocumentSnapshot snapshot(l->reference, l->doc ? std::optional<Map>(*l->doc->data)
                                                                 : std::nullopt);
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

ListenerRegistration EmbeddedDatabase::Impl::addListener(std::shared_ptr<Listener> l) {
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

} // namespace orv::db
