#pragma once

// The one Listen stream of a database, shared by all its listeners. Each
// listener is a target of the stream; the stream keeps, per target, the
// documents the server says match it, and hands them over at each point where
// the server's view is consistent. A broken stream is opened again after a
// wait on the platform clock (1 s, doubling up to 60 s), every target resuming
// from the last token the server gave it.

#include "platform/core/clock.h"
#include "platform/core/result.h"
#include "platform/db/cloud/proto_values.h"
#include "platform/db/cloud/rpc.h"
#include "platform/db/snapshot.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orv::db::cloud {

// A document as the server last sent it for a target: its fields, or the reason
// they could not be read.
struct WatchedDocument {
    DocumentReference reference;
    std::optional<Map> data;
    QString error;
};

using WatchedDocuments = QHash<QString, WatchedDocument>; // by path

struct WatchTarget {
    // The query or the documents, without target id or resume token.
    api::Target target;
    // Called at each consistent point where the documents changed (and at the
    // first one), with every document that matches now.
    std::function<void(const WatchedDocuments &)> onDocuments;
    // The server refused the target (or the stream failed for good); it is
    // removed, and nothing more arrives for it.
    std::function<void(const core::Error &)> onError;
};

struct WatchEvent;
class WatchCall;

class WatchStream final : public QObject {
public:
    WatchStream(std::shared_ptr<Connection> connection, DatabasePath path);
    ~WatchStream() override;

    const DatabasePath &path() const { return m_path; }
    // How many times the stream was opened (the first time included).
    int attempts() const { return m_attempts; }
    // The stream is broken and waits to be opened again.
    bool waiting() const { return m_retry != nullptr; }

    // Starts listening; the returned id removes the target.
    int add(WatchTarget target);
    void remove(int id);

    // The waits between attempts to open the stream again.
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLongestRetry{60000};
    // With no message for this long the stream is taken for dead and opened
    // again (the server sends its keep-alive well within it).
    std::chrono::milliseconds silenceLimit{std::chrono::minutes(2)};
    // A stream that has not reached a consistent point since it opened is
    // opened again after this much silence: the server answers the targets it
    // is sent at once, and a service still starting may take the call, even
    // acknowledge a target, and never answer further.
    std::chrono::milliseconds openingLimit{std::chrono::seconds(15)};

private:
    struct Target {
        WatchTarget spec;
        std::string resumeToken;
        WatchedDocuments documents;
        bool current = false; // the server sent every document of the target
        bool changed = true;  // since the last hand-over (the first one too)
    };

    void open();
    void start(const std::string &token);
    void send(const api::ListenRequest &request);
    void sendAdd(int id, Target &target);
    void handle(quint64 generation, WatchEvent &event);
    void closed(quint64 generation, const grpc::Status &status);
    void retryLater();
    void armSilenceWatch(std::chrono::milliseconds limit);
    void consistentPoint();
    void fail(const core::Error &error, const std::vector<int> &ids);

    std::shared_ptr<Connection> m_connection;
    DatabasePath m_path;
    std::map<int, Target> m_targets;
    int m_nextId = 1;
    int m_attempts = 0;
    // The current call; its generation tells its events from an older call's.
    std::shared_ptr<WatchCall> m_call;
    quint64 m_generation = 0;
    bool m_opening = false;
    bool m_caughtUp = false; // the current call reached a consistent point
    bool m_refreshToken = false;
    std::chrono::milliseconds m_nextRetry = kFirstRetry;
    std::unique_ptr<core::TimerToken> m_retry;
    std::unique_ptr<core::TimerToken> m_silence;
};

} // namespace orv::db::cloud
