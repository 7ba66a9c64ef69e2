#include "platform/auth/password_hash.h"

#include <QCoro/QCoroThread>
#include <QThread>

#include <sodium.h>

#include <memory>

namespace orv::auth {

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

template <typename F> QCoro::Task<void> runOnWorker(F work) {
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    co_await qCoro(thread.get()).waitForFinished();
}

} // namespace

PasswordHashCost PasswordHashCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost PasswordHashCost::minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

core::Status checkPasswordStrength(const QString &password) {
    if (password.size() < 6)
        return core::Status::failure(QStringLiteral("weak-password"),
                                     QStringLiteral("la password deve avere almeno 6 caratteri"));
    return {};
}

core::Result<QString> hashPassword(const QString &password, PasswordHashCost cost) {
    if (!sodiumReady())
        return core::Result<QString>::failure(QStringLiteral("internal-error"),
                                              QStringLiteral("libsodium non disponibile"));
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc =
        crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              cost.opsLimit, cost.memLimit, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    if (rc != 0)
        return core::Result<QString>::failure(
            QStringLiteral("internal-error"),
            QStringLiteral("memoria insufficiente per la password"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password) {
    if (!sodiumReady() || !isPasswordHash(hash))
        return false;
    const QByteArray stored = hash.toLatin1();
    QByteArray utf8 = password.toUtf8();
    const bool ok = crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                             static_cast<unsigned long long>(utf8.size())) == 0;
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return ok;
}

bool isPasswordHash(const QString &hash) {
    return hash.startsWith(QLatin1String("$argon2id$")) && hash.size() < crypto_pwhash_STRBYTES;
}

QCoro::Task<core::Result<QString>> hashPasswordAsync(QString password, PasswordHashCost cost) {
    std::optional<core::Result<QString>> result;
    co_await runOnWorker([&] { result = hashPassword(password, cost); });
    co_return std::move(*result);
}

QCoro::Task<bool> verifyPasswordAsync(QString hash, QString password) {
    bool ok = false;
    co_await runOnWorker([&] { ok = verifyPassword(hash, password); });
    co_return ok;
}

} // namespace orv::auth
