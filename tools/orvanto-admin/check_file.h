#pragma once

#include "platform/core/result.h"

#include <QString>
#include <QTextStream>

#include <functional>

namespace orv::admin {

// Why the database file or its folder cannot be written (a read-only medium,
// no permission), or an empty text when both can.
QString writeProblem(const QString &databasePath);
using WriteProbe = std::function<QString(const QString &databasePath)>;

// The full integrity check of the embedded database file: nothing when it is
// sound, else "data-loss" with what is wrong ("Database danneggiato: ...").
// A missing file, a folder and an empty file are refused as every command
// refuses them; a file another program holds past the wait ("database
// occupato") or that may not be read ("permesso negato") is said so, not
// called damaged.
// A file or folder that cannot be written (`probe` says why) is checked
// through a read-only connection, so that what can be read is checked and
// the verdict is not about the missing rights; when even the recent writes'
// log cannot be opened, the main file alone is checked and `note` says so.
core::Status checkDatabase(const QString &databasePath, const WriteProbe &probe = writeProblem,
                           QString *note = nullptr);

// The command `check`: the verdict on `out`, faults and what cannot be
// written on `err`; gives the exit code.
int runCheck(const QString &databasePath, QTextStream &out, QTextStream &err,
             const WriteProbe &probe = writeProblem);

} // namespace orv::admin
