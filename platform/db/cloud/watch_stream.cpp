/*
 * Keeps one bidirectional Listen call open for a set of targets and turns the server's messages
 * into whole document sets for their callbacks. ListenReactor decodes each message on gRPC's
 * threads and posts it to the UI event loop, where handle() updates the targets and
 * consistentPoint() delivers. Requests go the other way through WatchCall, whose mutex guards the
 * reactor pointer and the write queue. Each call carries a generation number, so whatever an
 * abandoned call still posts is dropped. When the current call ends, closed() either fails the
 * targets or schedules open(), and start() then sends all the stored targets again.
 */
#include "platform/db/cloud/watch_stream.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace orv::db::cloud {

// One message of the stream, decoded on gRPC's thread.
struct WatchEvent {
    // DocumentGone stands for both the delete and the remove message, as either one just takes the
    // document out of the targets it names.
    enum class Kind { TargetChange, DocumentChange, DocumentGone, Filter, Other };
    Kind kind = Kind::Other;
    api::TargetChange::TargetChangeType change = api::TargetChange::NO_CHANGE;
    std::vector<int> targetIds;
    std::vector<int> removedIds;
    std::optional<core::Error> cause;
    std::string resumeToken;
    // Part of how handle() recognises a consistent point: NO_CHANGE, no target ids and a read
    // time.
    bool hasReadTime = false;
    WatchedDocument document;
    int filterCount = 0;
};

namespace {

std::vector<int> idsOf(const google::protobuf::RepeatedField<google::protobuf::int32> &ids) {
    return std::vector<int>(ids.begin(), ids.end());
}

// With null fields (a document that is gone) data stays empty, since the path is enough to drop
// it. A name outside this database gives an error and no path, and handle() skips a document
// change with an empty path.
WatchedDocument documentOf(const std::string &name, const api::Document *fields,
                           const DatabasePath &path) {
    WatchedDocument out;
    const auto documentPath = path.pathOf(name);
    if (!documentPath) {
        out.error = QStringLiteral("nome di documento estraneo al database");
        return out;
    }
    out.reference = DocumentReference(*documentPath);
    if (fields)
        out.data = fieldsFromProto(*fields, path, &out.error);
    return out;
}

// Copies all it needs out of the response, because the reactor clears and reuses that message for
// the next read.
WatchEvent decodeEvent(const api::ListenResponse &response, const DatabasePath &path) {
    WatchEvent event;
    switch (response.response_type_case()) {
    case api::ListenResponse::kTargetChange: {
        const auto &change = response.target_change();
        event.kind = WatchEvent::Kind::TargetChange;
        event.change = change.target_change_type();
        event.targetIds = idsOf(change.target_ids());
        // Code 0 is OK in gRPC, so a cause with that code is not taken for an error.
        if (change.has_cause() && change.cause().code() != 0)
            event.cause = toError(
                grpc::Status(grpc::StatusCode(change.cause().code()), change.cause().message()));
        event.resumeToken = change.resume_token();
        event.hasReadTime = change.has_read_time();
        break;
    }
    case api::ListenResponse::kDocumentChange: {
        const auto &change = response.document_change();
        event.kind = WatchEvent::Kind::DocumentChange;
        event.targetIds = idsOf(change.target_ids());
        event.removedIds = idsOf(change.removed_target_ids());
        event.document = documentOf(change.document().name(), &change.document(), path);
        break;
    }
    case api::ListenResponse::kDocumentDelete:
        event.kind = WatchEvent::Kind::DocumentGone;
        event.removedIds = idsOf(response.document_delete().removed_target_ids());
        event.document = documentOf(response.document_delete().document(), nullptr, path);
        break;
    case api::ListenResponse::kDocumentRemove:
        event.kind = WatchEvent::Kind::DocumentGone;
        event.removedIds = idsOf(response.document_remove().removed_target_ids());
        event.document = documentOf(response.document_remove().document(), nullptr, path);
        break;
    case api::ListenResponse::kFilter:
        event.kind = WatchEvent::Kind::Filter;
        event.targetIds = {response.filter().target_id()};
        event.filterCount = response.filter().count();
        break;
    default:
        break;
    }
    return event;
}

// Runs fn on the UI thread's event loop.
void post(std::function<void()> fn) {
    // Queued even if the caller is already on the UI thread, so fn never runs inside the caller.
    // Functions posted one after another run in that order, which keeps a call's events ahead of
    // its closing.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

class ListenReactor;

} // namespace

// The handle of one Listen call, shared by the stream (UI thread) and the call's
// reactor (gRPC's threads); the reactor is gone once the call is done.
class WatchCall {
public:
    // Guards reactor and finished, and also the reactor's write queue and its m_ended, m_writing
    // and m_released flags.
    std::mutex mutex;
    std::condition_variable done;
    // Set before the call starts and nulled by OnDone() under the mutex before the reactor is
    // deleted. Whoever finds it non-null may use it for as long as the lock is held.
    ListenReactor *reactor = nullptr;
    // The reactor has been deleted: nothing of the call runs on gRPC's threads any more.
    bool finished = false;

    void send(const api::ListenRequest &request);
    void cancel();
    // Waits, at most `limit`, until the call has finished.
    void waitFinished(std::chrono::milliseconds limit);
};

namespace {

// One reactor serves one call. It is created by start() and deletes itself in OnDone(), so other
// code must reach it through the handle once the call has begun.
class ListenReactor final
    : public grpc::ClientBidiReactor<api::ListenRequest, api::ListenResponse> {
public:
    grpc::ClientContext context;
    std::shared_ptr<WatchCall> handle;
    std::shared_ptr<Connection> connection;
    DatabasePath path;
    quint64 generation = 0;
    // Tested only in posted functions, on the UI thread. It is null once the stream is destroyed,
    // so events still queued then do nothing.
    QPointer<WatchStream> stream;
    // Both callbacks are lambdas made in WatchStream::start(), which may call the private handle()
    // and closed(); the reactor itself may not.
    std::function<void(WatchStream *, quint64, WatchEvent &)> onEvent;
    std::function<void(WatchStream *, quint64, const grpc::Status &)> onClosed;

    explicit ListenReactor(DatabasePath p)
        : path(std::move(p)) {}

    // The hold keeps the call (and OnDone) back until its reads have ended and
    // no write is in flight, so that a write never meets a finished call.
    void begin() {
        AddHold();
        StartRead(&m_in);
        StartCall();
    }

    // Called with handle->mutex held.
    void queue(const api::ListenRequest &request) {
        // After the reads have ended a request is dropped without loss, as the next start() sends
        // every target again.
        if (m_ended)
            return;
        // gRPC allows one write in flight, and m_out must stay untouched until it is done. Of
        // three requests queued at once, the first goes to StartWrite and the other two wait in
        // m_pending, each sent by the OnWriteDone() of the one before.
        if (m_writing) {
            m_pending.push_back(request);
            return;
        }
        m_writing = true;
        m_out = request;
        StartWrite(&m_out);
    }

    void OnWriteDone(bool ok) override {
        std::lock_guard lock(handle->mutex);
        // The chain of writes stops here. Clearing m_writing lets the hold go if the reads have
        // ended already; otherwise OnReadDone() releases it later.
        if (!ok || m_ended || m_pending.empty()) {
            m_writing = false;
            m_pending.clear();
            releaseIfIdle();
            return;
        }
        m_out = std::move(m_pending.front());
        m_pending.pop_front();
        StartWrite(&m_out);
    }

    void OnReadDone(bool ok) override {
        // A failed read means no more messages will come, whether the server closed the call or it
        // was cancelled.
        if (!ok) {
            std::lock_guard lock(handle->mutex);
            m_ended = true;
            releaseIfIdle();
            return;
        }
        auto event = std::make_shared<WatchEvent>(decodeEvent(m_in, path));
        m_in.Clear();
        post([target = stream, generation = generation, event, onEvent = onEvent] {
            if (target)
                onEvent(target, generation, *event);
        });
        // Started only after m_in was decoded and its event posted: the next read overwrites m_in,
        // and the events must be posted in the order they arrived.
        StartRead(&m_in);
    }

    void OnDone(const grpc::Status &status) override {
        // A copy, because handle is a member and goes away with the reactor, while the mutex and
        // the condition variable are still needed below.
        const std::shared_ptr<WatchCall> call = handle;
        {
            std::lock_guard lock(call->mutex);
            call->reactor = nullptr;
        }
        // The call's context goes first; the connection is let go on the UI
        // thread, never inside gRPC's callback.
        std::shared_ptr<Connection> keep = std::move(connection);
        auto report = [target = stream, generation = generation, status, onClosed = onClosed,
                       keep = std::move(keep)] {
            if (target)
                onClosed(target, generation, status);
        };
        // Destroys the context while keep, now inside report, still holds the connection. No
        // member may be touched after this.
        delete this;
        post(std::move(report));
        {
            std::lock_guard lock(call->mutex);
            // Set last, after the reactor is gone and the report is posted, so that waitFinished()
            // does not return early on a call still being taken down.
            call->finished = true;
        }
        call->done.notify_all();
    }

private:
    // Needs handle->mutex held. Whichever ends last, the reads or the write in flight, releases
    // the hold; m_released keeps RemoveHold() to one call, matching the one AddHold().
    void releaseIfIdle() {
        if (m_ended && !m_writing && !m_released) {
            m_released = true;
            RemoveHold();
        }
    }

    api::ListenResponse m_in;
    api::ListenRequest m_out;
    std::deque<api::ListenRequest> m_pending;
    bool m_writing = false;
    bool m_ended = false;
    bool m_released = false;
};

} // namespace

void WatchCall::send(const api::ListenRequest &request) {
    std::lock_guard lock(mutex);
    if (reactor)
        reactor->queue(request);
}

// Does nothing once the reactor is gone. Otherwise the pending read and write fail, the hold is
// released and OnDone() follows, so the end is reported later and not from here.
void WatchCall::cancel() {
    std::lock_guard lock(mutex);
    if (reactor)
        reactor->context.TryCancel();
}

// Returns at once if the call has already finished. After the limit it returns as well, without
// telling the two cases apart.
void WatchCall::waitFinished(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    done.wait_for(lock, limit, [this] { return finished; });
}

WatchStream::WatchStream(std::shared_ptr<Connection> connection, DatabasePath path)
    : m_connection(std::move(connection))
    , m_path(std::move(path)) {}

WatchStream::~WatchStream() {
    if (!m_call)
        return;
    m_call->cancel();
    // A cancelled call ends at once; waiting for it keeps gRPC's last callback
    // from meeting a connection (or a process) already torn down.
    m_call->waitFinished(std::chrono::seconds(2));
}

// Ids count up from 1 and are not reused, so a late message for a removed target cannot reach a
// newer one. While the stream is opening or waiting to retry, the target is only stored, and
// start() sends it with the others.
int WatchStream::add(WatchTarget spec) {
    const int id = m_nextId++;
    auto &target = m_targets[id];
    target.spec = std::move(spec);
    if (m_call)
        sendAdd(id, target);
    else if (!m_opening && !m_retry)
        open();
    return id;
}

void WatchStream::remove(int id) {
    // An unknown id is ignored, so a callback may remove a target that is already gone.
    if (m_targets.erase(id) == 0)
        return;
    // An open() still waiting for its token is not stopped here: start() gives up if it finds no
    // targets, and serves any that were added meanwhile.
    if (m_targets.empty()) {
        // Nothing left to listen to: the stream closes until the next target.
        ++m_generation;
        if (m_call)
            m_call->cancel();
        m_call.reset();
        m_retry.reset();
        m_silence.reset();
        m_nextRetry = kFirstRetry;
        return;
    }
    if (m_call) {
        api::ListenRequest request;
        request.set_database(m_path.database());
        request.set_remove_target(id);
        send(request);
    }
}

void WatchStream::open() {
    m_retry.reset();
    if (m_targets.empty())
        return;
    // Stays set while the token is being fetched, so that add() does not open a second call.
    m_opening = true;
    const TokenSource source = m_connection->options().token;
    if (!source) {
        start({});
        return;
    }
    // The request for a fresh token, left by closed() after UNAUTHENTICATED, counts for one
    // attempt only.
    const bool refresh = std::exchange(m_refreshToken, false);
    QCoro::connect(source(refresh), this, [this](const core::Result<QString> &token) {
        std::string bearer;
        // A failed token does not stop the opening: the call starts with an empty bearer, and its
        // outcome goes through closed() like any other.
        if (token.ok())
            bearer = utf8(token.value());
        start(bearer);
    });
}

void WatchStream::start(const std::string &token) {
    m_opening = false;
    if (m_targets.empty())
        return;
    // Raised before the call exists, so that events still queued from an earlier call no longer
    // match.
    const quint64 generation = ++m_generation;
    ++m_attempts;
    m_caughtUp = false;
    auto handle = std::make_shared<WatchCall>();
    auto *reactor = new ListenReactor(m_path);
    m_connection->prepare(reactor->context, token, /*withDeadline=*/false);
    reactor->handle = handle;
    reactor->connection = m_connection;
    reactor->generation = generation;
    reactor->stream = this;
    reactor->onEvent = [](WatchStream *s, quint64 g, WatchEvent &e) { s->handle(g, e); };
    reactor->onClosed = [](WatchStream *s, quint64 g, const grpc::Status &st) { s->closed(g, st); };
    // No lock is needed yet, as no other thread knows the handle. It must be set, and m_call with
    // it, before sendAdd(), which would otherwise send nothing.
    handle->reactor = reactor;
    m_call = handle;
    m_connection->async()->Listen(&reactor->context, reactor);
    reactor->begin(); // deletes itself when done
    for (auto &[id, target] : m_targets)
        sendAdd(id, target);
    armSilenceWatch(std::min(openingLimit, silenceLimit));
}

void WatchStream::send(const api::ListenRequest &request) {
    if (m_call)
        m_call->send(request);
}

void WatchStream::sendAdd(int id, Target &target) {
    api::ListenRequest request;
    request.set_database(m_path.database());
    api::Target *add = request.mutable_add_target();
    *add = target.spec.target;
    // Set after the copy of the spec, which would overwrite it.
    add->set_target_id(id);
    // With a token the server sends only what changed since, so the documents are kept. Without
    // one they are cleared, and changed is set so that even an empty result is delivered.
    if (!target.resumeToken.empty())
        add->set_resume_token(target.resumeToken);
    else {
        target.documents.clear(); // everything is sent again
        target.changed = true;
    }
    // Holds back delivery until the server reports CURRENT again, so a half-sent set is not handed
    // over.
    target.current = false;
    send(request);
}

// Each message arms it anew, replacing the timer before. When it fires the generation is left as
// it is, so closed() accepts the end of the cancelled call and schedules the retry.
void WatchStream::armSilenceWatch(std::chrono::milliseconds limit) {
    const quint64 generation = m_generation;
    m_silence = core::clock().schedule(limit, [this, generation] {
        if (generation != m_generation || !m_call)
            return;
        qWarning().noquote() << "Database cloud: nessuna notizia dall'ascolto, lo riapro";
        m_call->cancel(); // closed() opens it again
    });
}

void WatchStream::handle(quint64 generation, WatchEvent &event) {
    if (generation != m_generation)
        return;
    m_nextRetry = kFirstRetry; // the stream works
    // Until its first consistent point a stream is held to the opening limit:
    // a service still starting may acknowledge a target and say no more.
    armSilenceWatch(m_caughtUp ? silenceLimit : std::min(openingLimit, silenceLimit));
    // Skips ids no longer in m_targets, since the server may still send messages for a target
    // after its removal was requested.
    const auto each = [this](const std::vector<int> &ids, const auto &fn) {
        for (int id : ids) {
            const auto it = m_targets.find(id);
            if (it != m_targets.end())
                fn(id, it->second);
        }
    };
    switch (event.kind) {
    case WatchEvent::Kind::DocumentChange:
        if (event.document.reference.path().isEmpty())
            return;
        each(event.targetIds, [&](int, Target &t) {
            t.documents.insert(event.document.reference.path(), event.document);
            t.changed = true;
        });
        // One message may add the document to some targets and take it out of others.
        [[fallthrough]];
    case WatchEvent::Kind::DocumentGone:
        each(event.removedIds, [&](int, Target &t) {
            if (t.documents.remove(event.document.reference.path()) > 0)
                t.changed = true;
        });
        return;
    case WatchEvent::Kind::Filter:
        // The server counts a different number of documents: listen afresh.
        each(event.targetIds, [&](int id, Target &t) {
            // If the target holds 5 documents and the server counts 4, a removal was missed. The
            // token is dropped so that sendAdd() clears the set, and the target is removed and
            // added again under the same id.
            if (t.documents.size() == event.filterCount)
                return;
            t.resumeToken.clear();
            t.changed = true;
            api::ListenRequest request;
            request.set_database(m_path.database());
            request.set_remove_target(id);
            send(request);
            sendAdd(id, t);
        });
        return;
    case WatchEvent::Kind::Other:
        return;
    case WatchEvent::Kind::TargetChange:
        break;
    }
    switch (event.change) {
    case api::TargetChange::REMOVE:
        fail(event.cause.value_or(core::Error{QString::fromLatin1("cancelled"),
                                              QStringLiteral("Ascolto chiuso dal database")}),
             event.targetIds);
        return;
    case api::TargetChange::RESET:
        each(event.targetIds, [](int, Target &t) {
            t.documents.clear();
            t.current = false;
            t.changed = true;
        });
        break;
    case api::TargetChange::CURRENT:
        each(event.targetIds, [](int, Target &t) { t.current = true; });
        break;
    default:
        break;
    }
    if (!event.resumeToken.empty()) {
        // An empty id list means that the change applies to every target.
        if (event.targetIds.empty()) {
            for (auto &[id, t] : m_targets)
                t.resumeToken = event.resumeToken;
        } else {
            each(event.targetIds, [&](int, Target &t) { t.resumeToken = event.resumeToken; });
        }
    }
    if (event.change == api::TargetChange::NO_CHANGE && event.targetIds.empty() &&
        event.hasReadTime) {
        // The watch was armed above with the short opening limit; the first consistent point moves
        // it to the long one.
        if (!std::exchange(m_caughtUp, true))
            armSilenceWatch(silenceLimit);
        consistentPoint();
    }
}

void WatchStream::consistentPoint() {
    // A callback may remove targets (its own or others): walk a copy of the ids.
    std::vector<int> ready;
    for (const auto &[id, t] : m_targets) {
        if (t.current && t.changed)
            ready.push_back(id);
    }
    for (int id : ready) {
        const auto it = m_targets.find(id);
        if (it == m_targets.end())
            continue;
        it->second.changed = false;
        // Both are copied because the callback may remove its own target, which would destroy the
        // set and the function while they are in use.
        const WatchedDocuments documents = it->second.documents;
        const auto deliver = it->second.spec.onDocuments;
        deliver(documents);
    }
}

void WatchStream::fail(const core::Error &error, const std::vector<int> &ids) {
    for (int id : ids) {
        const auto it = m_targets.find(id);
        if (it == m_targets.end())
            continue;
        // Copied before remove() destroys the target. Removing first means that onError finds the
        // target gone and may add a new one.
        const auto onError = it->second.spec.onError;
        remove(id);
        onError(error);
    }
}

void WatchStream::closed(quint64 generation, const grpc::Status &status) {
    // Calls that remove() cancelled end here, as it raised the generation.
    if (generation != m_generation)
        return;
    m_call.reset();
    m_silence.reset();
    if (m_targets.empty())
        return;
    switch (status.error_code()) {
    case grpc::StatusCode::PERMISSION_DENIED:
    case grpc::StatusCode::INVALID_ARGUMENT:
    case grpc::StatusCode::FAILED_PRECONDITION:
    case grpc::StatusCode::NOT_FOUND:
    case grpc::StatusCode::UNIMPLEMENTED: {
        // Opening again would be refused the same way.
        std::vector<int> ids;
        // Collected beforehand, so a target added from an onError is not failed with the old ones.
        for (const auto &[id, t] : m_targets)
            ids.push_back(id);
        fail(toError(status), ids);
        return;
    }
    case grpc::StatusCode::UNAUTHENTICATED:
        m_refreshToken = true;
        break;
    default:
        break;
    }
    retryLater();
}

void WatchStream::retryLater() {
    // The waits run 1, 2, 4, 8, 16, 32 and then 60 seconds, as 64 is capped. Any message from the
    // current call sets them back to 1.
    const auto wait = m_nextRetry;
    m_nextRetry = std::min(m_nextRetry * 2, kLongestRetry);
    m_retry = core::clock().schedule(wait, [this] { open(); });
}

} // namespace orv::db::cloud
