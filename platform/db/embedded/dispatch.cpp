// The hand-over between the UI thread and the worker thread: every call's
// SQLite work runs on the worker, its answer comes back on the UI thread's
// event loop in the order the calls were made. A call waits for its answer
// at most a few milliseconds, so a quick one still answers at once.

#include "platform/db/codec.h"
#include "platform/db/embedded/impl.h"

#include "platform/core/short_resources.h"

#include <QCoreApplication>

#include <system_error>

namespace orv::db {

using namespace embedded;

namespace {

// How long the UI thread waits in one turn for answers before it goes on
// and takes them from the event loop later: well inside one frame.
// ORVANTO_DB_ANSWER_WAIT_MS changes it (tests that step the event loop by
// hand wait for every answer, as from a backend without a thread).
constexpr std::chrono::milliseconds kWaitBudget{6};

std::chrono::milliseconds answerWait() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVANTO_DB_ANSWER_WAIT_MS", &ok);
    return ok && ms >= 0 ? std::chrono::milliseconds(ms) : kWaitBudget;
}

// One turn of the UI thread: calls made from inside another call's answer
// share the budget of the first.
thread_local int t_depth = 0;
thread_local std::chrono::steady_clock::time_point t_deadline;

class TurnBudget {
public:
    explicit TurnBudget(std::chrono::milliseconds wait) {
        if (t_depth++ == 0)
            t_deadline = std::chrono::steady_clock::now() + wait;
    }
    TurnBudget(const TurnBudget &) = delete;
    TurnBudget &operator=(const TurnBudget &) = delete;
    ~TurnBudget() { --t_depth; }
    std::chrono::steady_clock::time_point deadline() const { return t_deadline; }
};

} // namespace

namespace embedded {

void resumeCaller(std::coroutine_handle<> caller) {
    const int depth = std::exchange(t_depth, 0);
    const auto deadline = t_deadline;
    caller.resume();
    t_depth = depth;
    t_deadline = deadline;
}

} // namespace embedded

core::Status EmbeddedDatabase::Impl::startWorker() {
    waitBudget = answerWait();
    waitForEveryAnswer = waitBudget >= std::chrono::seconds(1);
    QObject *receiver = context.get();
    const auto tell = [this, receiver, alive = std::weak_ptr<int>(token)] {
        if (pumpPosted.exchange(true))
            return;
        try {
            QMetaObject::invokeMethod(
                receiver,
                [this, alive] {
                    if (!alive.expired())
                        pump();
                },
                Qt::QueuedConnection);
        } catch (...) {
            // Not posted (memory short): the worker tries again.
            pumpPosted = false;
            throw;
        }
    };
    try {
        worker = std::make_unique<Worker>(tell);
    } catch (const std::system_error &) {
        return core::threadNotStarted();
    }
    return {};
}

void EmbeddedDatabase::Impl::stopWorker() {
    // Everything handed over still runs: a commit given is written.
    worker.reset();
    QObject *app = QCoreApplication::instance();
    for (Handover &h : handovers) {
        if (h.orphan && app)
            QMetaObject::invokeMethod(app, std::move(h.orphan), Qt::QueuedConnection);
    }
    handovers.clear();
}

void EmbeddedDatabase::Impl::submit(std::function<void(Impl &)> work, std::function<void()> finish,
                                    std::function<void()> orphan, bool waitBriefly) {
    const quint64 job = worker->post([this, work = std::move(work)] { work(*this); });
    handovers.push_back(Handover{job, std::move(finish), std::move(orphan), {}});
    if (waitBriefly)
        waitForAnswer(job);
}

void EmbeddedDatabase::Impl::submitStaged(std::function<void(Impl &)> work,
                                          std::function<bool()> stage, std::function<void()> finish,
                                          std::function<void()> orphan, bool waitBriefly) {
    const quint64 job = worker->post([this, work = std::move(work)] { work(*this); });
    handovers.push_back(Handover{job, std::move(finish), std::move(orphan), std::move(stage)});
    if (waitBriefly)
        waitForAnswer(job);
}

void EmbeddedDatabase::Impl::waitForAnswer(quint64 job) {
    // No wait at all: every answer comes from the event loop, even one the
    // worker happened to finish already (which would make the order depend on
    // how fast the worker is).
    if (waitBudget <= std::chrono::milliseconds::zero())
        return;
    // Answers to other callers given earlier come first, from the event loop;
    // earlier listener updates may be applied here.
    for (size_t i = 0; i + 1 < handovers.size(); ++i) {
        if (handovers[i].orphan)
            return;
    }
    const TurnBudget budget(waitBudget);
    const Worker::Reached reached = worker->waitUntilStagedOrDone(job, budget.deadline());
    if (reached == Worker::Reached::Nothing)
        return;
    if (reached == Worker::Reached::Stage) {
        // Every job before it has run: their finishes first, then its stage.
        const std::weak_ptr<int> alive = token;
        while (!handovers.empty() && handovers.front().job < job) {
            auto done = std::move(handovers.front().finish);
            handovers.pop_front();
            done();
            if (alive.expired())
                return;
        }
        if (handovers.empty() || handovers.front().job != job)
            return;
        if (auto stage = std::exchange(handovers.front().stage, {}); stage && stage())
            return; // the answer follows from the event loop
        if (alive.expired() || !worker->waitUntilDone(job, budget.deadline()))
            return;
    }
    finishUpTo(job);
}

void EmbeddedDatabase::Impl::finishUpTo(quint64 job) {
    const std::weak_ptr<int> alive = token;
    // A finish may hand over more and take earlier answers, ours included.
    while (!handovers.empty() && handovers.front().job <= job) {
        const bool ours = handovers.front().job == job;
        auto done = std::move(handovers.front().finish);
        handovers.pop_front();
        done();
        if (ours || alive.expired())
            return; // the database may be closed by now: nothing of it is touched
    }
}

std::optional<core::Result<DocumentSnapshot>>
EmbeddedDatabase::Impl::readDirectly(const DocumentReference &reference) {
    if (!directReader || !handovers.empty() || !fileSound.load(std::memory_order_acquire))
        return std::nullopt;
    const auto stored = directReader->document(reference.parent().path(), reference.id());
    if (!stored)
        return std::nullopt;
    if (!*stored)
        return core::Result<DocumentSnapshot>(DocumentSnapshot(reference, std::nullopt));
    auto data = codec::decodeDocument(**stored);
    if (!data)
        return std::nullopt; // the worker reports it
    return core::Result<DocumentSnapshot>(DocumentSnapshot(reference, std::move(*data)));
}

void EmbeddedDatabase::Impl::pump() {
    pumpPosted = false;
    const std::weak_ptr<int> alive = token;
    const TurnBudget budget(waitBudget);
    while (!handovers.empty()) {
        Handover &front = handovers.front();
        if (!worker->isDone(front.job)) {
            // A job under way that reached its stage: shown now, answered later.
            if (front.stage && worker->isStaged(front.job)) {
                auto stage = std::exchange(front.stage, {});
                stage();
            }
            return;
        }
        auto done = std::move(front.finish);
        handovers.pop_front();
        done();
        if (alive.expired())
            return; // closed by the answer just given
    }
}

} // namespace orv::db
