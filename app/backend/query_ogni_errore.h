#pragma once

#include "backend/backend.h"
#include "platform/core/stream.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

namespace orv {

namespace detail {

// The previous answer of a live list: its records and where each document's is.
template <typename R> struct RispostaPrecedente {
    QList<R> records;
    QHash<QString, int> posizioni;
};

// As `recordsOf`, reusing from `prima` the records of the documents the
// snapshot does not list as changed; `prima` becomes this answer.
template <typename R>
QList<R> recordsRiusati(const db::QuerySnapshot &snapshot, const RecordBuilder<R> &builder,
                        RispostaPrecedente<R> &prima) {
    for (const db::DecodeError &error : snapshot.decodeErrors)
        printSerializingError(error.reference.path(), error.message);
    QSet<QString> toccati;
    if (!prima.posizioni.isEmpty())
        for (const db::DocumentChange &c : snapshot.changes)
            toccati.insert(c.document.reference().path());
    QList<R> records;
    records.reserve(snapshot.docs.size());
    QHash<QString, int> posizioni;
    posizioni.reserve(snapshot.docs.size());
    for (const db::DocumentSnapshot &doc : snapshot.docs) {
        const QString path = doc.reference().path();
        if (!toccati.contains(path)) {
            const int v = prima.posizioni.value(path, -1);
            if (v >= 0 && v < prima.records.size()) {
                posizioni.insert(path, int(records.size()));
                records.append(prima.records[v]);
                continue;
            }
        }
        std::optional<R> record =
            safeGet([&] { return builder(doc); },
                    [&](const QString &failure) { printSerializingError(path, failure); });
        if (record) {
            posizioni.insert(path, int(records.size()));
            records.append(std::move(*record));
        }
    }
    // Shared with the answer, not copied.
    prima.records = records;
    prima.posizioni = std::move(posizioni);
    return records;
}

} // namespace detail

// Live, as `queryCollection`, but every error is passed on, also after the
// first list: for a page that drops its list on a later failure and waits for
// the query to deliver again.
template <typename R>
core::Stream<QList<R>> queryCollectionOgniErrore(const db::CollectionReference &collection,
                                                 RecordBuilder<R> recordBuilder,
                                                 QueryBuilder queryBuilder = {}, int limit = -1) {
    const db::Query query = detail::buildQuery(collection, queryBuilder, limit, false);
    return core::Stream<QList<R>>::create(
        [query, collection, recordBuilder](core::Observer<QList<R>> observer) {
            // The previous answer's records by document id: a document the
            // snapshot lists as unchanged keeps its record, so one changed
            // document of thousands reads one record.
            auto precedenti = std::make_shared<detail::RispostaPrecedente<R>>();
            return firestore().listen(
                query,
                [observer, recordBuilder, precedenti](const db::QuerySnapshot &snapshot) {
                    observer.next(detail::recordsRiusati<R>(snapshot, recordBuilder, *precedenti));
                },
                [observer, collection](const core::Error &error) {
                    detail::printQueryingError(collection, error);
                    observer.error(core::StreamError{error.code, error.message});
                });
        });
}

// The same for a record class: `queryOgniErrore<InfoUtentiRecord>(opzioni)`.
template <typename R> core::Stream<QList<R>> queryOgniErrore(const QueryOptions &options = {}) {
    return queryCollectionOgniErrore<R>(R::collection(), &R::fromSnapshot, options.queryBuilder,
                                        options.limit);
}

} // namespace orv
