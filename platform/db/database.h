#pragma once

#include "platform/core/result.h"
#include "platform/core/stream.h"
#include "platform/db/path.h"
#include "platform/db/query.h"
#include "platform/db/snapshot.h"
#include "platform/db/value.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace orv::db {

// Error codes by name, as the cloud database gives them.
namespace code {
inline constexpr const char *InvalidArgument = "invalid-argument";
inline constexpr const char *NotFound = "not-found";
inline constexpr const char *AlreadyExists = "already-exists";
inline constexpr const char *FailedPrecondition = "failed-precondition";
inline constexpr const char *PermissionDenied = "permission-denied";
inline constexpr const char *Unavailable = "unavailable";
// Sent, but no answer came in time: the write may or may not have been
// applied, so it is not simply sent again.
inline constexpr const char *DeadlineExceeded = "deadline-exceeded";
inline constexpr const char *Internal = "internal";
} // namespace code

// Where a one-shot read comes from. A backend with a single source ignores it.
enum class Source { Default, Server, Cache };

struct SetOptions {
    // Merge the given fields into the stored document instead of replacing it.
    bool merge = false;
};

// Field paths and their new values for update(), in order.
using FieldUpdates = QList<std::pair<FieldPath, Value>>;

// Stopping a listener: destroy the registration (or reset() it).
using ListenerRegistration = core::Subscription;

class Database;

// Writes applied together, all or none. At most 500 writes.
class WriteBatch {
public:
    struct Write {
        enum class Type { Set, Update, Delete };
        Type type = Type::Set;
        DocumentReference reference;
        Map data;             // Set
        bool merge = false;   // Set
        FieldUpdates updates; // Update
    };

    WriteBatch() = default;
    explicit WriteBatch(Database *database)
        : m_database(database) {}

    WriteBatch &set(const DocumentReference &reference, const Map &data, SetOptions options = {});
    // Keys are field paths in dotted text ("a.b" updates b inside map a).
    WriteBatch &update(const DocumentReference &reference, const Map &fields);
    WriteBatch &update(const DocumentReference &reference, const FieldUpdates &fields);
    WriteBatch &remove(const DocumentReference &reference);

    // Commits through the database that made the batch.
    QCoro::Task<core::Status> commit() const;

    const QList<Write> &writes() const { return m_writes; }
    // A bad argument given to a builder call; the commit fails with it.
    const QString &error() const { return m_error; }

private:
    Database *m_database = nullptr;
    QList<Write> m_writes;
    QString m_error;
};

// The document database: one interface for the embedded and the cloud backend.
// Every call runs on the UI thread; results and snapshots arrive on its event loop.
class Database : public std::enable_shared_from_this<Database> {
public:
    virtual ~Database();

    static CollectionReference collection(const QString &path) { return CollectionReference(path); }
    static DocumentReference doc(const QString &path) { return DocumentReference(path); }
    // A new random document id: 20 characters from [A-Za-z0-9].
    static QString newId();

    virtual QCoro::Task<core::Result<DocumentSnapshot>> get(DocumentReference reference,
                                                            Source source = Source::Default) = 0;
    virtual QCoro::Task<core::Result<QuerySnapshot>> get(Query query,
                                                         Source source = Source::Default) = 0;
    // The number of documents that match (limit and cursors apply).
    virtual QCoro::Task<core::Result<qint64>> count(Query query) = 0;

    // Creates or overwrites the document (merges with options.merge).
    QCoro::Task<core::Status> set(DocumentReference reference, Map data, SetOptions options = {});
    // Changes the given fields of an existing document ("not-found" if missing).
    QCoro::Task<core::Status> update(DocumentReference reference, Map fields);
    QCoro::Task<core::Status> update(DocumentReference reference, FieldUpdates fields);
    // Deleting a missing document succeeds.
    QCoro::Task<core::Status> remove(DocumentReference reference);
    // Creates a document with a new id in the collection.
    QCoro::Task<core::Result<DocumentReference>> add(CollectionReference collection, Map data);

    WriteBatch batch() { return WriteBatch(this); }
    virtual QCoro::Task<core::Status> commit(WriteBatch batch) = 0;

    // The first snapshot, then one per change of the document or of the query's
    // result, each delivered on the event loop. The embedded database shows this
    // program's own writes as soon as they are written, before the durable commit
    // answers, and a snapshot without them if that commit then fails; the cloud
    // database shows what its service reports.
    virtual ListenerRegistration listen(const DocumentReference &reference,
                                        std::function<void(const DocumentSnapshot &)> onSnapshot,
                                        std::function<void(const core::Error &)> onError = {}) = 0;
    virtual ListenerRegistration listen(const Query &query,
                                        std::function<void(const QuerySnapshot &)> onSnapshot,
                                        std::function<void(const core::Error &)> onError = {}) = 0;

    // The same as streams. A stream outliving its database fails with "unavailable".
    core::Stream<DocumentSnapshot> snapshots(const DocumentReference &reference);
    core::Stream<QuerySnapshot> snapshots(const Query &query);
};

} // namespace orv::db
