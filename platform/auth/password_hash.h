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

// The same two, computed on a small shared pool of worker threads so the UI
// thread is not held up and a burst of requests waits in line. They fail
// ("resource-exhausted") when no thread can take the work, or memory runs
// short on the way: never taken for a wrong password.
QCoro::Task<core::Result<QString>> hashPasswordAsync(QString password, PasswordHashCost cost);
QCoro::Task<core::Result<bool>> verifyPasswordAsync(QString hash, QString password);

// True when the text is a complete Argon2id hash this module can verify, with
// work factors within reach.
bool isPasswordHash(const QString &hash);

namespace detail {
// The most hashes that ran at the same time since the last reset.
int peakConcurrentHashes();
void resetPeakConcurrentHashes();
// Tests: the next `count` hashes find no thread to run on, as when none can
// start (too many threads for the user, or no room for a stack).
void failThreadStarts(int count);
} // namespace detail

} // namespace orv::auth
