#pragma once

#include "platform/core/result.h"

#include <QString>

#include <cstdint>

namespace orv::admin {

// What the file system shows of a database file and of the files beside it.
// A read without locks (SQLite's immutable mode, where the folder may not be
// written) sees one state of the file only if nothing moved between its
// first and its last read: the state is taken before and after, and compared
// (and so are the pages read, which coarse file times cannot stand in for).
struct FileState {
    struct Beside {
        bool exists = false;
        qint64 size = 0;
        bool operator==(const Beside &) const = default;
    };
    bool found = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    // The header's change counter, which each committed write moves.
    std::uint32_t changeCounter = 0;
    Beside wal;
    Beside shm;
    Beside journal;
    // A journal that still holds a transaction (its header not cleared):
    // the file holds that transaction's changes until it is rolled back.
    bool hotJournal = false;

    bool operator==(const FileState &) const = default;
};

FileState fileStateOf(const QString &path);

// Why a read without locks cannot be trusted at this state, or nothing:
// the recent writes' log holds writes not in the file, or a write was left
// half done (a hot journal that only a writer could roll back).
core::Status refuseUnlockedRead(const QString &path, const FileState &state);

// The file moved between the first and the last read.
core::Error changedWhileRead(const QString &path);

// Removes the empty log and its index beside `path` that were not there at
// `before`, when no connection has the file open: SQLite leaves them when the
// last connection could not map the index to clean up on closing (memory
// short). Nothing is removed that holds a write or that anyone uses.
void removeLeftoverLog(const QString &path, const FileState &before);

} // namespace orv::admin
