/*
 * Carries out the Database operations as gRPC calls to the cloud document database and turns the
 * replies into snapshots, counts and statuses. Each one-shot read or write is a coroutine that
 * holds its own copy of the shared connection and path, sends an encoded request and maps the
 * status that comes back. Query reads go through readPage, one page per call, each page continuing
 * from the cursor the page before left. Replies are decoded by convert functions handed over with
 * the call, so the coroutines see only decoded values. Listeners take another path: they become
 * targets of one WatchStream, created on first use and owned by the database object.
 */
#include "platform/db/cloud/cloud_database.h"

#include "platform/db/cloud/cloud_listeners.h"
#include "platform/db/cloud/proto_query.h"
#include "platform/db/cloud/proto_values.h"
#include "platform/db/cloud/proto_writes.h"
#include "platform/db/cloud/rpc.h"
#include "platform/db/query_eval.h"
#include "platform/db/write_checks.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace orv::db {

namespace {

using namespace cloud;

core::Error invalid(const QString &message) {
    return core::Error{QString::fromLatin1(code::InvalidArgument), message};
}

// What every call needs, kept by the calls themselves: a call may outlive the
// database that started it.
struct Shared {
    std::shared_ptr<Connection> connection;
    DatabasePath path;
};

// One document of a reply, decoded on gRPC's thread.
struct Decoded {
    QString name; // as the database gave it
    DocumentReference reference;
    std::optional<Map> data; // nothing: unreadable, with the reason in error
    QString error;
};

// A name that does not belong to this database leaves the reference default-constructed and data
// empty, with the reason in error. Otherwise fieldsFromProto gives the data, or nothing and its
// own reason. Callers need to test data alone.
Decoded decode(const api::Document &document, const DatabasePath &path) {
    Decoded out;
    out.name = fromUtf8(document.name());
    const auto documentPath = path.pathOf(document.name());
    if (!documentPath) {
        out.error = QStringLiteral("nome di documento estraneo al database");
        return out;
    }
    out.reference = DocumentReference(*documentPath);
    out.data = fieldsFromProto(document, path, &out.error);
    return out;
}

// Logs the reason and also returns it as an Internal error. The single-document read returns that
// error to its caller; readPage ignores it and wants only the console line.
core::Error unreadable(const QString &path, const QString &why) {
    qWarning().noquote() << "Database cloud: documento illeggibile" << path << ":" << why;
    return core::Error{QString::fromLatin1(code::Internal),
                       QStringLiteral("Documento illeggibile %1: %2").arg(path, why)};
}

// The checks the embedded backend makes, and the size of what is written: a
// set's data, an update's fields, already over the limit alone.
QString checkWrites(const WriteBatch &batch) {
    // The first write that fails a check decides the message. An empty string means that the whole
    // batch passed; commit turns any other text into an InvalidArgument error.
    for (const WriteBatch::Write &w : batch.writes()) {
        if (const QString why = checkWrite(w); !why.isEmpty())
            return why;
        // Data and update fields are measured together as one map, keyed by the full field path. A
        // transform has no value of its own at this point, so it counts as a null.
        Map written = w.data;
        for (const auto &[path, value] : w.updates)
            written.insert(path.toString(), value.isTransform() ? Value() : value);
        if (const QString why = checkDocumentSize(w.reference.path(), written); !why.isEmpty())
            return why;
    }
    return {};
}

// Documents read in one call of a one-shot query.
constexpr int kQueryPage = 1000;

// A page keeps what was read apart from what could be decoded. If 1000 documents arrive and 3 are
// unreadable, read is 1000, docs holds 997 and errors holds 3. Paging needs the first number, the
// caller's limit the second.
struct Page {
    QList<DocumentSnapshot> docs;
    QList<DecodeError> errors;
    qsizetype read = 0; // documents in the reply, readable or not
    // After the last document read, readable or not; nothing when none was.
    std::optional<PageCursor> last;
    bool lastHasCursor = true;
};

// How a query's pages follow each other: its order fields and the
// direction of the ties between names.
struct PageOrder {
    // These fields must match, in number and order, the order_by entries that encodeQuery writes,
    // because cursor values pair with them by position. Both lists come from eval::normalize.
    QList<FieldPath> fields;
    bool idDescending = false;
};

// The cursor is taken from the raw document next to the decoding, so a document that fails to
// decode can still mark where the next page starts.
struct ReadDocument {
    Decoded decoded;
    std::optional<PageCursor> cursor;
};

// One call of a query (with its limit), starting after `after` when given,
// and what it gave.
QCoro::Task<core::Result<Page>> readPage(std::shared_ptr<const Shared> shared, Query query,
                                         std::optional<PageCursor> after, PageOrder order) {
    auto encodedQuery = encodeQuery(query, shared->path);
    if (!encodedQuery)
        co_return encodedQuery.error();
    EncodedQuery encoded = encodedQuery.value();
    // From the second page on, the cursor replaces any start position the query itself had, which
    // therefore applies to the first page only.
    if (after)
        startAfter(encoded, *after, order.idDescending);
    api::RunQueryRequest request;
    request.set_parent(encoded.parent);
    *request.mutable_structured_query() = encoded.query;
    // The path and the fields are captured by copy: the function runs on gRPC's thread and must
    // not reach into this coroutine's frame.
    Convert<api::RunQueryResponse, std::optional<ReadDocument>> convert =
        [path = shared->path,
         fields = order.fields](api::RunQueryResponse &&response) -> std::optional<ReadDocument> {
        if (!response.has_document())
            return std::nullopt;
        return ReadDocument{decode(response.document(), path),
                            pageCursorAfter(response.document(), fields)};
    };
    auto call = streamCall<std::optional<ReadDocument>>(shared->connection, std::move(request),
                                                        &Stub::async_interface::RunQuery,
                                                        std::move(convert));
    const auto reply = co_await std::move(call);
    if (!reply->status.ok())
        co_return toError(reply->status);
    Page page;
    for (const std::optional<ReadDocument> &read : reply->items) {
        // The service may stream responses that carry no document, such as progress reports; they
        // must not count as read, or a short page could look full.
        if (!read)
            continue;
        const Decoded *document = &read->decoded;
        ++page.read;
        // Recorded before the readability check, so that an unreadable document at the end of a
        // page still moves the cursor past itself. The next page would otherwise read it again.
        page.last = read->cursor;
        page.lastHasCursor = read->cursor.has_value();
        if (!document->data) {
            unreadable(document->name, document->error);
            page.errors.append(DecodeError{document->reference, document->error});
            continue;
        }
        page.docs.append(DocumentSnapshot(document->reference, *document->data));
    }
    co_return page;
}

// Every call and argument is named before its co_await: g++ 12 destroys
// temporaries inside a co_await expression twice.
class CloudDatabase final : public Database {
public:
    explicit CloudDatabase(std::shared_ptr<const Shared> shared)
        : m_shared(std::move(shared)) {}

    // The Source argument is ignored: the document is requested from the server on each call. An
    // invalid reference is refused before a request is built.
    QCoro::Task<core::Result<DocumentSnapshot>> get(DocumentReference reference, Source) override {
        if (!reference.isValid())
            co_return invalid(reference.error());
        // Copied into the coroutine frame before the first co_await. The code after it must use
        // this copy and not m_shared, since the database object may be gone by the time the reply
        // arrives.
        const auto shared = m_shared;
        api::GetDocumentRequest request;
        request.set_name(shared->path.name(reference.path()));
        Convert<api::Document, Decoded> convert = [path = shared->path](api::Document &&document) {
            return decode(document, path);
        };
        auto call = unaryCall<Decoded>(shared->connection, std::move(request),
                                       &Stub::async_interface::GetDocument, std::move(convert));
        const auto reply = co_await std::move(call);
        // A missing document is a valid answer, not an error: the snapshot has no data. This test
        // has to come before the general status check, which would turn it into a failure.
        if (reply->status.error_code() == grpc::StatusCode::NOT_FOUND)
            co_return DocumentSnapshot(reference, std::nullopt);
        if (!reply->status.ok())
            co_return toError(reply->status);
        // Relies on a successful unary reply holding its one converted item, so front() is reached
        // only after the status check.
        const Decoded &document = reply->items.front();
        if (!document.data)
            co_return unreadable(reference.path(), document.error);
        co_return DocumentSnapshot(reference, *document.data);
    }

    // Read in pages, each one call under its own deadline: a large answer is
    // never one long call. The pages follow each other by a cursor after the
    // last document read, readable or not: one the client cannot read is
    // skipped with its console line wherever it falls.
    QCoro::Task<core::Result<QuerySnapshot>> get(Query query, Source) override {
        const auto shared = m_shared;
        const std::optional<int> wanted = query.limitValue();
        auto normalized = eval::normalize(query);
        if (!normalized)
            co_return normalized.error();
        PageOrder order;
        for (const Ordering &o : normalized->orderings)
            order.fields.append(o.field);
        order.idDescending = normalized->idDescending;
        QuerySnapshot snapshot;
        QSet<QString> unreadable;
        std::optional<PageCursor> after;
        qsizetype read = 0;
        for (;;) {
            // Unreadable documents do not use up the limit. With a limit of 2500 the first call
            // takes 1000; if 997 of them are readable, 1503 are left, so the second takes 1000
            // again, and if all of those are readable the third takes 503.
            const qsizetype left = wanted ? *wanted - read : kQueryPage;
            if (left <= 0)
                break;
            const int take = int(std::min<qsizetype>(left, kQueryPage));
            Query pageQuery = query.limit(take);
            auto call = readPage(shared, std::move(pageQuery), after, order);
            auto page = co_await std::move(call);
            if (!page)
                co_return page.error();
            for (const DecodeError &e : page->errors) {
                // Each path is reported once in the snapshot, even if a document changes between
                // two calls and turns up on both pages.
                if (!unreadable.contains(e.reference.path())) {
                    unreadable.insert(e.reference.path());
                    snapshot.decodeErrors.append(e);
                }
            }
            read += page->docs.size();
            snapshot.docs.append(std::move(page->docs));
            // Fewer documents than asked for means the server has no more. The test uses read and
            // not docs.size(), or a single skipped document would end the query early. A
            // collection of exactly 1000 documents costs a second call, which comes back empty.
            if (page->read < take)
                break;
            // The server orders by fields every document it sends holds.
            if (!page->lastHasCursor)
                co_return core::Error{QString::fromLatin1(code::Internal),
                                      QStringLiteral("Documento senza un campo ordinato nella "
                                                     "query %1")
                                          .arg(query.toString())};
            after = page->last;
        }
        // A one-shot result has no earlier state, so each document is reported as added, with -1
        // as its old index and its position in docs as the new one.
        for (qsizetype i = 0; i < snapshot.docs.size(); ++i)
            snapshot.changes.append(
                DocumentChange{DocumentChange::Type::Added, snapshot.docs[i], -1, int(i)});
        co_return snapshot;
    }

    // The server does the counting and no documents are transferred. The query's limit is encoded
    // as well, so it caps the count.
    QCoro::Task<core::Result<qint64>> count(Query query) override {
        const auto shared = m_shared;
        auto encoded = encodeQuery(query, shared->path);
        if (!encoded)
            co_return encoded.error();
        api::RunAggregationQueryRequest request;
        request.set_parent(encoded->parent);
        auto *aggregation = request.mutable_structured_aggregation_query();
        *aggregation->mutable_structured_query() = encoded->query;
        auto *countOf = aggregation->add_aggregations();
        countOf->set_alias("count");
        // Called for its effect alone: touching the empty count message selects it as the kind of
        // aggregation.
        countOf->mutable_count();
        Convert<api::RunAggregationQueryResponse, std::optional<qint64>> convert =
            [](api::RunAggregationQueryResponse &&response) -> std::optional<qint64> {
            const auto &fields = response.result().aggregate_fields();
            // The result is keyed by the alias set on the request, so the two strings must stay
            // equal.
            const auto it = fields.find("count");
            if (it == fields.end() || !it->second.has_integer_value())
                return std::nullopt;
            return qint64(it->second.integer_value());
        };
        auto call = streamCall<std::optional<qint64>>(shared->connection, std::move(request),
                                                      &Stub::async_interface::RunAggregationQuery,
                                                      std::move(convert));
        const auto reply = co_await std::move(call);
        if (!reply->status.ok())
            co_return toError(reply->status);
        // The reply is a stream in which a message may lack the count; the first one that has it
        // gives the answer. An OK status without any count is an Internal error rather than zero.
        for (const std::optional<qint64> &counted : reply->items) {
            if (counted)
                co_return *counted;
        }
        co_return core::Error{QString::fromLatin1(code::Internal),
                              QStringLiteral("Conteggio mancante nella risposta del database")};
    }

    QCoro::Task<core::Status> commit(WriteBatch batch) override {
        const auto shared = m_shared;
        // Refused here as the embedded backend refuses it, before anything is sent.
        if (const QString why = checkWrites(batch); !why.isEmpty())
            co_return invalid(why);
        api::CommitRequest request;
        request.set_database(shared->path.database());
        const core::Status encoded = encodeWrites(batch, shared->path, request.mutable_writes());
        if (!encoded)
            co_return encoded;
        // An empty batch succeeds without a call.
        if (request.writes().empty())
            co_return core::Status();
        Convert<api::CommitResponse, bool> convert = [](api::CommitResponse &&) { return true; };
        auto call = unaryCall<bool>(shared->connection, std::move(request),
                                    &Stub::async_interface::Commit, std::move(convert));
        const auto reply = co_await std::move(call);
        if (!reply->status.ok())
            co_return toError(reply->status);
        co_return core::Status();
    }

    ListenerRegistration listen(const DocumentReference &reference,
                                std::function<void(const DocumentSnapshot &)> onSnapshot,
                                std::function<void(const core::Error &)> onError) override {
        return listenToDocument(watch(), reference, std::move(onSnapshot), std::move(onError));
    }

    ListenerRegistration listen(const Query &query,
                                std::function<void(const QuerySnapshot &)> onSnapshot,
                                std::function<void(const core::Error &)> onError) override {
        return listenToQuery(watch(), query, std::move(onSnapshot), std::move(onError));
    }

private:
    // The one Listen stream, made with the first listener.
    WatchStream &watch() {
        // Created on demand, so a program that only reads and writes never opens a WatchStream.
        // Later listeners get the same object.
        if (!m_watch)
            m_watch = std::make_unique<WatchStream>(m_shared->connection, m_shared->path);
        return *m_watch;
    }

    std::shared_ptr<const Shared> m_shared;
    // Destroyed with the database. Registrations that outlive it hold a guarded pointer to the
    // stream, so cancelling them afterwards does nothing.
    std::unique_ptr<WatchStream> m_watch;
};

} // namespace

// Only checks the options and builds the objects; no read or write is sent here, so success does
// not show that the service can be reached.
core::Result<std::shared_ptr<Database>> openCloudDatabase(const CloudDatabaseOptions &options) {
    if (options.projectId.trimmed().isEmpty())
        return invalid(QStringLiteral("Database cloud: manca l'identificativo del progetto"));
    if (options.databaseId.trimmed().isEmpty())
        return invalid(QStringLiteral("Database cloud: manca l'identificativo del database"));
    DatabasePath path(options.projectId, options.databaseId);
    ConnectionOptions connection;
    // One flag picks both the address and plaintext, so an unencrypted connection goes with an
    // emulator address and with nothing else.
    const bool emulator = !options.emulatorAddress.trimmed().isEmpty();
    connection.address =
        emulator ? options.emulatorAddress.trimmed() : options.serviceAddress.trimmed();
    connection.plaintext = emulator;
    // Has to be read here, before path is moved into Shared below.
    connection.databaseName = path.database();
    connection.deadline = options.deadline;
    connection.token = options.idToken;
    auto shared = std::make_shared<Shared>(
        Shared{std::make_shared<Connection>(std::move(connection)), std::move(path)});
    return std::shared_ptr<Database>(std::make_shared<CloudDatabase>(std::move(shared)));
}

} // namespace orv::db
