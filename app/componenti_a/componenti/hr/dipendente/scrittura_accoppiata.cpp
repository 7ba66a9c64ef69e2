/*
 * Queues two updates in one write batch and returns the single status of its commit.
 */
#include "componenti_a/componenti/hr/dipendente/scrittura_accoppiata.h"

#include "backend/firestore.h"
#include "platform/db/database.h"

namespace orv {

QCoro::Task<core::Status> salvaSuEntrambe(db::Map datiInfoUtenti, db::Map datiUsers,
                                          db::DocumentReference infoUtenti,
                                          db::DocumentReference users) {
    db::WriteBatch batch = firestore().batch();
    // Nothing is written before the commit. An update needs an existing document, so if either is
    // missing both stay unchanged.
    batch.update(infoUtenti, datiInfoUtenti);
    batch.update(users, datiUsers);
    co_return co_await batch.commit();
}

} // namespace orv
