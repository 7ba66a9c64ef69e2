/*
 * Stands between a page and the real database, hands each call on to it, and keeps the arrival
 * time and size of query answers. One-shot and live queries both end in nota(), which files them
 * by collection; arrivoDati() then reads that list back. Reads of a single document, counts and
 * writes pass through without being timed.
 */
#include "bench/pages/database_cronometrata.h"

#include <QCoro/QCoroTask>

namespace orv::bench {

// Starting from -1 lets an empty answer count, and the strict comparison keeps the earliest among
// equals: answers of 0, 30 and 30 documents at 12, 40 and 55 ms give 40.
qint64 DatabaseCronometrata::arrivoDati(const QString &raccolta) const {
    const QList<Risposta> risposte = m_risposte.value(raccolta);
    qint64 quando = -1;
    int massimo = -1;
    for (const Risposta &r : risposte) {
        if (r.documenti > massimo) {
            massimo = r.documenti;
            quando = r.ms;
        }
    }
    return quando;
}

void DatabaseCronometrata::nota(const QString &raccolta, int documenti) {
    m_risposte[raccolta].append(Risposta{m_orologio->elapsed(), documenti});
}

QCoro::Task<core::Result<db::DocumentSnapshot>>
DatabaseCronometrata::get(db::DocumentReference reference, db::Source source) {
    co_return co_await m_vera->get(std::move(reference), source);
}

QCoro::Task<core::Result<db::QuerySnapshot>> DatabaseCronometrata::get(db::Query query,
                                                                       db::Source source) {
    // Read now, because the query is moved away on the next line.
    const QString raccolta = query.collection().id();
    auto esito = co_await m_vera->get(std::move(query), source);
    if (esito.ok())
        nota(raccolta, esito.value().size());
    co_return esito;
}

QCoro::Task<core::Result<qint64>> DatabaseCronometrata::count(db::Query query) {
    co_return co_await m_vera->count(std::move(query));
}

QCoro::Task<core::Status> DatabaseCronometrata::commit(db::WriteBatch batch) {
    // The batch was made on this database: hand its writes to the real one.
    db::WriteBatch copia = m_vera->batch();
    // Replayed in their order, so that a later write to the same document still wins.
    for (const db::WriteBatch::Write &w : batch.writes()) {
        switch (w.type) {
        case db::WriteBatch::Write::Type::Set:
            copia.set(w.reference, w.data, db::SetOptions{w.merge});
            break;
        case db::WriteBatch::Write::Type::Update:
            copia.update(w.reference, w.updates);
            break;
        case db::WriteBatch::Write::Type::Delete:
            copia.remove(w.reference);
            break;
        }
    }
    co_return co_await m_vera->commit(std::move(copia));
}

db::ListenerRegistration
DatabaseCronometrata::listen(const db::DocumentReference &reference,
                             std::function<void(const db::DocumentSnapshot &)> onSnapshot,
                             std::function<void(const core::Error &)> onError) {
    return m_vera->listen(reference, std::move(onSnapshot), std::move(onError));
}

db::ListenerRegistration
DatabaseCronometrata::listen(const db::Query &query,
                             std::function<void(const db::QuerySnapshot &)> onSnapshot,
                             std::function<void(const core::Error &)> onError) {
    const QString raccolta = query.collection().id();
    // The callback holds `this`, so this object must outlive the registration. The answer is noted
    // before the page's handler runs, which leaves the handler's own work out of the time.
    return m_vera->listen(
        query,
        [this, raccolta, onSnapshot = std::move(onSnapshot)](const db::QuerySnapshot &s) {
            nota(raccolta, s.size());
            onSnapshot(s);
        },
        std::move(onError));
}

} // namespace orv::bench
