// Live listeners: their first answer, local writes applied to the results they
// hold, polling for writes of other processes, reading again after another
// process's lock, and delivery of snapshots and errors on the event loop.

#include "platform/db/codec.h"
#include "platform/db/embedded/impl.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

namespace orv::db {

using namespace embedded;

namespace {

template <typename F> void guarded(const char *what, F &&f) {
    try {
        f();
    } catch (const std::bad_alloc &) {
        // Said without allocating: a warning's text would need memory too.
        std::fprintf(stderr, "Database: memoria insufficiente in %s\n", what);
    } catch (const std::exception &e) {
        qWarning("Database: eccezione in %s: %s", what, e.what());
    } catch (...) {
        qWarning("Database: eccezione in %s", what);
    }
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
        pollTimer.start();
    } else if (!want && pollTimer.isActive()) {
        pollTimer.stop();
    }
}

Listener *EmbeddedDatabase::Impl::runDone(quint64 id) {
    auto found = listeners.find(id);
    if (found == listeners.end())
        return nullptr; // stopped meanwhile
    found->second->running = false;
    return found->second.get();
}

void EmbeddedDatabase::Impl::refreshDocument(Listener &l) {
    struct Answer {
        core::Status status;
        bool busy = false;
        std::optional<Stored> stored;
        std::optional<Map> data;
        QString why;
    };
    auto answer = std::make_shared<Answer>();
    l.running = true;
    submit(
        [answer, path = l.collectionPath, id = l.reference.id()](Impl &d) {
            // Another process's lock: read again later on the clock, the
            // thread free meanwhile for the other calls.
            const NoBusyWait quick(d.conn);
            const qint64 coll = d.collectionId(path, false);
            answer->stored = d.loadStored(coll, id, &answer->status);
            answer->busy = !answer->status && lastErrorWasBusy();
            if (answer->stored)
                answer->data = codec::decodeDocument(answer->stored->encoded, &answer->why);
        },
        [this, answer, id = l.id] {
            Listener *found = runDone(id);
            if (!found)
                return;
            Listener &l = *found;
            l.docDecodeFailed = false;
            if (!answer->status) {
                failOrRetry(l, answer->status.error(), answer->busy);
            } else {
                if (!answer->stored) {
                    l.doc.reset();
                } else if (!answer->data) {
                    l.docDecodeFailed = true;
                    l.docDecodeError = answer->why;
                    l.doc.reset();
                } else {
                    l.doc = Row{l.reference.id(), answer->stored->encoded,
                                std::make_shared<const Map>(std::move(*answer->data))};
                }
                l.dirty = true;
            }
            scheduleDelivery();
        });
}

void EmbeddedDatabase::Impl::rerun(Listener &l) {
    struct Answer {
        QList<DecodeError> errors;
        std::optional<core::Error> error;
        bool busy = false;
        QueryRows rows; // the listener's rows, brought up to date on the worker
    };
    l.needsRerun = false;
    if (l.running)
        return; // the read under way starts after every change seen so far
    l.running = true;
    auto answer = std::make_shared<Answer>();
    // Nothing changes the listener's rows while it runs: a copy goes to the
    // worker, which also builds the change list, and comes back.
    answer->rows = l.rows;
    submit(
        [answer, query = l.query](Impl &d) {
            const NoBusyWait quick(d.conn);
            auto rows = d.run(query, answer->errors);
            if (!rows) {
                answer->error = rows.error();
                answer->busy = lastErrorWasBusy();
                return;
            }
            answer->rows.reset(std::move(rows.value()));
        },
        [this, answer, id = l.id] {
            Listener *found = runDone(id);
            if (!found)
                return;
            Listener &l = *found;
            l.needsRerun = false;
            if (answer->error) {
                failOrRetry(l, *answer->error, answer->busy);
            } else {
                l.dirty = true;
                l.rows = std::move(answer->rows);
                l.decodeErrors = answer->errors;
            }
            scheduleDelivery();
        },
        {},
        // Not waited for (unless every answer is): the snapshot is delivered
        // from the event loop in any case, and a large query would hold the UI
        // thread for the whole wait.
        waitForEveryAnswer);
}

void EmbeddedDatabase::Impl::failOrRetry(Listener &l, const core::Error &error, bool busy) {
    if (error.code == QLatin1String(code::Unavailable) && busy) {
        l.retry = true;
        retryLater();
        return;
    }
    l.pendingError = error;
    l.dirty = true;
}

// Another process holding the file for longer than the busy timeout: the
// listeners it held up read again, at most 100 ms later.
void EmbeddedDatabase::Impl::retryLater() {
    constexpr std::chrono::milliseconds kFirst{50};
    if (retryTimer)
        return;
    if (retryDelay < kFirst)
        retryDelay = kFirst;
    retryTimer = core::clock().schedule(retryDelay, [this, alive = std::weak_ptr<int>(token)] {
        if (!alive.expired())
            retryListeners();
    });
}

void EmbeddedDatabase::Impl::retryListeners() {
    // Other processes may write all the time: a listener held up by them
    // keeps trying often, never falling seconds behind.
    constexpr std::chrono::milliseconds kLongest{100};
    const auto running = std::move(retryTimer); // a new retry may be scheduled below
    retryDelay = std::min(retryDelay * 2, kLongest);
    std::vector<quint64> held;
    for (auto &[id, l] : listeners) {
        if (l->retry && !l->failed)
            held.push_back(id);
    }
    for (quint64 id : held) {
        auto found = listeners.find(id);
        if (found == listeners.end())
            continue;
        Listener &l = *found->second;
        l.retry = false;
        if (l.kind == Listener::Kind::Document)
            refreshDocument(l);
        else
            rerun(l);
    }
    // Read again without waiting longer next time once nothing is held up.
    submit([](Impl &) {},
           [this] {
               if (std::none_of(listeners.cbegin(), listeners.cend(),
                                [](const auto &entry) { return entry.second->retry; }))
                   retryDelay = {};
               scheduleDelivery();
           });
}

void EmbeddedDatabase::Impl::applyToQuery(Listener &l, const ChangedDoc &change) {
    const bool matches = change.now && eval::matches(l.query, *change.now->data, change.id);
    switch (l.rows.apply(change.id, matches ? &*change.now : nullptr)) {
    case QueryRows::Outcome::Unchanged:
        return;
    case QueryRows::Outcome::NeedsRerun:
        l.needsRerun = true;
        break;
    case QueryRows::Outcome::Changed:
        break;
    }
    l.dirty = true;
}

void EmbeddedDatabase::Impl::applyChanges(Listener &l, const std::vector<ChangedDoc> &changes) {
    for (const ChangedDoc &c : changes) {
        if (c.collectionPath != l.collectionPath)
            continue;
        if (l.kind == Listener::Kind::Document) {
            if (c.id != l.reference.id())
                continue;
            const bool same = l.doc && c.now && l.doc->encoded == c.now->encoded;
            if (same || (!l.doc && !c.now && !l.docDecodeFailed))
                continue;
            l.doc = c.now;
            l.docDecodeFailed = false;
            l.dirty = true;
        } else {
            applyToQuery(l, c);
        }
    }
    if (l.needsRerun)
        rerun(l);
}

bool EmbeddedDatabase::Impl::onLocalChanges(const std::vector<ChangedDoc> &changes) {
    if (listeners.empty() || changes.empty())
        return false;
    bool changed = false;
    for (auto &[id, l] : listeners) {
        if (l->failed || l->retry || l->running)
            continue;
        applyChanges(*l, changes);
        changed = changed || l->dirty || l->running;
        if (l->dirty && !faults.listenerUpdateErrorCode.isEmpty())
            l->pendingError = core::Error{faults.listenerUpdateErrorCode,
                                          QStringLiteral("Aggiornamento dell'ascolto fallito")};
    }
    scheduleDelivery();
    return changed;
}

void EmbeddedDatabase::Impl::takeBackLocalChanges(const std::vector<ChangedDoc> &changes) {
    std::vector<ChangedDoc> back;
    back.reserve(changes.size());
    QSet<QString> readAgain; // collections holding a document stored unreadable
    for (const ChangedDoc &c : changes) {
        back.push_back(ChangedDoc{c.collectionPath, c.id, c.before, c.now, false});
        if (c.beforeUnreadable)
            readAgain.insert(c.collectionPath);
    }
    onLocalChanges(back);
    std::vector<quint64> ids;
    for (const auto &[id, l] : listeners) {
        if (readAgain.contains(l->collectionPath))
            ids.push_back(id);
    }
    for (quint64 id : ids) {
        auto found = listeners.find(id);
        if (found == listeners.end())
            continue;
        Listener &l = *found->second;
        if (l.failed || l.retry || l.running)
            continue;
        if (l.kind == Listener::Kind::Document)
            refreshDocument(l);
        else
            rerun(l);
    }
}

// Writes of other processes: the documents in the change log since the last
// look are read again and applied as local writes are. Listeners run again in
// full only when the log no longer reaches back that far, or for a collection
// with more changes than re-reading its listeners costs. The log's sequence
// alone says what is new: this process's own commits move it too, so a commit
// of another process just before one of ours is still found.
PollResult EmbeddedDatabase::Impl::readChanges() {
    constexpr qsizetype kMaxReread = 2000;
    PollResult result;
    const ReadTransaction reading(conn);
    {
        Statement last = conn.prepare("SELECT COALESCE(MAX(seq), 0) FROM changed_docs");
        if (last.step() != SQLITE_ROW || last.int64(0) <= lastChangeSeq)
            return result;
    }
    refreshCompositesIfChanged();
    result.anything = true;
    bool &everything = result.everything;
    {
        Statement first = conn.prepare("SELECT COALESCE(MIN(seq), 0) FROM changed_docs");
        if (first.step() == SQLITE_ROW && first.int64(0) > lastChangeSeq + 1)
            everything = true;
    }
    QHash<QString, QSet<QString>> changedIds; // by collection path
    {
        Statement s = conn.prepare(
            "SELECT seq, p.path, c.id FROM changed_docs c JOIN collections p ON p.id = c.coll "
            "WHERE seq > ? ORDER BY seq");
        s.bind(1, lastChangeSeq);
        while (s.step() == SQLITE_ROW) {
            lastChangeSeq = std::max(lastChangeSeq, s.int64(0));
            changedIds[s.text(1)].insert(s.text(2));
        }
    }
    QSet<QString> &rerunAll = result.rerunAll;
    std::vector<ChangedDoc> &changes = result.changes;
    for (auto it = changedIds.cbegin(); it != changedIds.cend() && !everything; ++it) {
        if (it->size() > kMaxReread) {
            rerunAll.insert(it.key());
            continue;
        }
        const qint64 coll = collectionId(it.key(), false);
        for (const QString &docId : *it) {
            core::Status status;
            const auto stored = loadStored(coll, docId, &status);
            ChangedDoc change{it.key(), docId, std::nullopt};
            if (stored) {
                auto data = codec::decodeDocument(stored->encoded);
                if (!data) {
                    rerunAll.insert(it.key()); // reported when the listeners run again
                    break;
                }
                change.now =
                    Row{docId, stored->encoded, std::make_shared<const Map>(std::move(*data))};
            } else if (!status) {
                rerunAll.insert(it.key());
                break;
            }
            changes.push_back(std::move(change));
        }
    }
    return result;
}

void EmbeddedDatabase::Impl::poll() {
    if (pollRunning)
        return;
    pollRunning = true;
    auto answer = std::make_shared<PollResult>();
    submit([answer](Impl &d) { *answer = d.readChanges(); },
           [this, answer] {
               pollRunning = false;
               if (answer->anything)
                   applyPoll(*answer);
           },
           {}, false);
}

void EmbeddedDatabase::Impl::applyPoll(const PollResult &result) {
    std::vector<quint64> ids;
    for (const auto &[id, l] : listeners)
        ids.push_back(id);
    for (quint64 id : ids) {
        auto found = listeners.find(id);
        if (found == listeners.end())
            continue;
        Listener &l = *found->second;
        if (l.failed || l.retry || l.running)
            continue;
        if (result.everything || result.rerunAll.contains(l.collectionPath)) {
            if (l.kind == Listener::Kind::Document)
                refreshDocument(l);
            else
                rerun(l);
        } else {
            applyChanges(l, result.changes);
        }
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
        if (!l->dirty || l->retry || l->running)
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
            if (l->delivered && !l->rows.hasChanges() && l->decodeErrors.isEmpty())
                continue;
            l->delivered = true;
            QuerySnapshot snapshot;
            snapshot.docs = l->rows.docs();
            snapshot.changes = l->rows.takeChanges();
            snapshot.decodeErrors = l->decodeErrors;
            l->decodeErrors.clear();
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
