#include "platform/auth/password_hash.h"

#include "platform/core/short_resources.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpression>

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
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
// A worker with nothing to do for this long ends.
constexpr auto kWorkerIdle = std::chrono::seconds(30);

std::atomic<int> g_running{0};
std::atomic<int> g_peak{0};
std::atomic<int> g_failStarts{0};

// The hashing threads, started here rather than by QThreadPool, which cannot
// tell that a thread did not start: the hash handed to it would be waited for
// for ever.
class HashWorkers {
public:
    // False when no worker runs and none could be started: the work is not
    // taken, and nothing will run it.
    bool start(std::function<void()> work) {
        std::unique_lock lock(m_mutex);
        if (int left = g_failStarts.load();
            left > 0 && g_failStarts.compare_exchange_strong(left, left - 1))
            return false;
        m_queue.push_back(std::move(work));
        if (std::size_t(m_idle) >= m_queue.size() || m_threads >= kHashWorkers) {
            m_wake.notify_one();
            return true;
        }
        try {
            std::thread([this] { run(); }).detach();
            ++m_threads;
        } catch (const std::system_error &) {
            if (m_threads > 0)
                return true; // a running worker takes it in turn
            m_queue.pop_back();
            return false;
        }
        return true;
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            const bool given =
                m_wake.wait_for(lock, kWorkerIdle, [this] { return !m_queue.empty(); });
            --m_idle;
            if (!given) {
                --m_threads;
                return;
            }
            std::function<void()> work = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    int m_threads = 0;
    int m_idle = 0;
};

HashWorkers &hashWorkers() {
    // Never destroyed: a worker may still wait on it while the program exits.
    static auto *workers = new HashWorkers;
    return *workers;
}

// Brings a finished hash back to the thread of the application object. The
// event is made before the work is handed over, so that a worker short of
// memory still has it to post.
class HashDone : public QEvent {
public:
    static QEvent::Type kind() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit HashDone(std::function<void()> resume)
        : QEvent(kind())
        , m_resume(std::move(resume)) {}
    void resume() const { m_resume(); }

private:
    std::function<void()> m_resume;
};

class HashReceiver : public QObject {
public:
    bool event(QEvent *e) override {
        if (e->type() != HashDone::kind())
            return QObject::event(e);
        static_cast<HashDone *>(e)->resume();
        return true;
    }
};

QObject *hashReceiver() {
    static HashReceiver *receiver = [] {
        auto *r = new HashReceiver;
        r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return receiver;
}

// Runs work on a hashing thread; the awaiting coroutine resumes on the thread
// of the application object, with the work's outcome, or with the reason
// when no thread could take it. The state is shared so that a coroutine
// destroyed while waiting leaves the worker nothing dangling to write into.
template <typename T> class HashWork {
public:
    using Outcome = core::Result<T>;
    explicit HashWork(std::function<Outcome()> work)
        : m_state(std::make_shared<State>()) {
        m_state->work = std::move(work);
    }
    // Copies share the state; any of them going away with its coroutine
    // frame means nobody waits any more.
    ~HashWork() {
        if (m_state)
            m_state->waiter = {};
    }
    HashWork(const HashWork &) = default;
    HashWork &operator=(const HashWork &) = default;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle) {
        m_state->waiter = handle;
        auto done = std::make_unique<HashDone>([state = m_state] {
            if (state->waiter)
                std::exchange(state->waiter, {}).resume();
        });
        QObject *receiver = hashReceiver();
        const bool taken = hashWorkers().start([state = m_state, done = done.get(), receiver] {
            const int now = ++g_running;
            int peak = g_peak.load();
            while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
            }
            try {
                state->result.emplace(state->work());
            } catch (const std::bad_alloc &) {
                state->result.emplace(core::memoryShort());
            }
            --g_running;
            QCoreApplication::postEvent(receiver, done);
        });
        if (!taken) {
            m_state->waiter = {};
            m_state->result.emplace(core::threadNotStarted());
            return false; // goes on at once with the reason
        }
        done.release(); // posted by the worker, then deleted by the event loop
        return true;
    }
    Outcome await_resume() { return std::move(*m_state->result); }

private:
    struct State {
        std::function<Outcome()> work;
        std::optional<Outcome> result;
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
void failThreadStarts(int count) {
    g_failStarts = count;
}
} // namespace detail

// The awaited work is named first: g++ 12 destroys a capturing lambda
// temporary inside co_await twice.
QCoro::Task<core::Result<QString>> hashPasswordAsync(QString password, PasswordHashCost cost) {
    HashWork<QString> work([password, cost] { return hashPassword(password, cost); });
    co_return co_await work;
}

QCoro::Task<core::Result<bool>> verifyPasswordAsync(QString hash, QString password) {
    HashWork<bool> work(
        [hash, password] { return core::Result<bool>(verifyPassword(hash, password)); });
    co_return co_await work;
}

} // namespace orv::auth
