#pragma once

#include "backend/firestore.h"
#include "backend/schema/index.h"
#include "platform/auth/auth_service.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"
#include "platform/db/database.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace orv {

// Adds filters, orderings and cursors to the query of a collection.
// Inside a coroutine, give a capturing builder a name before the co_await: g++ 12 destroys the
// captures of a lambda (and the members of a braced temporary) inside co_await twice.
using QueryBuilder = std::function<db::Query(db::Query)>;

template <typename R>
using RecordBuilder = std::function<core::Result<R>(const db::DocumentSnapshot &)>;

// Options of the query functions. limit >= 1 caps the documents read; 0 or less means no cap.
// singleRecord reads at most one document.
struct QueryOptions {
    QueryBuilder queryBuilder;
    int limit = -1;
    bool singleRecord = false;
};

// An equality filter only when there is a value: an absent (or null) value adds no condition.
// A plain where(..., Equal, ...) never drops its filter; use this where "none" means "any".
db::Query whereEqualsIfPresent(const db::Query &query, const db::FieldPath &field,
                               const QVariant &value);
template <typename T>
db::Query whereEqualsIfPresent(const db::Query &query, const db::FieldPath &field,
                               const std::optional<T> &value) {
    return value ? whereEqualsIfPresent(query, field, QVariant::fromValue(*value)) : query;
}

// From this many documents the records of an answer are read on a worker thread, so that
// the UI thread goes on meanwhile (the record builders read only their snapshot).
inline constexpr int kDocumentiLetturaInSottofondo = 200;

namespace detail {

// Runs `lavoro` on a worker thread and resumes the caller on its own thread once it is done.
QCoro::Task<void> suUnAltroThread(std::function<void()> lavoro);

db::Query buildQuery(const db::CollectionReference &collection, const QueryBuilder &queryBuilder,
                     int limit, bool singleRecord);
// "Error serializing doc <path>:\n<failure>"
void printSerializingError(const QString &path, const QString &failure);
// "Error querying <collection>: <error>"
void printQueryingError(const db::CollectionReference &collection, const core::Error &error);

template <typename R>
QList<R> recordsOf(const db::QuerySnapshot &snapshot, const RecordBuilder<R> &builder) {
    for (const db::DecodeError &error : snapshot.decodeErrors)
        printSerializingError(error.reference.path(), error.message);
    QList<R> records;
    records.reserve(snapshot.docs.size());
    for (const db::DocumentSnapshot &doc : snapshot.docs) {
        const QString path = doc.reference().path();
        std::optional<R> record =
            safeGet([&] { return builder(doc); },
                    [&](const QString &failure) { printSerializingError(path, failure); });
        if (record)
            records.append(std::move(*record));
    }
    return records;
}

} // namespace detail

// Live: a new list of records at every change of the result. Unreadable documents are left out
// (with a console line). A failed query is printed; failing before its first list it ends the
// stream with the error (the page shows its read failure instead of waiting for ever), failing
// later it leaves the last list in place.
template <typename R>
core::Stream<QList<R>>
queryCollection(const db::CollectionReference &collection, RecordBuilder<R> recordBuilder,
                QueryBuilder queryBuilder = {}, int limit = -1, bool singleRecord = false) {
    const db::Query query = detail::buildQuery(collection, queryBuilder, limit, singleRecord);
    return core::Stream<QList<R>>::create(
        [query, collection, recordBuilder](core::Observer<QList<R>> observer) {
            auto delivered = std::make_shared<bool>(false);
            return firestore().listen(
                query,
                [observer, recordBuilder, delivered](const db::QuerySnapshot &snapshot) {
                    *delivered = true;
                    observer.next(detail::recordsOf<R>(snapshot, recordBuilder));
                },
                [observer, collection, delivered](const core::Error &error) {
                    detail::printQueryingError(collection, error);
                    if (!*delivered)
                        observer.error(core::StreamError{error.code, error.message});
                });
        });
}

// One read. A failed read fails the result.
template <typename R>
QCoro::Task<core::Result<QList<R>>>
queryCollectionOnce(db::CollectionReference collection, RecordBuilder<R> recordBuilder,
                    QueryBuilder queryBuilder = {}, int limit = -1, bool singleRecord = false) {
    const db::Query query = detail::buildQuery(collection, queryBuilder, limit, singleRecord);
    core::Result<db::QuerySnapshot> snapshot = co_await firestore().get(query);
    if (!snapshot.ok())
        co_return snapshot.error();
    if (snapshot.value().size() < kDocumentiLetturaInSottofondo)
        co_return detail::recordsOf<R>(snapshot.value(), recordBuilder);
    auto records = std::make_shared<QList<R>>();
    const auto leggi = [records, letto = snapshot.value(), recordBuilder] {
        *records = detail::recordsOf<R>(letto, recordBuilder);
    };
    co_await detail::suUnAltroThread(leggi);
    co_return std::move(*records);
}

// The number of matching documents, counted by the database. A failure is printed and fails
// the result.
QCoro::Task<core::Result<qint64>> queryCollectionCount(db::CollectionReference collection,
                                                       QueryBuilder queryBuilder = {});

// The query functions of the collections.
core::Stream<QList<UsersRecord>> queryUsersRecord(QueryOptions options = {});
QCoro::Task<core::Result<QList<UsersRecord>>> queryUsersRecordOnce(QueryOptions options = {});
QCoro::Task<core::Result<qint64>> queryUsersRecordCount(QueryBuilder queryBuilder = {});
core::Stream<QList<InfoUtentiRecord>> queryInfoUtentiRecord(QueryOptions options = {});
// At most one document.
QCoro::Task<core::Result<QList<InfoUtentiRecord>>>
queryInfoUtentiRecordOnce(QueryBuilder queryBuilder = {});
core::Stream<QList<ListeRecord>> queryListeRecord(QueryOptions options = {});
QCoro::Task<core::Result<QList<ListeRecord>>> queryListeRecordOnce(QueryOptions options = {});
core::Stream<QList<TutteLeRichiesteRecord>> queryTutteLeRichiesteRecord(QueryOptions options = {});
QCoro::Task<core::Result<QList<TutteLeRichiesteRecord>>>
queryTutteLeRichiesteRecordOnce(QueryOptions options = {});
core::Stream<QList<TimeComputoGiornalieroRecord>>
queryTimeComputoGiornalieroRecord(QueryOptions options = {});
QCoro::Task<core::Result<QList<TimeComputoGiornalieroRecord>>>
queryTimeComputoGiornalieroRecordOnce(QueryOptions options = {});
// At most one document.
QCoro::Task<core::Result<QList<TimbratureRecord>>>
queryTimbratureRecordOnce(QueryBuilder queryBuilder = {});
core::Stream<QList<RichiesteRecord>> queryRichiesteRecord(QueryOptions options = {});
core::Stream<QList<RichiesteTimbratureRecord>>
queryRichiesteTimbratureRecord(QueryOptions options = {});
core::Stream<QList<RichiestaTrasfertaRecord>>
queryRichiestaTrasfertaRecord(QueryOptions options = {});
core::Stream<QList<FerieRecord>> queryFerieRecord(QueryOptions options = {});
// At most two documents.
QCoro::Task<core::Result<QList<FerieRecord>>> queryFerieRecordOnce(QueryBuilder queryBuilder = {});
core::Stream<QList<DocumentiRecord>> queryDocumentiRecord(QueryOptions options = {});
QCoro::Task<core::Result<QList<DocumentiRecord>>>
queryDocumentiRecordOnce(QueryOptions options = {});
core::Stream<QList<DocCategorieRecord>> queryDocCategorieRecord(QueryOptions options = {});
QCoro::Task<core::Result<QList<DocCategorieRecord>>>
queryDocCategorieRecordOnce(QueryOptions options = {});
core::Stream<QList<AziendePubblicheRecord>> queryAziendePubblicheRecord(QueryOptions options = {});
QCoro::Task<core::Result<QList<AziendePubblicheRecord>>>
queryAziendePubblicheRecordOnce(QueryOptions options = {});
core::Stream<QList<GruppiAziendeRsppRecord>>
queryGruppiAziendeRsppRecord(QueryOptions options = {});
core::Stream<QList<App2MenuRecord>> queryApp2MenuRecord(QueryOptions options = {});
QCoro::Task<core::Result<QList<App2MenuRecord>>> queryApp2MenuRecordOnce(QueryOptions options = {});
core::Stream<QList<App2OrdiniRecord>> queryApp2OrdiniRecord(QueryOptions options = {});
core::Stream<QList<App2OrdiniRaggruppatiRecord>>
queryApp2OrdiniRaggruppatiRecord(QueryOptions options = {});
core::Stream<QList<App2CarrelloRecord>> queryApp2CarrelloRecord(QueryOptions options = {});
// At most 250 documents.
QCoro::Task<core::Result<QList<App2CarrelloRecord>>>
queryApp2CarrelloRecordOnce(QueryBuilder queryBuilder = {});

// The signed-in account's users record, kept process-wide; absent when signed out or before
// the first sign-in has found it.
std::optional<UsersRecord> currentUserRecord();
void setCurrentUserRecord(std::optional<UsersRecord> record);

// Makes sure the account has its document in "users" and keeps it as the current users
// record. `currentAccount` is the sign-in service's current account, whose e-mail and display
// name stand in for the ones `user` lacks. A refused creation is printed and the sign-in goes
// on; any other failure fails the result.
QCoro::Task<core::Status> maybeCreateUser(auth::AuthUser user,
                                          std::optional<auth::AuthUser> currentAccount = {});

// Copies a changed sign-in e-mail into the current users document; nothing without one.
QCoro::Task<core::Status> updateUserDocument(QString email);

} // namespace orv
