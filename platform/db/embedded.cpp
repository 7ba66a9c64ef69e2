// The embedded backend's public face: the Database calls, each handed to the parts
// under embedded/ (catalog, indexes, commit, planner, listeners).

#include "platform/db/embedded.h"

#include "platform/db/codec.h"
#include "platform/db/embedded/impl.h"

namespace orv::db {

using namespace embedded;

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
            l->rows.setQuery(l->query, l->collectionPath);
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
