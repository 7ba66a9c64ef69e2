#pragma once

// Calls of the cloud database's gRPC API. gRPC runs them on its own threads;
// their results come back to the awaiting coroutine on the thread that awaits
// (the UI thread's event loop), through a QFuture.

#include "platform/core/result.h"
#include "platform/core/within_deadline.h"

#include <google/firestore/v1/firestore.grpc.pb.h>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::db::cloud {

using Stub = google::firestore::v1::Firestore::Stub;

// Gives the bearer token of the signed-in user; forceRefresh asks for a new
// one. An empty token (or a failure) sends the call without one.
using TokenSource = std::function<QCoro::Task<core::Result<QString>>(bool forceRefresh)>;

struct ConnectionOptions {
    // "host:port" of the service or of an emulator.
    QString address;
    // Plain HTTP/2 (an emulator on loopback); otherwise TLS.
    bool plaintext = false;
    // "projects/{project}/databases/{database}": sent with every call.
    std::string databaseName;
    std::chrono::milliseconds deadline{10000};
    TokenSource token;
};

// The channel and stub, shared by the database and every call in flight, so
// that a call outliving its database still finishes.
class Connection {
public:
    explicit Connection(ConnectionOptions options);

    Stub::async_interface *async() { return m_stub->async(); }
    const ConnectionOptions &options() const { return m_options; }
    // Sets the deadline and the metadata of one call. A stream that stays open
    // (a listener's) goes without the deadline.
    void prepare(grpc::ClientContext &context, const std::string &token,
                 bool withDeadline = true) const;
    // The same with the call's own deadline, counted from its start.
    void prepare(grpc::ClientContext &context, const std::string &token,
                 std::chrono::system_clock::time_point deadline) const;
    // Whether the channel is connected by the deadline: a call is sent only
    // then, so that one never sent says "unavailable" and one sent but not
    // answered says "deadline-exceeded". A channel waiting out its backoff
    // after an outage tries again at once.
    QCoro::Task<bool> waitUntilReady(std::chrono::system_clock::time_point deadline);

private:
    struct Driver;

    void addMetadata(grpc::ClientContext &context, const std::string &token) const;
    // Makes the channel connect now, until it is ready or the deadline passes.
    void drive(std::chrono::system_clock::time_point deadline);

    ConnectionOptions m_options;
    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<Stub> m_stub;
    std::shared_ptr<Driver> m_driver;
};

// The outcome of a call: its status and its messages, each already turned into
// an Item on gRPC's thread (decoding stays off the UI thread).
template <typename Item> struct Reply {
    grpc::Status status;
    std::vector<Item> items;
    // The call's connection, handed back with the reply so that the channel is
    // released on the awaiting thread, never inside one of gRPC's callbacks.
    std::shared_ptr<Connection> connection;
};

template <typename Item> using ReplyPtr = std::shared_ptr<Reply<Item>>;

// Turns one message of a call into what the caller keeps of it. Runs on one of
// gRPC's threads: it must touch nothing but its argument and its own copies.
template <typename Response, typename Item> using Convert = std::function<Item(Response &&)>;

// The API's status as an error by name, as the embedded backend gives them: a
// call not sent or refused is "unavailable"; one that met its deadline or was
// cancelled is "deadline-exceeded", its outcome unknown.
core::Error toError(const grpc::Status &status);

namespace detail {

template <typename Item> QFuture<ReplyPtr<Item>> started(QPromise<ReplyPtr<Item>> &p) {
    QFuture<ReplyPtr<Item>> future = p.future();
    p.start();
    return future;
}

template <typename Item> void deliver(QPromise<ReplyPtr<Item>> &promise, ReplyPtr<Item> reply) {
    promise.addResult(std::move(reply));
    promise.finish();
}

template <typename Request, typename Response, typename Item> struct UnaryCall {
    grpc::ClientContext context;
    Request request;
    Response response;
    Convert<Response, Item> convert;
    QPromise<ReplyPtr<Item>> promise;
    std::shared_ptr<Connection> connection;
};

template <typename Request, typename Response, typename Item>
class StreamCall final : public grpc::ClientReadReactor<Response> {
public:
    grpc::ClientContext context;
    Request request;
    Convert<Response, Item> convert;
    QPromise<ReplyPtr<Item>> promise;
    std::shared_ptr<Connection> connection;

    void begin() {
        this->StartRead(&m_current);
        this->StartCall();
    }
    void OnReadDone(bool ok) override {
        if (!ok)
            return;
        m_reply->items.push_back(convert(std::move(m_current)));
        m_current.Clear();
        this->StartRead(&m_current);
    }
    void OnDone(const grpc::Status &status) override {
        m_reply->status = status;
        m_reply->connection = std::move(connection);
        deliver(promise, std::move(m_reply));
        delete this;
    }

private:
    Response m_current;
    ReplyPtr<Item> m_reply = std::make_shared<Reply<Item>>();
};

// A reply for a call that was never sent.
template <typename Item>
ReplyPtr<Item> notSent(std::shared_ptr<Connection> connection, const char *why) {
    auto reply = std::make_shared<Reply<Item>>();
    reply->status = grpc::Status(grpc::StatusCode::UNAVAILABLE, why);
    reply->connection = std::move(connection);
    return reply;
}

template <typename Item>
using Start = std::function<QFuture<ReplyPtr<Item>>(const std::string &token,
                                                    std::chrono::system_clock::time_point)>;

// Runs `start(token, deadline)` once, and once more with a renewed token when
// the service says the token is no longer good. The deadline counts from
// here: waiting for the token and for the connection is part of the call.
template <typename Item>
QCoro::Task<ReplyPtr<Item>> withToken(std::shared_ptr<Connection> connection, Start<Item> start) {
    using SystemClock = std::chrono::system_clock;
    const SystemClock::time_point deadline = SystemClock::now() + connection->options().deadline;
    const auto left = [deadline] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SystemClock::now());
    };
    const TokenSource source = connection->options().token;
    for (int attempt = 0;; ++attempt) {
        std::string token;
        if (source) {
            // Named before the await (g++ 12 destroys temporaries in co_await twice).
            auto asked = core::withinDeadline(source(attempt > 0), left());
            const std::optional<core::Result<QString>> t = co_await std::move(asked);
            if (!t)
                co_return notSent<Item>(connection, "token di accesso non arrivato in tempo");
            if (t->ok()) {
                const QByteArray bytes = t->value().toUtf8();
                token.assign(bytes.constData(), size_t(bytes.size()));
            }
        }
        auto ready = connection->waitUntilReady(deadline);
        if (!co_await std::move(ready))
            co_return notSent<Item>(connection,
                                    "nessuna connessione entro il tempo della chiamata");
        QFuture<ReplyPtr<Item>> pending = start(token, deadline);
        ReplyPtr<Item> reply = co_await pending;
        if (reply->status.error_code() != grpc::StatusCode::UNAUTHENTICATED || !source ||
            attempt > 0)
            co_return reply;
    }
}

} // namespace detail

// A unary call: `method` is the callback form of one of the stub's methods. The
// reply holds the converted response when the call succeeded.
template <typename Item, typename Request, typename Response>
QCoro::Task<ReplyPtr<Item>>
unaryCall(std::shared_ptr<Connection> connection, Request request,
          void (Stub::async_interface::*method)(grpc::ClientContext *, const Request *, Response *,
                                                std::function<void(grpc::Status)>),
          Convert<Response, Item> convert) {
    auto start = [connection, request = std::move(request), method, convert = std::move(convert)](
                     const std::string &token, std::chrono::system_clock::time_point deadline) {
        auto call = std::make_shared<detail::UnaryCall<Request, Response, Item>>();
        call->request = request;
        call->convert = convert;
        call->connection = connection;
        connection->prepare(call->context, token, deadline);
        QFuture<ReplyPtr<Item>> future = detail::started(call->promise);
        (connection->async()->*method)(
            &call->context, &call->request, &call->response, [call](grpc::Status status) {
                auto reply = std::make_shared<Reply<Item>>();
                if (status.ok())
                    reply->items.push_back(call->convert(std::move(call->response)));
                reply->status = std::move(status);
                reply->connection = std::move(call->connection);
                detail::deliver(call->promise, std::move(reply));
            });
        return future;
    };
    return detail::withToken<Item>(std::move(connection), detail::Start<Item>(std::move(start)));
}

// A server-streaming call; the reply holds every message of the stream, converted.
template <typename Item, typename Request, typename Response>
QCoro::Task<ReplyPtr<Item>>
streamCall(std::shared_ptr<Connection> connection, Request request,
           void (Stub::async_interface::*method)(grpc::ClientContext *, const Request *,
                                                 grpc::ClientReadReactor<Response> *),
           Convert<Response, Item> convert) {
    auto start = [connection, request = std::move(request), method, convert = std::move(convert)](
                     const std::string &token, std::chrono::system_clock::time_point deadline) {
        auto *call = new detail::StreamCall<Request, Response, Item>();
        call->request = request;
        call->convert = convert;
        call->connection = connection;
        connection->prepare(call->context, token, deadline);
        QFuture<ReplyPtr<Item>> future = detail::started(call->promise);
        (connection->async()->*method)(&call->context, &call->request, call);
        call->begin(); // deletes itself when done
        return future;
    };
    return detail::withToken<Item>(std::move(connection), detail::Start<Item>(std::move(start)));
}

} // namespace orv::db::cloud
