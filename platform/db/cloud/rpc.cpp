#include "platform/db/cloud/rpc.h"

#include "platform/db/database.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::db::cloud {

namespace {

std::string toStd(const QString &s) {
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// "projects/p/databases/d" with its slashes escaped, as routing headers take it.
std::string escapedSlashes(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (c == '/')
            out += "%2F";
        else
            out += c;
    }
    return out;
}

const char *codeName(grpc::StatusCode code) {
    switch (code) {
    case grpc::StatusCode::INVALID_ARGUMENT:
        return code::InvalidArgument;
    case grpc::StatusCode::NOT_FOUND:
        return code::NotFound;
    case grpc::StatusCode::ALREADY_EXISTS:
        return code::AlreadyExists;
    case grpc::StatusCode::PERMISSION_DENIED:
        return code::PermissionDenied;
    case grpc::StatusCode::FAILED_PRECONDITION:
        return code::FailedPrecondition;
    case grpc::StatusCode::UNAVAILABLE:
        return code::Unavailable;
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::CANCELLED:
        return code::DeadlineExceeded;
    case grpc::StatusCode::UNAUTHENTICATED:
        return "unauthenticated";
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
        return "resource-exhausted";
    case grpc::StatusCode::ABORTED:
        return "aborted";
    case grpc::StatusCode::OUT_OF_RANGE:
        return "out-of-range";
    case grpc::StatusCode::UNIMPLEMENTED:
        return "unimplemented";
    default:
        return code::Internal;
    }
}

} // namespace

// gRPC reads a connecting channel's socket only while something polls a
// completion queue that watches the channel; otherwise only its background
// poll does, every 5 s, and a new process's first call waited ~10 s for the
// connection and the handshake. While calls wait for the channel, one thread
// of the connection watches it and so drives it, until it is ready or the
// latest waiting call's deadline has passed.
struct Connection::Driver {
    std::mutex mutex;
    std::chrono::system_clock::time_point until;
    bool running = false;
};

Connection::Connection(ConnectionOptions options)
    : m_options(std::move(options))
    , m_driver(std::make_shared<Driver>()) {
    grpc::ChannelArguments args;
    // A restarted service is found again within seconds, not minutes.
    args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 500);
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 5000);
    auto credentials = m_options.plaintext ? grpc::InsecureChannelCredentials()
                                           : grpc::SslCredentials(grpc::SslCredentialsOptions());
    m_channel = grpc::CreateCustomChannel(toStd(m_options.address), credentials, args);
    // Channels live as long as the process: the last one to go would shut
    // gRPC's shared callback queue down while its thread may still be
    // delivering, and that thread aborts on the dropped reference.
    static std::mutex keptMutex;
    static std::vector<std::shared_ptr<grpc::Channel>> kept;
    {
        std::lock_guard lock(keptMutex);
        kept.push_back(m_channel);
    }
    m_stub = google::firestore::v1::Firestore::NewStub(m_channel);
}

void Connection::prepare(grpc::ClientContext &context, const std::string &token,
                         bool withDeadline) const {
    if (withDeadline)
        prepare(context, token, std::chrono::system_clock::now() + m_options.deadline);
    else
        addMetadata(context, token);
}

void Connection::prepare(grpc::ClientContext &context, const std::string &token,
                         std::chrono::system_clock::time_point deadline) const {
    context.set_deadline(deadline);
    addMetadata(context, token);
}

void Connection::drive(std::chrono::system_clock::time_point deadline) {
    std::lock_guard lock(m_driver->mutex);
    m_driver->until = std::max(m_driver->until, deadline);
    if (m_driver->running)
        return;
    m_driver->running = true;
    std::thread([channel = m_channel, driver = m_driver] {
        for (;;) {
            const grpc_connectivity_state state = channel->GetState(true);
            std::chrono::system_clock::time_point until;
            {
                std::lock_guard lock(driver->mutex);
                if (state == GRPC_CHANNEL_READY ||
                    std::chrono::system_clock::now() >= driver->until) {
                    driver->running = false;
                    return;
                }
                until = driver->until;
            }
            // Polls the channel until its state changes or the deadline.
            channel->WaitForStateChange(state, until);
        }
    }).detach();
}

QCoro::Task<bool> Connection::waitUntilReady(std::chrono::system_clock::time_point deadline) {
    // Kept alive by the caller's own reference to the connection.
    std::shared_ptr<grpc::Channel> channel = m_channel;
    grpc_connectivity_state state = channel->GetState(true);
    if (state == GRPC_CHANNEL_READY)
        co_return true;
    drive(deadline);
    // Back from an outage the service is tried at once, not after the
    // backoff's next wait.
    if (state == GRPC_CHANNEL_TRANSIENT_FAILURE)
        grpc::experimental::ChannelResetConnectionBackoff(channel.get());
    auto pause = std::chrono::milliseconds(2);
    while (std::chrono::system_clock::now() < deadline) {
        co_await QCoro::sleepFor(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
        const grpc_connectivity_state now = channel->GetState(true);
        if (now == GRPC_CHANNEL_READY)
            co_return true;
        if (now == GRPC_CHANNEL_TRANSIENT_FAILURE && state != GRPC_CHANNEL_TRANSIENT_FAILURE)
            grpc::experimental::ChannelResetConnectionBackoff(channel.get());
        state = now;
    }
    co_return false;
}

void Connection::addMetadata(grpc::ClientContext &context, const std::string &token) const {
    context.AddMetadata("google-cloud-resource-prefix", m_options.databaseName);
    context.AddMetadata("x-goog-request-params",
                        "database=" + escapedSlashes(m_options.databaseName));
    if (!token.empty())
        context.AddMetadata("authorization", "Bearer " + token);
}

core::Error toError(const grpc::Status &status) {
    QString message = QString::fromStdString(status.error_message());
    switch (status.error_code()) {
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::CANCELLED:
        message = QStringLiteral("Il database cloud non ha risposto in tempo: l'esito è "
                                 "sconosciuto (%1)")
                      .arg(message);
        break;
    case grpc::StatusCode::UNAVAILABLE:
        message = QStringLiteral("Database cloud non raggiungibile (%1)").arg(message);
        break;
    default:
        break;
    }
    return core::Error{QString::fromLatin1(codeName(status.error_code())), message};
}

} // namespace orv::db::cloud
