#pragma once

#include "platform/core/result.h"

#include <QString>

namespace orv::admin {

// Every command but import works on a database that is there already: opening
// a missing path would make an empty database in its place, and an export of
// it would replace the last good backup with an empty one.
core::Status requireExistingDatabase(const QString &databasePath);

// Where an export to `output` is written: the file itself, or for a symbolic
// link the file it leads to, so that the link stays a link. Refused when that
// file is the database or one of its companion files (its recent writes' log
// and index, its journal, the import's staging copy and its own).
core::Result<QString> exportDestination(const QString &databasePath, const QString &output);

} // namespace orv::admin
