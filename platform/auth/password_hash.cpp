#include "platform/auth/password_hash.h"

#include <QCoreApplication>
#include <QThread>

#include <sodium.h>

#include <coroutine>
#include <memory>
#include <utility>

namespace orv::auth {

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Resumes its coroutine once the worker thread has finished. It is connected
// before the thread starts: awaiting the thread only after start() misses a
// worker that ends first, and the await then never returns.
class WorkerFinished {
public:
    explicit WorkerFinished(QThread *thread)
        : m_state(std::make_shared<State>()) {
        QObject::connect(thread, &QThread::finished, QCoreApplication::instance(),
                         [state = m_state] {
                             state->finished = true;
                             if (state->waiter)
                                 std::exchange(state->waiter, {}).resume();
                         });
    }

    bool await_ready() const noexcept { return m_state->finished; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->waiter = handle; }
    void await_resume() const noexcept {}

private:
    struct State {
        bool finished = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

template <typename F> QCoro::Task<void> runOnWorker(F work) {
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    WorkerFinished finished(thread.get());
    thread->start();
    co_await finished;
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
    // The work is named before the await: g++ 12 destroys a capturing lambda
    // temporary inside co_await twice.
    auto work = [&] { result = hashPassword(password, cost); };
    co_await runOnWorker(work);
    co_return std::move(*result);
}

QCoro::Task<bool> verifyPasswordAsync(QString hash, QString password) {
    bool ok = false;
    auto work = [&] { ok = verifyPassword(hash, password); };
    co_await runOnWorker(work);
    co_return ok;
}

} // namespace orv::auth
