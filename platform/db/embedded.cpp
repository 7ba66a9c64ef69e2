// The embedded backend's public face: the Database calls, each handed to the parts
// under embedded/ (catalog, indexes, commit, planner, listeners).

#include "platform/db/embedded.h"

#include "platform/core/clock.h"
#include "platform/db/codec.h"
#include "platform/db/embedded/impl.h"

namespace orv::db {

using namespace embedded;

// ===========================================================================

namespace {

QuerySnapshot snapshotOfRows(const std::vector<Row> &rows, const QString &collectionPath,
                             QList<DecodeError> errors) {
    QuerySnapshot snapshot;
    snapshot.docs.reserve(qsizetype(rows.size()));
    for (const Row &r : rows)
        snapshot.docs.append(
            DocumentSnapshot(DocumentReference(collectionPath + QLatin1Char('/') + r.id), *r.data));
    for (qsizetype i = 0; i < snapshot.docs.size(); ++i)
        snapshot.changes.append(
            DocumentChange{DocumentChange::Type::Added, snapshot.docs[i], -1, int(i)});
    snapshot.decodeErrors = std::move(errors);
    return snapshot;
}

class EmbeddedDatabaseImpl final : public EmbeddedDatabase {
public:
    EmbeddedDatabaseImpl() = default;

    core::Status open(const QString &path, const EmbeddedOptions &options) {
        const core::Status status = m_impl->open(path, options);
        if (!status)
            return status;
        const bool buildIndexes = m_impl->missingDeclaredIndexes();
        // A second connection sees the same data only in a file on disk.
        const bool onDisk = !path.isEmpty() && !path.startsWith(QLatin1Char(':')) &&
                            !path.startsWith(QLatin1String("file:"));
        if (auto reader = std::make_unique<DirectReader>(); onDisk && reader->open(path))
            m_impl->directReader = std::move(reader);
        if (auto started = m_impl->startWorker(); !started)
            return started;
        // The check reads the whole file: it runs on the worker before any
        // call, off the UI thread, and every call after it sees its verdict.
        m_impl->submit([](Impl &d) { d.checkFile(); }, [] {}, {}, false);
        if (buildIndexes)
            m_impl->submit([](Impl &d) { d.buildDeclaredIndexes(); }, [] {}, {}, false);
        return status;
    }

    // Nothing of the database is touched after a co_await: it may be closed
    // by then, and the answer is in the awaiter.
    QCoro::Task<core::Result<DocumentSnapshot>> get(DocumentReference reference, Source) override {
        if (!reference.isValid())
            co_return invalid(reference.error());
        if (auto direct = m_impl->readDirectly(reference))
            co_return std::move(*direct);
        using Answer = core::Result<DocumentSnapshot>;
        CallAwaiter<Answer> awaiter{m_impl->call<Answer>([reference](Impl &d) -> Answer {
            core::Status status;
            const qint64 coll = d.collectionId(reference.parent().path(), false);
            const auto stored = d.loadStored(coll, reference.id(), &status);
            if (!status)
                return status.error();
            if (!stored)
                return DocumentSnapshot(reference, std::nullopt);
            QString why;
            auto data = codec::decodeDocument(stored->encoded, &why);
            if (!data) {
                qWarning("Database: documento illeggibile %s: %s", qPrintable(reference.path()),
                         qPrintable(why));
                return makeError(
                    code::Internal,
                    QStringLiteral("Documento illeggibile %1: %2").arg(reference.path(), why));
            }
            return DocumentSnapshot(reference, std::move(*data));
        })};
        Answer answer = co_await awaiter;
        co_return answer;
    }

    QCoro::Task<core::Result<QuerySnapshot>> get(Query query, Source) override {
        auto normalized = eval::normalize(query);
        if (!normalized)
            co_return normalized.error();
        using Answer = core::Result<QuerySnapshot>;
        {
            QList<DecodeError> errors;
            if (auto rows = m_impl->queryDirectly(normalized.value(), errors))
                co_return Answer(
                    snapshotOfRows(*rows, query.collection().path(), std::move(errors)));
        }
        CallAwaiter<Answer> awaiter{
            m_impl->call<Answer>([q = normalized.value(),
                                  collectionPath = query.collection().path()](Impl &d) -> Answer {
                QList<DecodeError> errors;
                auto rows = d.run(q, errors);
                if (!rows)
                    return rows.error();
                return snapshotOfRows(rows.value(), collectionPath, errors);
            })};
        Answer answer = co_await awaiter;
        co_return answer;
    }

    QCoro::Task<core::Result<qint64>> count(Query query) override {
        auto normalized = eval::normalize(query);
        if (!normalized)
            co_return normalized.error();
        using Answer = core::Result<qint64>;
        CallAwaiter<Answer> awaiter{m_impl->call<Answer>(
            [q = normalized.value()](Impl &d) -> Answer { return d.count(q); })};
        Answer answer = co_await awaiter;
        co_return answer;
    }

    QCoro::Task<core::Status> commit(WriteBatch batch) override {
        Impl &d = *m_impl;
        struct Shown {
            // Written by the worker until the stage, read by the UI thread after.
            std::vector<ChangedDoc> changes;
            bool toListeners = false; // the listeners got them at the stage
        };
        auto shown = std::make_shared<Shown>();
        auto slot = std::make_shared<CallSlot<core::Status>>();
        // A batch whose stage is not due well within the wait (an import's
        // 500 writes take tens of milliseconds) is not waited for: stage and
        // answer come from the event loop, the UI thread is free meanwhile.
        const bool stageDue = d.stagePace.dueWithin(batch.writes().size(), d.waitBudget);
        // Faults and the time are read here, on the UI thread, when the
        // commit is asked for. The writer's own listeners see the batch once
        // it is written; its answer waits for the durable commit.
        d.submitStaged(
            [slot, shown, batch = std::move(batch), faults = d.faults,
             now = Timestamp::fromDateTime(core::clock().now()), worker = d.worker.get()](Impl &w) {
                w.jobFaults = faults;
                w.commitTime = now;
                const auto started = std::chrono::steady_clock::now();
                try {
                    // The worker outlives its jobs (a closing database runs
                    // them first); its owner's pointer may be cleared by then.
                    slot->value.emplace(w.commit(batch, shown->changes, [&] {
                        w.stagePace.note(batch.writes().size(),
                                         std::chrono::steady_clock::now() - started);
                        worker->markStaged();
                    }));
                } catch (...) {
                    slot->value.emplace(failureOf(std::current_exception()));
                }
            },
            [&d, shown] {
                // A caller that waits for every answer sees the listeners
                // follow the answer, as before the stage existed.
                if (d.waitForEveryAnswer)
                    return false;
                shown->toListeners = true;
                return d.onLocalChanges(shown->changes);
            },
            [&d, slot, shown] {
                // Listeners see the outcome before the writer goes on.
                const bool ok = slot->value && slot->value->ok();
                if (ok && !shown->toListeners)
                    d.onLocalChanges(shown->changes);
                else if (!ok && shown->toListeners)
                    d.takeBackLocalChanges(shown->changes);
                slot->finish();
            },
            [slot] { slot->finish(); }, stageDue);
        CallAwaiter<core::Status> awaiter{slot};
        core::Status status = co_await awaiter;
        co_return status;
    }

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
        }
        auto registration = m_impl->addListener(l);
        if (!l->pendingError)
            m_impl->refreshDocument(*l);
        return registration;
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
            l->rows.setQuery(l->query, l->collectionPath);
        }
        auto registration = m_impl->addListener(l);
        if (!l->pendingError)
            m_impl->rerun(*l);
        return registration;
    }
};

} // namespace

EmbeddedDatabase::EmbeddedDatabase()
    : m_impl(std::make_unique<Impl>()) {}

EmbeddedDatabase::~EmbeddedDatabase() {
    m_impl->pollTimer.stop();
    if (m_impl->worker)
        m_impl->stopWorker();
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

QCoro::Task<core::Status> EmbeddedDatabase::fileCheck() {
    // The check was the worker's first job: any job after it sees its verdict.
    CallAwaiter<core::Status> awaiter{m_impl->call<core::Status>(
        [](Impl &d) { return d.damage ? core::Status(*d.damage) : core::Status(); })};
    core::Status verdict = co_await awaiter;
    co_return verdict;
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
