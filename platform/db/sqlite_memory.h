#pragma once

#include <sqlite3.h>

#include <cerrno>

namespace orv::db {

// Whether SQLite's failure `rc` on `db` (which may be null) is memory running
// short: its own allocations, or the system refusing to map the log's shared
// index or to give a file's memory, which SQLite reports as a disk I/O error
// with the system's ENOMEM.
inline bool sqliteMemoryShort(sqlite3 *db, int rc) {
    const int primary = rc & 0xFF;
    if (primary == SQLITE_NOMEM || rc == SQLITE_IOERR_NOMEM)
        return true;
    if (!db || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN))
        return false;
    // A connection without extended codes gave the primary code only.
    const int extended = sqlite3_extended_errcode(db);
    return extended == SQLITE_IOERR_NOMEM || sqlite3_system_errno(db) == ENOMEM;
}

} // namespace orv::db
