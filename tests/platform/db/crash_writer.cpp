// Child process of the crash test: commits batches forever and prints the
// number of each batch once its commit has returned. With "step" after the
// batch size it commits one batch per line read from its input instead; with
// "pipeline" it keeps several batches handed over at once, each printed when
// its own commit returns. With "listen" it writes nothing: it listens to
// "cards" where emp == 7 and prints, for each snapshot, the highest "round"
// among the documents and the system's monotonic clock in milliseconds.
#include "platform/db/embedded.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <optional>

using namespace orv::db;

namespace {

template <typename T> QCoro::Task<void> storeResult(QCoro::Task<T> task, std::optional<T> *out) {
    out->emplace(co_await std::move(task));
}

template <typename T> T wait(QCoro::Task<T> &&task) {
    std::optional<T> out;
    QCoro::waitFor(storeResult(std::move(task), &out));
    return std::move(*out);
}

WriteBatch makeBatch(Database &db, qint64 next, int perBatch) {
    auto batch = db.batch();
    for (int i = 0; i < perBatch; ++i) {
        batch.set(
            Database::doc(QStringLiteral("crash/b%1_%2").arg(next).arg(i)),
            {{QStringLiteral("batch"), next},
             {QStringLiteral("i"), i},
             {QStringLiteral("text"), QString(200 + (i * 37) % 300, QLatin1Char('a' + i % 26))},
             {QStringLiteral("tags"), Array{next % 7, i}}});
    }
    // Earlier batches are changed too, so that a crash can hit an update.
    if (next > 1)
        batch.update(Database::doc(QStringLiteral("crash/b%1_0").arg(next - 1)),
                     Map{{QStringLiteral("touched"), FieldValue::increment(1)}});
    batch.set(Database::doc(QStringLiteral("meta/counter")), {{QStringLiteral("last"), next}});
    return batch;
}

QCoro::Task<void> commitAndReport(WriteBatch batch, qint64 number, int *inFlight) {
    auto committing = batch.commit();
    const auto st = co_await std::move(committing);
    if (!st.ok()) {
        std::fprintf(stderr, "commit: %s\n", qPrintable(st.error().message));
        std::exit(1);
    }
    std::printf("%lld\n", static_cast<long long>(number));
    std::fflush(stdout);
    --*inFlight;
}

int pipeline(Database &db, qint64 next, int perBatch) {
    constexpr int kInFlight = 4;
    int inFlight = 0;
    std::list<QCoro::Task<void>> tasks;
    for (;;) {
        while (inFlight < kInFlight) {
            ++inFlight;
            tasks.push_back(commitAndReport(makeBatch(db, next, perBatch), next, &inFlight));
            ++next;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tasks.remove_if([](const QCoro::Task<void> &t) { return t.isReady(); });
    }
}

int listenAndReport(Database &db) {
    const auto registration = db.listen(
        Database::collection(QStringLiteral("cards"))
            .query()
            .where(QStringLiteral("emp"), Op::Equal, 7),
        [](const QuerySnapshot &snapshot) {
            qint64 highest = 0;
            for (const DocumentSnapshot &doc : snapshot.docs)
                highest = std::max(highest,
                                   doc.get(QStringLiteral("round")).value_or(Value(0)).toInteger());
            std::printf(
                "%lld %lld\n", static_cast<long long>(highest),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count()));
            std::fflush(stdout);
        },
        [](const orv::core::Error &error) {
            std::fprintf(stderr, "listen: %s\n", qPrintable(error.message));
            std::exit(1);
        });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const int perBatch = std::atoi(argv[2]);
    const bool stepped = argc > 3 && std::strcmp(argv[3], "step") == 0;
    const bool pipelined = argc > 3 && std::strcmp(argv[3], "pipeline") == 0;
    // Batches queue on the database's thread: nothing waits for them.
    if (pipelined)
        qputenv("ORVANTO_DB_ANSWER_WAIT_MS", "0");
    auto opened = openEmbeddedDatabase(QString::fromLocal8Bit(argv[1]));
    if (!opened.ok()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(opened.error().message));
        return 1;
    }
    auto db = opened.value();
    if (argc > 3 && std::strcmp(argv[3], "listen") == 0)
        return listenAndReport(*db);
    auto counter = wait(db->get(Database::doc(QStringLiteral("meta/counter"))));
    if (!counter.ok())
        return 1;
    qint64 next = counter->get(QStringLiteral("last")).value_or(Value(0)).toInteger() + 1;
    if (pipelined)
        return pipeline(*db, next, perBatch);
    for (;; ++next) {
        char line[16];
        if (stepped && !std::fgets(line, sizeof line, stdin))
            return 0;
        auto batch = makeBatch(*db, next, perBatch);
        const auto st = wait(batch.commit());
        if (!st.ok()) {
            std::fprintf(stderr, "commit: %s\n", qPrintable(st.error().message));
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(next));
        std::fflush(stdout);
    }
}
