#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orv::db {

// Whether SQLite's failure `rc` on `db` (which may be null) is memory running
// short: its own allocations, or the system refusing to map the log's shared
// index or to give a file's memory, which SQLite reports as a disk I/O error
// with the system's ENOMEM.
inline bool sqliteMemoryShort(sqlite3 *db, int rc) {
    const int primary = rc & 0xFF;
    if (primary == SQLITE_NOMEM || rc == SQLITE_IOERR_NOMEM)
        return true;
    if (!db)
        return false;
    // A connection without extended codes gave the primary code only.
    const int extended = sqlite3_extended_errcode(db);
    // A statement that could not be prepared for memory, stepped all the same.
    if (primary == SQLITE_MISUSE)
        return (extended & 0xFF) == SQLITE_NOMEM;
    if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN)
        return false;
    return extended == SQLITE_IOERR_NOMEM || sqlite3_system_errno(db) == ENOMEM;
}

// Whether a line of an integrity check says a page could not be read for
// memory ("unable to get the page. error code=7"): no verdict on the file.
inline bool checkLineShortOfMemory(const char *line) {
    for (const char *at = line; (at = std::strstr(at, "error code=")) != nullptr;) {
        at += std::strlen("error code=");
        const long rc = std::strtol(at, nullptr, 10);
        if ((rc & 0xFF) == SQLITE_NOMEM || rc == SQLITE_IOERR_NOMEM)
            return true;
    }
    return false;
}

} // namespace orv::db
