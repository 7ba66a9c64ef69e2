#pragma once

#include "backend/backend.h"
#include "platform/core/stream.h"

#include <QList>

namespace orv {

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
            return firestore().listen(
                query,
                [observer, recordBuilder](const db::QuerySnapshot &snapshot) {
                    observer.next(detail::recordsOf<R>(snapshot, recordBuilder));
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
