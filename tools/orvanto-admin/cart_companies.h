#pragma once

#include "platform/core/result.h"
#include "platform/db/database.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace orv::admin {

struct CartCompanies {
    // Carts and order lines given their company by this run.
    int filled = 0;
    // Those that had it already.
    int alreadySet = 0;
    // Those left without one, each with why ("app2Carrello/x: ...").
    QStringList unresolved;
};

// Gives the carts (`app2Carrello`) and order lines (`app2Ordini`) written
// before they carried the orderer's company their `azienda`: the company of
// the users document their `userRifRef` names. Those that have one are left
// alone, so running it again changes nothing; one whose user is missing or
// has no company is left as it is and named in `unresolved`. Writes in
// batches; a failed batch fails the run, and running it again completes it.
QCoro::Task<core::Result<CartCompanies>> fillCartCompanies(db::Database &database);

// The same on the embedded database file or a cloud database
// ("firestore://HOST:PORT/PROJECT"). A file is opened for writing only when
// some cart or line lacks its company: otherwise it is only read and stays
// byte for byte as it was.
QCoro::Task<core::Result<CartCompanies>> fillCartCompaniesAt(QString databasePath);

} // namespace orv::admin
