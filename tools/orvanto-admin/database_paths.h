#pragma once

#include "platform/core/result.h"

#include <QByteArray>
#include <QString>

namespace orv::admin {

// Every command but import works on a database that is there already and
// holds something: opening a missing path would make an empty database in
// its place, and so would opening a file cut to nothing ("Database
// danneggiato: ... (il file è vuoto)", as `check` says); an export of it
// would replace the last good backup with an empty one. A folder, a device
// or a pipe is no database either.
core::Status requireExistingDatabase(const QString &databasePath);

// The name under which SQLite opens the file `path` as named: a name that
// starts with "file:" SQLite would take for an address, whose options may
// name another file or none ("file:a.db?mode=memory"); "./" keeps it a name.
QString sqliteName(const QString &path);
QByteArray sqliteFileName(const QString &path);

// Where an export goes.
struct ExportOutput {
    enum class Kind {
        // A file (new, or a regular file replaced whole); for a symbolic
        // link the file it leads to, so that the link stays a link.
        Replaced,
        // A character device or a FIFO: written as it is, as standard output
        // is, never replaced by a file.
        Written,
    };
    QString path;
    Kind kind = Kind::Replaced;
};

// Where an export to `output` is written. The folder of the path is
// resolved as the kernel does (a linked folder followed by ".." leads to
// the link's target's parent). Refused when that file is the database or
// one of its companion files (its recent writes' log and index, its
// journal, the import's staging copy and its own), and for a block device
// or a socket.
core::Result<ExportOutput> exportDestination(const QString &databasePath, const QString &output);

// Refused when the open descriptor (standard output, named `what`) is the
// database or one of its companion files: the export would be written over
// the data it reads.
core::Status refuseDatabaseDescriptor(const QString &databasePath, int fd, const QString &what);

} // namespace orv::admin
