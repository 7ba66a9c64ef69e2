/*
 * Turns failed SQLite calls and caught exceptions into core::Error values that callers can tell
 * apart by name. It also keeps two per-thread facts: whether the latest sqliteError() met a lock,
 * and how many steps have failed. Statement::step() raises that count, and queryDirectly()
 * compares it before and after a read to discard one cut short.
 */
#include "platform/db/embedded/connection.h"

#include "platform/core/short_resources.h"
#include "platform/db/sqlite_memory.h"

#include <new>

namespace orv::db::embedded {

core::Error makeError(const char *code, const QString &message) {
    return core::Error{QString::fromLatin1(code), message};
}

core::Error invalid(const QString &message) {
    return makeError(code::InvalidArgument, message);
}

namespace {
thread_local bool t_lastErrorWasBusy = false;
thread_local quint64 t_stepFailures = 0;
} // namespace

quint64 stepFailures() {
    return t_stepFailures;
}

void noteStepFailure() {
    ++t_stepFailures;
}

bool lastErrorWasBusy() {
    return t_lastErrorWasBusy;
}

// sqlite3_errmsg() describes the latest call on db, so call this before running anything else on
// that connection.
core::Error sqliteError(sqlite3 *db, int rc, const QString &what) {
    // Extended codes keep the primary one in their low byte: SQLITE_BUSY_RECOVERY, 261, gives 5,
    // SQLITE_BUSY.
    const int primary = rc & 0xFF;
    // Set before the early return, so an error reported as memory short also replaces the earlier
    // value.
    t_lastErrorWasBusy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    if (sqliteMemoryShort(db, rc))
        return core::memoryShort();
    const char *codeName = code::Internal;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
        codeName = code::Unavailable;
        break;
    default:
        break;
    }
    // Another program's write (an import, say) holds the file: said plainly.
    const QString detail =
        t_lastErrorWasBusy ? QStringLiteral("database occupato da un altro programma, riprovare")
        : db               ? QString::fromUtf8(sqlite3_errmsg(db))
                           : QString::fromUtf8(sqlite3_errstr(rc));
    return makeError(codeName, QStringLiteral("%1: %2").arg(what, detail));
}

core::Error failureOf(std::exception_ptr failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        return core::memoryShort();
    } catch (const std::exception &e) {
        // Building the message can itself throw, and an exception leaving this noexcept function
        // would end the program.
        try {
            return makeError(code::Internal, QStringLiteral("Errore interno: %1").arg(e.what()));
        } catch (...) {
            return core::memoryShort();
        }
    } catch (...) {
    }
    try {
        return makeError(code::Internal, QStringLiteral("Errore interno"));
    } catch (...) {
        return core::memoryShort();
    }
}

} // namespace orv::db::embedded
