#pragma once

#include "platform/db/database.h"

#include <memory>

namespace orv {

// The database the application reads and writes, set once by the start-up (and by tests).
// Reading it before it is set is a programming error and stops the program.
db::Database &firestore();
bool hasFirestore();
void setFirestore(std::shared_ptr<db::Database> database);

// The composite indexes the application's queries need (a Qt resource in the
// shape the cloud database deploys); the embedded database answers from them.
QString indexDefinitionsFile();

} // namespace orv
