#include "platform/auth/password_hash.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThreadPool>

#include <sodium.h>

#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orv::auth {

namespace {

// A gibibyte, sodium's "sensitive" cost.
constexpr qint64 kMaxHashMemoryKiB = 1024 * 1024;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// At most this many hashes at once, each holding its memory cost (64 MiB by
// default): a burst of guesses waits in line instead of taking a thread and
// its memory each.
constexpr int kHashWorkers = 2;

QThreadPool &hashPool() {
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(kHashWorkers);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

std::atomic<int> g_running{0};
std::atomic<int> g_peak{0};

// Runs work on the pool; the awaiting coroutine resumes on the thread of the
// application object. The state is shared so that a coroutine destroyed while
// waiting leaves the worker nothing dangling to write into.
template <typename T> class PoolWork {
public:
    explicit PoolWork(std::function<T()> work)
        : m_state(std::make_shared<State>()) {
        m_state->work = std::move(work);
    }
    // Copies share the state; any of them going away with its coroutine
    // frame means nobody waits any more.
    ~PoolWork() {
        if (m_state)
            m_state->waiter = {};
    }
    PoolWork(const PoolWork &) = default;
    PoolWork &operator=(const PoolWork &) = default;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        m_state->waiter = handle;
        hashPool().start([state = m_state] {
            const int now = ++g_running;
            int peak = g_peak.load();
            while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
            }
            state->result = state->work();
            --g_running;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state] {
                    if (state->waiter)
                        std::exchange(state->waiter, {}).resume();
                },
                Qt::QueuedConnection);
        });
    }
    T await_resume() { return std::move(*m_state->result); }

private:
    struct State {
        std::function<T()> work;
        std::optional<T> result;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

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
    // The whole string, with work factors a verification can afford: an
    // imported hash asking for terabytes would stall every sign-in.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(\$argon2id\$v=19\$m=(\d{1,8}),t=(\d{1,3}),p=1\$[A-Za-z0-9+/]{11,}\$[A-Za-z0-9+/]{22,})")));
    const QRegularExpressionMatch match = form.match(hash);
    if (!sodiumReady() || hash.size() >= crypto_pwhash_STRBYTES || !match.hasMatch())
        return false;
    const qint64 memoryKiB = match.captured(1).toLongLong();
    const qint64 passes = match.captured(2).toLongLong();
    if (memoryKiB < 8 || memoryKiB > kMaxHashMemoryKiB || passes < 1 || passes > 16)
        return false;
    const QByteArray text = hash.toLatin1();
    // libsodium decodes the whole string: -1 when it is not a valid hash.
    return crypto_pwhash_argon2id_str_needs_rehash(text.constData(),
                                                   crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

namespace detail {
int peakConcurrentHashes() {
    return g_peak.load();
}
void resetPeakConcurrentHashes() {
    g_peak = 0;
}
} // namespace detail

// The awaited work is named first: g++ 12 destroys a capturing lambda
// temporary inside co_await twice.
QCoro::Task<core::Result<QString>> hashPasswordAsync(QString password, PasswordHashCost cost) {
    PoolWork<core::Result<QString>> work([password, cost] { return hashPassword(password, cost); });
    co_return co_await work;
}

QCoro::Task<bool> verifyPasswordAsync(QString hash, QString password) {
    PoolWork<bool> work([hash, password] { return verifyPassword(hash, password); });
    co_return co_await work;
}

} // namespace orv::auth
