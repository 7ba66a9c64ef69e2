/*
 * Builds Firestore queries for the record classes and keeps the current account's users record in
 * one slot for the process. The list queries are generated by macros that hand a record's
 * collection and parser to the generic functions. At sign-in, maybeCreateUser reads, aligns or
 * creates the users document and fills the slot, from which updateUserDocument later takes the
 * document to write.
 */
#include "backend/backend.h"

#include "backend/lettura_record_utente.h"
#include "platform/core/clock.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

namespace orv {

db::Query whereEqualsIfPresent(const db::Query &query, const db::FieldPath &field,
                               const QVariant &value) {
    // An absent value means no filter, not a search for null: the query comes back unchanged and
    // matches as much as before.
    if (schema::isNullValue(value))
        return query;
    return query.where(field, db::Op::Equal, valueToFirestore(value));
}

namespace detail {

db::Query buildQuery(const db::CollectionReference &collection, const QueryBuilder &queryBuilder,
                     int limit, bool singleRecord) {
    db::Query query = queryBuilder ? queryBuilder(collection.query()) : collection.query();
    // A single record wins over the limit: (10, true) and (-1, true) both give 1, while (250,
    // false) gives 250. Zero counts like a negative number, so (0, false) and (-1, false) add no
    // limit and leave the builder's query as it is.
    if (limit > 0)
        query = query.limit(singleRecord ? 1 : limit);
    else if (singleRecord)
        query = query.limit(1);
    return query;
}

QCoro::Task<void> suUnAltroThread(std::function<void()> lavoro) {
    // Shared because the pool takes the job as a std::function, which must be copyable, while a
    // QPromise can only be moved. finish() on the pool's thread completes the future; until then
    // the awaiting coroutine is suspended and its own thread is not blocked.
    auto promessa = std::make_shared<QPromise<void>>();
    QFuture<void> fatto = promessa->future();
    promessa->start();
    QThreadPool::globalInstance()->start([promessa, lavoro = std::move(lavoro)] {
        lavoro();
        promessa->finish();
    });
    co_await fatto;
}

void printSerializingError(const QString &path, const QString &failure) {
    qWarning().noquote() << QStringLiteral("Error serializing doc ") + path +
                                QStringLiteral(":\n") + failure;
}

void printQueryingError(const db::CollectionReference &collection, const core::Error &error) {
    qWarning().noquote() << QStringLiteral("Error querying CollectionReference(") +
                                collection.path() + QStringLiteral("): ") + error.code +
                                QStringLiteral(": ") + error.message;
}

} // namespace detail

QCoro::Task<core::Result<qint64>> queryCollectionCount(db::CollectionReference collection,
                                                       QueryBuilder queryBuilder) {
    // With -1 and false no limit is added, so the count covers whatever the builder lets through.
    // A failure is both logged and returned to the caller.
    const db::Query query = detail::buildQuery(collection, queryBuilder, -1, false);
    core::Result<qint64> count = co_await firestore().count(query);
    if (!count.ok())
        detail::printQueryingError(collection, count.error());
    co_return count;
}

// Binds the generic queries to one record class.
#define ORV_QUERY_LIVE(Class)                                                                      \
    core::Stream<QList<Class>> query##Class(QueryOptions options) {                                \
        return queryCollection<Class>(Class::collection(), &Class::fromSnapshot,                   \
                                      options.queryBuilder, options.limit, options.singleRecord);  \
    }
// The one-time counterpart has Once at the end of its name: for UsersRecord it defines
// queryUsersRecordOnce.
#define ORV_QUERY_ONCE(Class)                                                                      \
    QCoro::Task<core::Result<QList<Class>>> query##Class##Once(QueryOptions options) {             \
        return queryCollectionOnce<Class>(Class::collection(), &Class::fromSnapshot,               \
                                          options.queryBuilder, options.limit,                     \
                                          options.singleRecord);                                   \
    }
// Callers of this form choose only the filter. The limit and the single-record flag are fixed per
// class in the list below, such as 250 and false for App2CarrelloRecord.
#define ORV_QUERY_ONCE_FIXED(Class, fixedLimit, fixedSingle)                                       \
    QCoro::Task<core::Result<QList<Class>>> query##Class##Once(QueryBuilder queryBuilder) {        \
        return queryCollectionOnce<Class>(Class::collection(), &Class::fromSnapshot,               \
                                          std::move(queryBuilder), fixedLimit, fixedSingle);       \
    }

ORV_QUERY_LIVE(UsersRecord)
ORV_QUERY_ONCE(UsersRecord)
ORV_QUERY_LIVE(InfoUtentiRecord)
ORV_QUERY_ONCE_FIXED(InfoUtentiRecord, -1, true)
ORV_QUERY_LIVE(ListeRecord)
ORV_QUERY_ONCE(ListeRecord)
ORV_QUERY_LIVE(TutteLeRichiesteRecord)
ORV_QUERY_ONCE(TutteLeRichiesteRecord)
ORV_QUERY_LIVE(TimeComputoGiornalieroRecord)
ORV_QUERY_ONCE(TimeComputoGiornalieroRecord)
ORV_QUERY_ONCE_FIXED(TimbratureRecord, -1, true)
ORV_QUERY_LIVE(RichiesteRecord)
ORV_QUERY_LIVE(RichiesteTimbratureRecord)
ORV_QUERY_LIVE(RichiestaTrasfertaRecord)
ORV_QUERY_LIVE(FerieRecord)
ORV_QUERY_ONCE_FIXED(FerieRecord, 2, false)
ORV_QUERY_LIVE(DocumentiRecord)
ORV_QUERY_ONCE(DocumentiRecord)
ORV_QUERY_LIVE(DocCategorieRecord)
ORV_QUERY_ONCE(DocCategorieRecord)
ORV_QUERY_LIVE(AziendePubblicheRecord)
ORV_QUERY_ONCE(AziendePubblicheRecord)
ORV_QUERY_LIVE(GruppiAziendeRsppRecord)
ORV_QUERY_LIVE(App2MenuRecord)
ORV_QUERY_ONCE(App2MenuRecord)
ORV_QUERY_LIVE(App2OrdiniRecord)
ORV_QUERY_LIVE(App2OrdiniRaggruppatiRecord)
ORV_QUERY_LIVE(App2CarrelloRecord)
ORV_QUERY_ONCE_FIXED(App2CarrelloRecord, 250, false)

QCoro::Task<core::Result<qint64>> queryUsersRecordCount(QueryBuilder queryBuilder) {
    return queryCollectionCount(UsersRecord::collection(), std::move(queryBuilder));
}

namespace {
// Two writers share this slot: maybeCreateUser at sign-in and authenticatedUserStream for the
// records it delivers. The later one wins.
std::optional<UsersRecord> &currentUsersRecordSlot() {
    static std::optional<UsersRecord> record;
    return record;
}

template <typename T> std::optional<T> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<T>(text);
}
// The maps are built in plain functions: g++ 12 destroys braced temporaries inside co_await
// twice.
db::Map newUserData(const auth::AuthUser &user,
                    const std::optional<auth::AuthUser> &currentAccount) {
    // The sources are tried in order until one is not empty: the credential, the service's current
    // account, then the first provider. With the first two empty and providers A and B, the
    // address is A's. The display name has only the first two sources.
    QString email = user.email;
    if (email.isEmpty() && currentAccount)
        email = currentAccount->email;
    if (email.isEmpty() && !user.providers.isEmpty())
        email = user.providers.first().email;
    QString displayName = user.displayName;
    if (displayName.isEmpty() && currentAccount)
        displayName = currentAccount->displayName;
    return createUsersRecordData({
        .email = nonEmpty<QString>(email),
        .displayName = nonEmpty<QString>(displayName),
        .uid = nonEmpty<QString>(user.uid),
        .createdTime = core::clock().now().toLocalTime(),
        .phoneNumber = nonEmpty<QString>(user.phoneNumber),
        .photoUrl = nonEmpty<QString>(user.photoUrl),
    });
}

db::Map emailOnlyData(const QString &email) {
    return createUsersRecordData({.email = email});
}

} // namespace

std::optional<UsersRecord> currentUserRecord() {
    return currentUsersRecordSlot();
}

void setCurrentUserRecord(std::optional<UsersRecord> record) {
    currentUsersRecordSlot() = std::move(record);
}

QCoro::Task<core::Status> maybeCreateUser(auth::AuthUser user,
                                          std::optional<auth::AuthUser> currentAccount) {
    const db::DocumentReference reference = UsersRecord::collection().doc(user.uid);
    core::Result<db::DocumentSnapshot> existing = co_await firestore().get(reference);
    // A failed read must not pass for a missing document: going on would reach set() below, which
    // could overwrite the data of an existing one.
    if (!existing.ok())
        co_return existing.error();
    if (existing.value().exists()) {
        core::Result<UsersRecord> record = UsersRecord::fromSnapshot(existing.value());
        if (!record.ok())
            co_return record.error();
        // The account's address is the one the sign-in verified (a change
        // confirmed while the program was closed included): the record follows it.
        const QString indirizzo = user.email.trimmed();
        // A difference only in case or outer blanks causes no write, and an account without an
        // address leaves the record's own in place.
        if (!indirizzo.isEmpty() &&
            indirizzo.compare(record.value().email().trimmed(), Qt::CaseInsensitive) != 0) {
            const db::Map data = emailOnlyData(indirizzo);
            const core::Status scritto = co_await firestore().update(reference, data);
            if (scritto.ok()) {
                // Read again so that the record kept in memory carries the new address. If this
                // read or its parsing fails, the record read first is kept, and the sign-in goes
                // on either way.
                core::Result<db::DocumentSnapshot> riletto = co_await firestore().get(reference);
                if (riletto.ok() && riletto.value().exists()) {
                    core::Result<UsersRecord> aggiornato =
                        UsersRecord::fromSnapshot(riletto.value());
                    if (aggiornato.ok())
                        record = std::move(aggiornato);
                }
            } else {
                qWarning().noquote() << QStringLiteral("maybeCreateUser: email del doc utente non "
                                                       "allineata (") +
                                            scritto.error().code + QStringLiteral("): ") + user.uid;
            }
        }
        setCurrentUserRecord(record.value());
        co_return core::Status();
    }

    // Reached only when the read succeeded and found no document, so an existing record keeps its
    // creation time. The map is complete before the await below.
    const db::Map data = newUserData(user, currentAccount);
    const core::Status written = co_await firestore().set(reference, data);
    if (!written.ok()) {
        qWarning().noquote() << QStringLiteral("maybeCreateUser: creazione doc users negata (") +
                                    written.error().code +
                                    QStringLiteral("), proseguo senza doc per ") + user.uid;
        // A page waiting for the record says it cannot be had, while its
        // listener keeps waiting for one written later.
        impostaLetturaRecordUtenteFallita(true);
        // Reported as success, so the caller treats the sign-in as complete; currentUserRecord()
        // stays as it was.
        co_return core::Status();
    }
    // The record is made from the data just written, which spares a second read.
    core::Result<UsersRecord> record = UsersRecord::getDocumentFromData(data, reference);
    if (!record.ok())
        co_return record.error();
    setCurrentUserRecord(record.value());
    co_return core::Status();
}

QCoro::Task<core::Status> updateUserDocument(QString email) {
    // The copy keeps the document reference valid while the write is awaited, even if the slot is
    // replaced meanwhile. Without a current record nothing is written and the status is still
    // success, so callers cannot take success as proof of a write. The slot itself is not changed
    // here.
    const std::optional<UsersRecord> current = currentUserRecord();
    if (!current)
        co_return core::Status();
    const db::Map data = emailOnlyData(email);
    co_return co_await firestore().update(current->reference(), data);
}

} // namespace orv
