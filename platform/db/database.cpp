/*
 * Holds what the backends share: building write batches, shortcuts for single writes, random ids
 * and change streams. The builder calls only record writes; nothing is applied until the batch
 * reaches the virtual Database::commit. Database::set, update, remove and add each wrap one write
 * in a batch and go the same way, so a backend implements writing in one place. The streams are a
 * thin layer over the virtual listen and check first that the database still exists.
 */
#include "platform/db/database.h"

#include <QRandomGenerator>

namespace orv::db {

namespace {

core::Error invalid(const QString &message) {
    return core::Error{QString::fromLatin1(code::InvalidArgument), message};
}

} // namespace

WriteBatch &WriteBatch::set(const DocumentReference &reference, const Map &data,
                            SetOptions options) {
    Write w;
    w.type = Write::Type::Set;
    w.reference = reference;
    w.data = data;
    w.merge = options.merge;
    m_writes.append(std::move(w));
    return *this;
}

WriteBatch &WriteBatch::update(const DocumentReference &reference, const Map &fields) {
    FieldUpdates updates;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // Builder calls return the batch for chaining and cannot report a failure, so the first
        // bad path is kept in m_error. The loop goes on and the update is still recorded, so a
        // backend must look at error() before it applies writes().
        const FieldPath path = FieldPath::fromDotted(it.key());
        if (!path.isValid() && m_error.isEmpty())
            m_error = QStringLiteral("Percorso di campo non valido \"%1\"").arg(it.key());
        updates.append({path, it.value()});
    }
    return update(reference, updates);
}

WriteBatch &WriteBatch::update(const DocumentReference &reference, const FieldUpdates &fields) {
    Write w;
    w.type = Write::Type::Update;
    w.reference = reference;
    w.updates = fields;
    m_writes.append(std::move(w));
    return *this;
}

WriteBatch &WriteBatch::remove(const DocumentReference &reference) {
    Write w;
    w.type = Write::Type::Delete;
    w.reference = reference;
    m_writes.append(std::move(w));
    return *this;
}

QCoro::Task<core::Status> WriteBatch::commit() const {
    // A default-constructed batch has no database; it can collect writes, but they can only be
    // committed by passing it to Database::commit.
    if (!m_database)
        co_return core::Status(core::Error{QString::fromLatin1(code::FailedPrecondition),
                                           QStringLiteral("Batch senza database")});
    co_return co_await m_database->commit(*this);
}

Database::~Database() = default;

QString Database::newId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(20);
    auto *rng = QRandomGenerator::system();
    // bounded(62) gives 0 to 61, which covers the letters and digits and never the closing zero of
    // the array. Twenty picks give about 119 random bits.
    for (int i = 0; i < 20; ++i)
        id.append(QLatin1Char(alphabet[rng->bounded(62)]));
    return id;
}

// The arguments are taken by value so that they live in the coroutine's own frame; references
// could dangle once it suspends.
QCoro::Task<core::Status> Database::set(DocumentReference reference, Map data, SetOptions options) {
    WriteBatch b(this);
    b.set(reference, data, options);
    co_return co_await commit(std::move(b));
}

QCoro::Task<core::Status> Database::update(DocumentReference reference, Map fields) {
    WriteBatch b(this);
    b.update(reference, fields);
    co_return co_await commit(std::move(b));
}

QCoro::Task<core::Status> Database::update(DocumentReference reference, FieldUpdates fields) {
    WriteBatch b(this);
    b.update(reference, fields);
    co_return co_await commit(std::move(b));
}

QCoro::Task<core::Status> Database::remove(DocumentReference reference) {
    WriteBatch b(this);
    b.remove(reference);
    co_return co_await commit(std::move(b));
}

QCoro::Task<core::Result<DocumentReference>> Database::add(CollectionReference collection,
                                                           Map data) {
    if (!collection.isValid())
        co_return invalid(collection.error());
    const DocumentReference ref = collection.doc(newId());
    WriteBatch b(this);
    // This is a plain set with no check for an existing document, so it relies on newId() not
    // repeating an id.
    b.set(ref, data);
    const core::Status status = co_await commit(std::move(b));
    if (!status)
        co_return status.error();
    co_return ref;
}

namespace {

core::StreamError toStreamError(const core::Error &e) {
    return core::StreamError{e.code, e.message};
}

core::StreamError gone() {
    return core::StreamError{QString::fromLatin1(code::Unavailable),
                             QStringLiteral("Database chiuso")};
}

// The database a stream listens to: the shared owner while it lives; a database
// that was never owned by a shared_ptr is the caller's to keep alive.
Database *alive(const std::weak_ptr<Database> &weak, Database *raw) {
    if (auto strong = weak.lock())
        return strong.get();
    const std::weak_ptr<Database> none;
    // An expired weak_ptr still differs in ownership from an empty one, and owner_before shows it.
    // So a database that was shared and is gone gives null, while one that was never shared falls
    // back to the raw pointer.
    const bool wasShared = weak.owner_before(none) || none.owner_before(weak);
    return wasShared ? nullptr : raw;
}

} // namespace

core::Stream<DocumentSnapshot> Database::snapshots(const DocumentReference &reference) {
    // Only a weak reference is captured, so an unused stream does not keep the database alive. It
    // is empty if no shared_ptr owns this object.
    std::weak_ptr<Database> weak = weak_from_this();
    Database *raw = this;
    return core::Stream<DocumentSnapshot>::create(
        [weak, raw, reference](core::Observer<DocumentSnapshot> o) {
            Database *db = alive(weak, raw);
            if (!db) {
                o.error(gone());
                return core::Subscription();
            }
            // The returned registration is itself a core::Subscription, so ending the subscription
            // also stops the listener.
            return db->listen(
                reference, [o](const DocumentSnapshot &s) { o.next(s); },
                [o](const core::Error &e) { o.error(toStreamError(e)); });
        });
}

core::Stream<QuerySnapshot> Database::snapshots(const Query &query) {
    std::weak_ptr<Database> weak = weak_from_this();
    Database *raw = this;
    return core::Stream<QuerySnapshot>::create([weak, raw, query](core::Observer<QuerySnapshot> o) {
        // Checked when the lambda runs, not when the stream is made, since the database may be
        // gone by then.
        Database *db = alive(weak, raw);
        if (!db) {
            o.error(gone());
            return core::Subscription();
        }
        return db->listen(
            query, [o](const QuerySnapshot &s) { o.next(s); },
            [o](const core::Error &e) { o.error(toStreamError(e)); });
    });
}

} // namespace orv::db
