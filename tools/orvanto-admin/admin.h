#pragma once

#include "platform/auth/account_store.h"
#include "platform/auth/password_hash.h"
#include "platform/core/result.h"
#include "platform/db/database.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace orv::admin {

// The largest import file read, in MiB. The import holds the file's text and
// every document of it, in its stored form, until it writes them (it parses
// one document at a time): the limit keeps the tool within some 180 MiB
// (bench/README.md, "Admin tool memory").
constexpr qint64 kImportFileLimitMiB = 16;

// Asks for the password of an account (by e-mail); nothing when none is given.
using PasswordSource = std::function<std::optional<QString>(const QString &email)>;

struct ImportSummary {
    int documents = 0;
    int accounts = 0;
};

// Imports documents and accounts from the JSON text into the embedded database
// file. Everything is checked first: with one bad entry nothing is written and
// the error names its position ("invalid-argument"). Accounts without a
// password hash get the password the source gives. The import holds the
// file's write lock throughout and is written into the file in one
// transaction at the end, so that it is all or nothing also for a process
// killed halfway, and other programs' writes meanwhile wait or are refused
// ("database occupato"), never lost; "failed-precondition" while another
// import of the same file runs.
QCoro::Task<core::Result<ImportSummary>> importData(QString databasePath, QByteArray json,
                                                    PasswordSource passwords,
                                                    auth::PasswordHashCost cost);

// The same on an open database and account store of one file.
QCoro::Task<core::Result<ImportSummary>> importInto(db::Database &database,
                                                    auth::AccountStore &store, QByteArray json,
                                                    PasswordSource passwords,
                                                    auth::PasswordHashCost cost);

// The documents of the given collections (paths, also of subcollections;
// every collection of the file when none is given) and every account, with
// password hashes, as JSON text in the import form. A document that cannot be
// read is left out and named in `skipped` with why. exportTo() writes the
// same text piece by piece.
QCoro::Task<core::Result<QByteArray>> exportData(QString databasePath, QStringList collections,
                                                 QStringList *skipped = nullptr);

// The outbox, one e-mail a line.
core::Result<QString> outboxText(const QString &databasePath);

// Applies an action code; a reset asks the source for the new password.
QCoro::Task<core::Result<auth::AppliedAction>> applyCode(QString databasePath, QString code,
                                                         PasswordSource passwords,
                                                         auth::PasswordHashCost cost);

// Runs the command line (without the program name); gives the exit code.
// Reads passwords from `in`, writes results to `out` and errors to `err`.
QCoro::Task<int> runCommand(QStringList arguments, QTextStream &in, QTextStream &out,
                            QTextStream &err);

} // namespace orv::admin
