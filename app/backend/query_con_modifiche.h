#pragma once

#include "backend/backend.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <memory>

namespace orv {

// How one record changed since the previous list of the same query.
struct ModificaRecord {
    enum class Tipo { aggiunto, modificato, rimosso };
    Tipo tipo = Tipo::aggiunto;
    // The document's id.
    QString id;
    // Its position in the previous list (-1 when added) and in the new one
    // (-1 when removed): positions in the lists of records, not of documents,
    // so unreadable documents left out do not shift them.
    int vecchiaPos = -1;
    int nuovaPos = -1;
};

// A live query's answer: the records, their documents' ids in the same order,
// and what changed since the previous answer (everything added in the first).
template <typename R> struct RecordConModifiche {
    QList<R> records;
    QStringList ids;
    QList<ModificaRecord> modifiche;
    bool prima = true;
};

namespace detail {

// The records of a snapshot with the changes between the ids of the previous
// answer and these. A document that becomes readable counts as added, one that
// stops being readable as removed. A document the snapshot lists as unchanged
// keeps its record of `precedenti` (the previous answer's records, in the
// positions of `prima`): one changed document of thousands reads one record.
template <typename R>
RecordConModifiche<R> recordConModifiche(const db::QuerySnapshot &snapshot,
                                         const RecordBuilder<R> &builder,
                                         const QHash<QString, int> &prima, bool primaRisposta,
                                         const QList<R> &precedenti = {}) {
    RecordConModifiche<R> out;
    out.prima = primaRisposta;
    for (const db::DecodeError &error : snapshot.decodeErrors)
        printSerializingError(error.reference.path(), error.message);
    out.records.reserve(snapshot.docs.size());
    out.ids.reserve(snapshot.docs.size());
    QHash<QString, int> dopo;
    dopo.reserve(snapshot.docs.size());
    QSet<QString> toccati;
    if (!primaRisposta) {
        for (const db::DocumentChange &c : snapshot.changes)
            toccati.insert(c.document.id());
    }
    for (const db::DocumentSnapshot &doc : snapshot.docs) {
        const QString id = doc.id();
        if (!primaRisposta && !toccati.contains(id)) {
            const int v = prima.value(id, -1);
            if (v >= 0 && v < precedenti.size()) {
                dopo.insert(id, int(out.records.size()));
                out.ids.append(id);
                out.records.append(precedenti[v]);
                continue;
            }
        }
        std::optional<R> record =
            safeGet([&] { return builder(doc); },
                    [&](const QString &failure) {
                        printSerializingError(doc.reference().path(), failure);
                    });
        if (!record)
            continue;
        dopo.insert(id, int(out.records.size()));
        out.ids.append(id);
        out.records.append(std::move(*record));
    }
    using Tipo = ModificaRecord::Tipo;
    for (const db::DocumentChange &c : snapshot.changes) {
        const QString id = c.document.id();
        const int v = prima.value(id, -1);
        const int n = dopo.value(id, -1);
        if (v < 0 && n < 0)
            continue;
        Tipo tipo = Tipo::modificato;
        if (v < 0)
            tipo = Tipo::aggiunto;
        else if (n < 0)
            tipo = Tipo::rimosso;
        out.modifiche.append(ModificaRecord{tipo, id, v, n});
    }
    return out;
}

} // namespace detail

// Where a live query reads the records of its first answer when the answer is
// long. Later answers read only the changed documents, always on the UI thread.
enum class PrimaLettura {
    // At once, before the answer is passed on.
    subito,
    // On a worker thread: the UI thread goes on meanwhile and the answer is
    // passed on when read; answers that come meanwhile follow it in order.
    inSottofondo,
};

// Live, as `queryCollection`, with the change list beside the records.
template <typename R>
core::Stream<RecordConModifiche<R>>
queryCollectionConModifiche(const db::CollectionReference &collection,
                            RecordBuilder<R> recordBuilder, QueryBuilder queryBuilder = {},
                            int limit = -1, PrimaLettura lettura = PrimaLettura::subito) {
    const db::Query query = detail::buildQuery(collection, queryBuilder, limit, false);
    return core::Stream<RecordConModifiche<R>>::create(
        [query, collection, recordBuilder,
         lettura](core::Observer<RecordConModifiche<R>> observer) {
            struct Stato {
                bool consegnato = false;
                // A first answer is being read on a worker thread; the
                // snapshots that come meanwhile wait here, in order.
                bool inLettura = false;
                QList<db::QuerySnapshot> inAttesa;
                QHash<QString, int> posizioni;
                QList<R> records;
            };
            auto stato = std::make_shared<Stato>();
            const auto consegna = [observer, stato](const RecordConModifiche<R> &r) {
                stato->consegnato = true;
                stato->records = r.records;
                stato->posizioni.clear();
                stato->posizioni.reserve(r.ids.size());
                for (int i = 0; i < r.ids.size(); ++i)
                    stato->posizioni.insert(r.ids[i], i);
                observer.next(r);
            };
            const auto leggiQui = [recordBuilder, stato, consegna](const db::QuerySnapshot &s) {
                consegna(detail::recordConModifiche<R>(s, recordBuilder, stato->posizioni,
                                                       !stato->consegnato, stato->records));
            };
            return firestore().listen(
                query,
                [observer, recordBuilder, stato, consegna, leggiQui,
                 lettura](const db::QuerySnapshot &snapshot) {
                    if (stato->inLettura) {
                        stato->inAttesa.append(snapshot);
                        return;
                    }
                    if (stato->consegnato || lettura == PrimaLettura::subito ||
                        snapshot.size() < kDocumentiLetturaInSottofondo) {
                        leggiQui(snapshot);
                        return;
                    }
                    stato->inLettura = true;
                    QThreadPool::globalInstance()->start(
                        [observer, snapshot, recordBuilder, stato, consegna, leggiQui] {
                            auto letti = std::make_shared<RecordConModifiche<R>>(
                                detail::recordConModifiche<R>(snapshot, recordBuilder, {}, true));
                            // Back on the UI thread, unless the listener was
                            // closed meanwhile.
                            QMetaObject::invokeMethod(
                                QCoreApplication::instance(),
                                [observer, letti, stato, consegna, leggiQui] {
                                    stato->inLettura = false;
                                    consegna(*letti);
                                    // Each waiting snapshot is taken out before it
                                    // is read: its delivery may close the listener.
                                    while (!observer.closed() && !stato->inAttesa.isEmpty())
                                        leggiQui(stato->inAttesa.takeFirst());
                                },
                                Qt::QueuedConnection);
                        });
                },
                [observer, collection, stato](const core::Error &error) {
                    detail::printQueryingError(collection, error);
                    if (!stato->consegnato && !stato->inLettura)
                        observer.error(core::StreamError{error.code, error.message});
                });
        });
}

// The same for a record class: `queryConModifiche<InfoUtentiRecord>(opzioni)`.
template <typename R>
core::Stream<RecordConModifiche<R>> queryConModifiche(const QueryOptions &options = {},
                                                      PrimaLettura lettura = PrimaLettura::subito) {
    return queryCollectionConModifiche<R>(R::collection(), &R::fromSnapshot, options.queryBuilder,
                                          options.limit, lettura);
}

} // namespace orv
