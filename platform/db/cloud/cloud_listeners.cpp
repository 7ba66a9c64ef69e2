/*
 * Turns document and query listeners into targets of the shared WatchStream and turns the document
 * sets it reports into snapshots for the caller. Each listener encodes its target, installs an
 * onDocuments callback and gets back a registration that removes the target again. The callback
 * receives the full set of watched documents, compares it with the state kept from the last
 * delivery and stays silent if nothing changed. That state lives in a shared pointer captured by
 * the callback, so it lasts from one report to the next. Setup errors are delivered later through
 * the event loop, never from inside the listen call.
 */
#include "platform/db/cloud/cloud_listeners.h"

#include "platform/db/cloud/proto_query.h"
#include "platform/db/cloud/watch_changes.h"
#include "platform/db/query_eval.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace orv::db::cloud {

namespace {

using ErrorHandler = std::function<void(const core::Error &)>;

// Without a handler an error still leaves a trace on the console.
ErrorHandler orWarn(ErrorHandler onError) {
    if (onError)
        return onError;
    return [](const core::Error &error) {
        qWarning().noquote() << "Database cloud: ascolto fallito:" << error.code << error.message;
    };
}

// A listener that cannot start: its error arrives on the event loop, as a
// listener's errors do, unless it is cancelled first.
ListenerRegistration failLater(const core::Error &error, ErrorHandler onError) {
    // The flag is shared between the timer and the registration. Cancelling clears it, so an error
    // still waiting in the event loop is dropped when its turn comes.
    auto active = std::make_shared<bool>(true);
    QTimer::singleShot(0, [active, error, onError = std::move(onError)] {
        if (*active)
            onError(error);
    });
    return ListenerRegistration([active] { *active = false; });
}

// The registration captures the target's id and a QPointer to the stream, not the target itself.
// The QPointer turns null when the stream is destroyed, which makes a late cancel harmless.
ListenerRegistration registration(WatchStream &stream, WatchTarget target) {
    const int id = stream.add(std::move(target));
    return ListenerRegistration([stream = QPointer<WatchStream>(&stream), id] {
        if (stream)
            stream->remove(id);
    });
}

core::Error unreadable(const WatchedDocument &document) {
    qWarning().noquote() << "Database cloud: documento illeggibile" << document.reference.path()
                         << ":" << document.error;
    return core::Error{QString::fromLatin1(code::Internal),
                       QStringLiteral("Documento illeggibile %1: %2")
                           .arg(document.reference.path(), document.error)};
}

} // namespace

ListenerRegistration listenToDocument(WatchStream &stream, const DocumentReference &reference,
                                      std::function<void(const DocumentSnapshot &)> onSnapshot,
                                      ErrorHandler onError) {
    onError = orWarn(std::move(onError));
    if (!reference.isValid())
        return failLater(core::Error{QString::fromLatin1(code::InvalidArgument), reference.error()},
                         std::move(onError));
    WatchTarget target;
    target.target.mutable_documents()->add_documents(stream.path().name(reference.path()));
    target.onError = onError;
    // Empty until the first delivery, which is different from holding a snapshot without data. The
    // first report is therefore passed on even when the document does not exist.
    auto last = std::make_shared<std::optional<DocumentSnapshot>>();
    target.onDocuments = [reference, last, onSnapshot = std::move(onSnapshot),
                          onError](const WatchedDocuments &documents) {
        const auto found = documents.constFind(reference.path());
        // An unreadable document goes to onError and leaves the last snapshot as it was. If the
        // document later becomes readable with the same content as before, no new snapshot is
        // sent.
        if (found != documents.cend() && !found->data) {
            onError(unreadable(*found));
            return;
        }
        // Absence from the set means that the document does not exist, and gives a snapshot
        // without data.
        DocumentSnapshot now(reference, found == documents.cend() ? std::nullopt : found->data);
        if (*last && **last == now)
            return;
        *last = now;
        onSnapshot(now);
    };
    return registration(stream, std::move(target));
}

ListenerRegistration listenToQuery(WatchStream &stream, const Query &query,
                                   std::function<void(const QuerySnapshot &)> onSnapshot,
                                   ErrorHandler onError) {
    onError = orWarn(std::move(onError));
    auto encoded = encodeQuery(query, stream.path());
    if (!encoded)
        return failLater(encoded.error(), std::move(onError));
    // Needed besides the encoding: the callback sorts with the normalized orderings, so that local
    // order follows the same rules as the encoded query.
    auto normalized = eval::normalize(query);
    if (!normalized)
        return failLater(normalized.error(), std::move(onError));
    WatchTarget target;
    target.target.mutable_query()->set_parent(encoded->parent);
    *target.target.mutable_query()->mutable_structured_query() = encoded->query;
    target.onError = onError;
    struct State {
        eval::Normalized query;
        QList<DocumentSnapshot> last;
        bool delivered = false;
    };
    auto state = std::make_shared<State>(State{std::move(normalized.value()), {}, false});
    target.onDocuments = [state,
                          onSnapshot = std::move(onSnapshot)](const WatchedDocuments &documents) {
        QuerySnapshot snapshot;
        // Unreadable documents are listed in decodeErrors and logged, while the readable ones are
        // still delivered. They do not go to onError, so one bad document does not silence the
        // listener.
        for (const WatchedDocument &document : documents) {
            if (document.data)
                snapshot.docs.append(DocumentSnapshot(document.reference, document.data));
            else
                snapshot.decodeErrors.append(
                    DecodeError{document.reference, unreadable(document).message});
        }
        // The server sends documents unordered: they take the query's order here.
        std::sort(snapshot.docs.begin(), snapshot.docs.end(),
                  [&q = state->query](const DocumentSnapshot &a, const DocumentSnapshot &b) {
                      return eval::compare(q, a.data(), a.id(), b.data(), b.id()) < 0;
                  });
        // Cutting to the limit is right only after sorting. With a limit of 10 and 12 readable
        // documents in the set, the first 10 in query order stay.
        if (const auto limit = state->query.query.limitValue();
            limit && snapshot.docs.size() > *limit)
            snapshot.docs.resize(*limit);
        // Differences are taken against the list last delivered, after sorting and cutting, so a
        // document pushed out by the limit is compared as gone.
        snapshot.changes = changesBetween(state->last, snapshot.docs);
        // The delivered flag lets an empty first result through: it has no changes, yet the caller
        // must learn that the query matched nothing.
        if (state->delivered && snapshot.changes.isEmpty())
            return;
        state->delivered = true;
        // Stored before the callback is called, so that the state is already up to date if the
        // callback leads to another report.
        state->last = snapshot.docs;
        onSnapshot(snapshot);
    };
    return registration(stream, std::move(target));
}

} // namespace orv::db::cloud
