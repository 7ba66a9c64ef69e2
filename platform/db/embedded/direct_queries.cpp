// Small queries answered on the calling thread: while the worker is idle its
// connection, names and indexes are free, so a query with a small limit whose
// indexes are all built runs here, without waking the worker and waiting for
// its answer. It is held to a short time: a read that runs over it is thrown
// away and handed to the worker, so a large read never holds the UI thread.

#include "platform/db/embedded/impl.h"

#include <chrono>

namespace orv::db {

using namespace embedded;

namespace {

// At most this many rows wanted, and this long spent, on the calling thread.
constexpr qint64 kDirectRowLimit = 100;
constexpr std::chrono::microseconds kDirectTimeBudget{2000};
// SQLite looks at the clock every this many of its steps.
constexpr int kDirectProgressSteps = 200;

struct DirectDeadline {
    std::chrono::steady_clock::time_point at;
    bool passed = false;
};

int directReadOverTime(void *p) {
    auto *deadline = static_cast<DirectDeadline *>(p);
    if (std::chrono::steady_clock::now() < deadline->at)
        return 0;
    deadline->passed = true;
    return 1; // interrupts the statement
}

class DirectProgressLimit {
public:
    DirectProgressLimit(sqlite3 *db, DirectDeadline *deadline)
        : m_db(db) {
        sqlite3_progress_handler(m_db, kDirectProgressSteps, directReadOverTime, deadline);
    }
    DirectProgressLimit(const DirectProgressLimit &) = delete;
    DirectProgressLimit &operator=(const DirectProgressLimit &) = delete;
    ~DirectProgressLimit() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }

private:
    sqlite3 *m_db;
};

} // namespace

bool EmbeddedDatabase::Impl::everyIndexBuilt(const eval::Normalized &q) {
    const Composite *composite = nullptr;
    if (!checkIndexes(q, &composite))
        return false; // the worker gives the error
    if (composite)
        return true;
    const qint64 coll = collectionIds.value(q.query.collection().path(), -1);
    if (coll < 0)
        return false; // not known here yet: the worker looks it up
    const auto indexed = indexedFields.constFind(coll);
    if (indexed == indexedFields.cend())
        return false;
    for (const Filter &f : q.query.filters()) {
        if (!indexed->contains(f.field.segments()))
            return false;
    }
    for (const Ordering &o : q.orderings) {
        if (!indexed->contains(o.field.segments()))
            return false;
    }
    return true;
}

std::optional<std::vector<Row>> EmbeddedDatabase::Impl::queryDirectly(const eval::Normalized &q,
                                                                      QList<DecodeError> &errors) {
    // Every job handed over has run and been answered: the worker sleeps and
    // touches nothing of this until the next job is handed to it.
    if (!worker || !handovers.empty() || !fileSound.load(std::memory_order_acquire) || damage)
        return std::nullopt;
    const auto limit = q.query.limitValue();
    if (!limit || *limit > kDirectRowLimit || !everyIndexBuilt(q))
        return std::nullopt;
    const NoBusyWait quick(conn);
    DirectDeadline deadline{std::chrono::steady_clock::now() + (faults.directQueriesOverTime
                                                                    ? std::chrono::microseconds(0)
                                                                    : kDirectTimeBudget)};
    const quint64 failuresBefore = stepFailures();
    QList<DecodeError> found;
    core::Result<std::vector<Row>> rows = std::vector<Row>();
    {
        const DirectProgressLimit limited(conn.db(), &deadline);
        rows = run(q, found);
    }
    // A step that failed (another process's lock, the time run out) ends a
    // read early: the worker answers in full instead.
    if (!rows || deadline.passed || stepFailures() != failuresBefore)
        return std::nullopt;
    errors = std::move(found);
    return std::move(rows.value());
}

} // namespace orv::db
