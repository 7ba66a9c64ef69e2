#pragma once

#include "platform/core/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace orv::auth {

// Work factors of the Argon2id password hash. The stored hash carries its own
// factors, so a hash made with any cost verifies with any other.
struct PasswordHashCost {
    std::uint64_t opsLimit;
    std::size_t memLimit;

    static PasswordHashCost interactive();
    // The cheapest factors libsodium allows: for tests only.
    static PasswordHashCost minimum();
};

// "weak-password" when the password is shorter than six characters.
core::Status checkPasswordStrength(const QString &password);

// Argon2id hash in libsodium's string form ("$argon2id$v=19$...").
core::Result<QString> hashPassword(const QString &password, PasswordHashCost cost);
bool verifyPassword(const QString &hash, const QString &password);

// The same two, computed on a worker thread so the UI thread is not held up.
QCoro::Task<core::Result<QString>> hashPasswordAsync(QString password, PasswordHashCost cost);
QCoro::Task<bool> verifyPasswordAsync(QString hash, QString password);

// True when the text has the form of a hash this module can verify.
bool isPasswordHash(const QString &hash);

} // namespace orv::auth
