#pragma once

// The embedded backend's state, shared by its parts: the connection, the names
// and indexes known in the file, and the live listeners. Each part defines its
// own members in its own file (catalog, indexes, commit, planner, listeners).

#include "platform/core/clock.h"
#include "platform/core/short_resources.h"
#include "platform/db/embedded.h"
#include "platform/db/embedded/connection.h"
#include "platform/db/embedded/direct_reads.h"
#include "platform/db/embedded/query_rows.h"
#include "platform/db/embedded/worker.h"
#include "platform/db/index_definitions.h"
#include "platform/db/query_eval.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace orv::db::embedded {

struct KeyRange {
    QByteArray lo; // inclusive
    QByteArray hi; // exclusive
};

struct Composite {
    qint64 id = 0;
    IndexDefinition def;
};

struct Listener {
    enum class Kind { Document, Query };
    quint64 id = 0;
    Kind kind = Kind::Query;
    QString collectionPath;
    // Document listener.
    DocumentReference reference;
    std::optional<Row> doc;
    bool docDecodeFailed = false;
    QString docDecodeError;
    std::function<void(const DocumentSnapshot &)> onDocument;
    std::optional<std::optional<QByteArray>> deliveredDoc;
    // Query listener.
    eval::Normalized query;
    QueryRows rows;
    QList<DecodeError> decodeErrors;
    std::function<void(const QuerySnapshot &)> onQuery;
    bool delivered = false;
    // Both.
    std::function<void(const core::Error &)> onError;
    std::optional<core::Error> pendingError;
    bool failed = false;
    // Its answer could not be read while another process held the file:
    // read again later, nothing delivered meanwhile.
    bool retry = false;
    // Its answer is being read on the worker thread: changes before that read
    // are in it, nothing is delivered meanwhile.
    bool running = false;
    bool dirty = false;
    bool needsRerun = false;
};

struct ChangedDoc {
    QString collectionPath;
    QString id;
    std::optional<Row> now; // nothing: deleted
    // As it was before a local write (nothing: it did not exist), for taking
    // the write back from the listeners when its commit fails.
    std::optional<Row> before;
    bool beforeUnreadable = false;
};

struct Stored {
    qint64 rid = -1;
    QByteArray encoded;
};

// One document of a batch being written: as stored, and as it will be.
struct Pending {
    qint64 coll = -1;
    QString collectionPath;
    QString id;
    qint64 rid = -1;            // stored row, -1 if none
    std::optional<Map> before;  // as stored
    bool beforeCorrupt = false; // stored but unreadable
    QByteArray beforeEncoded;
    std::optional<Map> after;
};

// Resumes a caller waiting for its answer. What it runs then is the caller's
// own turn: the calls it makes wait for their answers as from the event loop.
void resumeCaller(std::coroutine_handle<> caller);

// The answer of one call, written on the worker thread and taken on the UI
// thread by the coroutine that waits for it.
template <typename T> struct CallSlot {
    std::optional<T> value;
    std::coroutine_handle<> waiting;
    bool ready = false;

    void finish() {
        ready = true;
        if (waiting)
            resumeCaller(std::exchange(waiting, {}));
    }
};

template <typename T> struct CallAwaiter {
    std::shared_ptr<CallSlot<T>> slot;

    bool await_ready() const { return slot->ready; }
    void await_suspend(std::coroutine_handle<> handle) { slot->waiting = handle; }
    // A job that could not even say why it failed failed for memory.
    T await_resume() {
        if (!slot->value)
            return T(core::memoryShort());
        return std::move(*slot->value);
    }
};

// What the change log says since the last look (read on the worker thread).
struct PollResult {
    bool anything = false;
    bool everything = false;
    QSet<QString> rerunAll; // collection paths
    std::vector<ChangedDoc> changes;
};

} // namespace orv::db::embedded

namespace orv::db {

struct EmbeddedDatabase::Impl {
    using Composite = embedded::Composite;
    using Connection = embedded::Connection;
    using KeyRange = embedded::KeyRange;
    using Listener = embedded::Listener;
    using Row = embedded::Row;
    using ChangedDoc = embedded::ChangedDoc;
    using Stored = embedded::Stored;
    using Pending = embedded::Pending;
    using PollResult = embedded::PollResult;

    // Members used only on the worker thread once it runs: the connection,
    // the names and indexes, the change log position. The listeners, timers
    // and fault settings belong to the UI thread.

    Connection conn;
    QString filePath;
    EmbeddedOptions options;
    FaultInjection faults;
    // The fault settings and the time of the commit being written (worker).
    FaultInjection jobFaults;
    Timestamp commitTime;
    int appliedMaxPageCount = 0;
    // Set when the file's check found it damaged (worker).
    std::optional<core::Error> damage;
    // Set once the file's check found it sound: reads may then be answered
    // on the UI thread (set by the worker).
    std::atomic<bool> fileSound{false};
    // The UI thread's own read-only connection for point reads.
    std::unique_ptr<embedded::DirectReader> directReader;

    QHash<QString, qint64> collectionIds;
    QHash<QStringList, qint64> fieldIds;
    // The fields of each collection whose single-field index exists.
    QHash<qint64, QHash<QStringList, qint64>> indexedFields;
    QList<Composite> composites;     // maintained (registered in the file)
    QList<IndexDefinition> declared; // from the index-definition file
    qint64 compositesVersion = -1;

    // Live listeners.
    std::map<quint64, std::shared_ptr<Listener>> listeners;
    quint64 nextListenerId = 1;
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    bool deliveryScheduled = false;
    QTimer pollTimer;
    std::unique_ptr<core::TimerToken> retryTimer;
    std::chrono::milliseconds retryDelay{0};
    qint64 lastChangeSeq = 0;
    qint64 commitsSincePrune = 0;
    std::shared_ptr<int> token = std::make_shared<int>(0);
    bool pollRunning = false;

    // The worker thread and the answers it hands back, in the order given.
    struct Handover {
        quint64 job = 0;
        std::function<void()> finish; // on the UI thread, in job order
        std::function<void()> orphan; // when the database closes first
        // On the UI thread once the job reached its stage (before its
        // finish, after the finishes of the jobs before it); true: the
        // caller goes back to the event loop at once instead of waiting on.
        std::function<bool()> stage;
    };
    std::unique_ptr<embedded::Worker> worker;
    std::deque<Handover> handovers;
    std::atomic<bool> pumpPosted{false};
    std::chrono::milliseconds waitBudget{0};
    // Written by the worker at each commit's stage.
    embedded::StagePace stagePace;
    // A wait of a second or more: the caller steps the event loop by hand
    // and waits for every answer, a commit's durable one too.
    bool waitForEveryAnswer = false;

    // The change log entries of the commit being written.
    bool logFollowsSeen = false;
    qint64 loggedUpTo = 0;
    std::vector<QByteArray> keyDeletes;
    std::vector<std::pair<QByteArray, qint64>> keyInserts;

    // ---- setup and names (catalog) ------------------------------------------
    core::Status open(const QString &path, const EmbeddedOptions &opts);
    core::Result<bool> openReady();
    core::Status finishOpen();
    // Runs the file's quick check (worker): a damaged file refuses every
    // read and write from then on.
    void checkFile();
    // A point read answered on the UI thread when nothing handed to the
    // worker is still unanswered (so it sees every earlier write and keeps
    // the answers in order); nothing when the worker must answer.
    std::optional<core::Result<DocumentSnapshot>> readDirectly(const DocumentReference &reference);
    // A query with a small limit answered on the UI thread through the
    // worker's connection while the worker is idle and nothing is
    // unanswered; nothing when the worker must answer (an index to build,
    // the file busy, or more time than a small read takes).
    std::optional<std::vector<Row>> queryDirectly(const eval::Normalized &q,
                                                  QList<DecodeError> &errors);
    bool everyIndexBuilt(const eval::Normalized &q);
    // Builds the declared indexes the file lacks (worker, after the check):
    // after an import this reads every document, so it never runs on the
    // UI thread. Calls given after it wait for it.
    void buildDeclaredIndexes();
    bool missingDeclaredIndexes() const;
    void loadNames();
    qint64 collectionId(const QString &path, bool create, core::Status *status = nullptr);
    qint64 fieldId(const QStringList &path, bool create, core::Status *status = nullptr);

    // ---- indexes ------------------------------------------------------------
    void loadComposites();
    core::Status registerComposite(const IndexDefinition &def);
    core::Status ensureIndexed(qint64 coll, const QList<FieldPath> &fields);
    core::Status buildIndexes(qint64 coll, const QList<QStringList> &paths);
    void refreshCompositesIfChanged();
    std::vector<QByteArray> documentKeys(qint64 coll, const QString &collectionPath,
                                         const QString &docId, const Map &data,
                                         core::Status &status);
    core::Status insertKey(const QByteArray &k, qint64 rid);
    core::Status deleteKey(const QByteArray &k);

    // ---- writing (commit) ---------------------------------------------------
    std::optional<Stored> loadStored(qint64 coll, const QString &id, core::Status *status);
    core::Status applyFaultsToConnection();
    // staged runs once the batch is written, before the durable commit; from
    // then on `changes` is left as it is (failed or not) for the UI thread.
    core::Status commit(const WriteBatch &batch, std::vector<ChangedDoc> &changes,
                        const std::function<void()> &staged = {});
    core::Status writeAll(const WriteBatch &batch, std::vector<ChangedDoc> &changes);
    core::Status store(Pending &p, std::vector<ChangedDoc> &changes, QSet<qint64> &touched);

    // ---- queries (planner) --------------------------------------------------
    QList<KeyRange> filterRanges(qint64 coll, const Filter &f);
    qint64 estimate(const QList<KeyRange> &ranges, qint64 cap);
    std::vector<qint64> rowIds(const QList<KeyRange> &ranges);
    core::Status checkIndexes(const eval::Normalized &q, const Composite **use);
    bool fetch(qint64 rid, const eval::Normalized &q, const QString &collectionPath,
               std::vector<Row> &rows, QList<DecodeError> &errors);
    void sortRows(const eval::Normalized &q, std::vector<Row> &rows);
    void walk(const QList<KeyRange> &ranges, bool reverse, const eval::Normalized &q,
              const QString &collectionPath, const std::unordered_set<qint64> *allowed,
              std::vector<Row> &rows, QList<DecodeError> &errors, size_t limit);
    core::Result<std::vector<Row>> run(const eval::Normalized &q, QList<DecodeError> &errors);
    QList<KeyRange> compositeRanges(const Composite &c, qint64 coll, const eval::Normalized &q);
    core::Result<qint64> count(const eval::Normalized &q);

    // ---- the worker thread (dispatch) ----------------------------------------
    // Fails when the thread cannot start.
    core::Status startWorker();
    void stopWorker();
    // Runs work on the worker thread, then finish on the UI thread after the
    // finish of every job given before it. When the work is done within the
    // UI thread's time budget, finish runs before submit() returns.
    void submit(std::function<void(Impl &)> work, std::function<void()> finish,
                std::function<void()> orphan = {}, bool waitBriefly = true);
    // As submit, for work that marks a stage (Worker::markStaged) on the way:
    // `stage` runs on the UI thread as soon as it is reached.
    void submitStaged(std::function<void(Impl &)> work, std::function<bool()> stage,
                      std::function<void()> finish, std::function<void()> orphan,
                      bool waitBriefly = true);
    void waitForAnswer(quint64 job);
    void finishUpTo(quint64 job);
    void pump();
    template <typename T>
    std::shared_ptr<embedded::CallSlot<T>> call(std::function<T(Impl &)> work) {
        auto slot = std::make_shared<embedded::CallSlot<T>>();
        submit(
            [slot, work = std::move(work)](Impl &d) {
                try {
                    slot->value.emplace(work(d));
                } catch (...) {
                    slot->value.emplace(embedded::failureOf(std::current_exception()));
                }
            },
            [slot] { slot->finish(); }, [slot] { slot->finish(); });
        return slot;
    }

    // ---- listeners ----------------------------------------------------------
    void scheduleDelivery();
    void updatePolling();
    // Read the listener's answer again on the worker thread.
    void refreshDocument(Listener &l);
    void rerun(Listener &l);
    // The listener whose read on the worker just ended, if it still listens.
    Listener *runDone(quint64 id);
    // Fails the listener, or reads it again later when the error is another
    // process holding the file.
    void failOrRetry(Listener &l, const core::Error &error, bool busy);
    void retryLater();
    void retryListeners();
    void applyToQuery(Listener &l, const ChangedDoc &change);
    // Whether any listener changed (a snapshot is on its way).
    bool onLocalChanges(const std::vector<ChangedDoc> &changes);
    // A commit whose changes the listeners saw failed: they get the documents
    // as they were before it.
    void takeBackLocalChanges(const std::vector<ChangedDoc> &changes);
    void applyChanges(Listener &l, const std::vector<ChangedDoc> &changes);
    PollResult readChanges();
    void poll();
    void applyPoll(const PollResult &result);
    void deliver();
    ListenerRegistration addListener(std::shared_ptr<Listener> l);
};

} // namespace orv::db
