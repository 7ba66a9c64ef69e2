// The cloud backend without a database to answer: what it refuses itself, and
// how calls end when the service is gone or silent.
#include "platform/core/clock.h"
#include "platform/db/cloud/cloud_database.h"
#include "platform/db/cloud/watch_stream.h"
#include "tests/peers/firebase_emulator.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace orv::db {
namespace {

using orv::test::run;

std::shared_ptr<Database> openAt(const QString &address, std::chrono::milliseconds deadline) {
    CloudDatabaseOptions options;
    options.projectId = QStringLiteral("demo-offline");
    options.emulatorAddress = address;
    options.deadline = deadline;
    auto opened = openCloudDatabase(options);
    EXPECT_TRUE(opened.ok());
    return opened.ok() ? opened.value() : nullptr;
}

// A loopback port with nothing listening on it.
QString closedAddress() {
    return QStringLiteral("127.0.0.1:%1").arg(orv::test::freeLoopbackPort());
}

TEST(CloudDatabaseOffline, OpeningWithoutAProjectIsRefused) {
    CloudDatabaseOptions options;
    options.emulatorAddress = closedAddress();
    const auto opened = openCloudDatabase(options);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.errorCode(), QStringLiteral("invalid-argument"));
}

struct Refusal {
    const char *name;
    std::function<QCoro::Task<core::Status>(Database &)> call;
};

QCoro::Task<core::Status> asStatus(QCoro::Task<core::Result<QuerySnapshot>> task) {
    const auto result = co_await std::move(task);
    co_return result.ok() ? core::Status() : core::Status(result.error());
}

// Refused before anything is sent: with no service at all they still give
// "invalid-argument", not "unavailable".
TEST(CloudDatabaseOffline, BadArgumentsAreRefusedBeforeSending) {
    const auto doc = Database::doc(QStringLiteral("c/d"));
    const std::vector<Refusal> cases = {
        {"a batch of 501 writes",
         [doc](Database &db) {
             WriteBatch batch = db.batch();
             for (int i = 0; i < 501; ++i)
                 batch.set(Database::doc(QStringLiteral("c/d%1").arg(i)), {{"n", i}});
             return batch.commit();
         }},
        {"deleteField in a set without merge",
         [doc](Database &db) {
             return db.set(doc, {{"a", FieldValue::deleteField()}});
         }},
        {"deleteField inside a map given to update",
         [doc](Database &db) {
             return db.update(doc, Map{{"a", Map{{"b", FieldValue::deleteField()}}}});
         }},
        {"a transform inside an array",
         [doc](Database &db) {
             return db.set(doc, {{"a", Array{FieldValue::serverTimestamp()}}});
         }},
        {"an array inside an array",
         [doc](Database &db) {
             return db.set(doc, {{"a", Array{Array{1}}}});
         }},
        {"a reference to a collection",
         [doc](Database &db) {
             return db.set(doc, {{"a", Value::reference("c")}});
         }},
        {"overlapping update paths",
         [doc](Database &db) {
             return db.update(doc, Map{{"a", 1}, {"a.b", 2}});
         }},
        {"an update without fields", [doc](Database &db) { return db.update(doc, Map{}); }},
        {"a write to a collection path",
         [](Database &db) {
             return db.set(Database::doc(QStringLiteral("c")), {{"a", 1}});
         }},
        {"a query with a bad cursor",
         [](Database &db) {
             return asStatus(db.get(Database::collection(QStringLiteral("c"))
                                        .query()
                                        .orderBy("a")
                                        .startAfter(QList<Value>{1, 2})));
         }},
    };
    const auto db = openAt(closedAddress(), 5s);
    ASSERT_TRUE(db);
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        const core::Status status = run(c.call(*db));
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.errorCode(), QStringLiteral("invalid-argument"))
            << status.error().message.toStdString();
    }
}

// With no service a listener neither fails nor delivers anything: it waits
// for the service, trying again on the platform clock.
TEST(CloudDatabaseOffline, ListenersWaitForTheService) {
    const auto db = openAt(closedAddress(), 5s);
    ASSERT_TRUE(db);
    QList<core::Error> errors;
    int snapshots = 0;
    auto onError = [&](const core::Error &e) { errors.append(e); };
    auto docListener = db->listen(
        Database::doc(QStringLiteral("c/d")), [&](const DocumentSnapshot &) { ++snapshots; },
        onError);
    auto queryListener = db->listen(
        Database::collection(QStringLiteral("c")), [&](const QuerySnapshot &) { ++snapshots; },
        onError);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(snapshots, 0);
}

// A Listen stream to the given address with one target.
std::unique_ptr<cloud::WatchStream> watchAt(const QString &address,
                                            std::chrono::milliseconds silenceLimit = 2min) {
    cloud::ConnectionOptions options;
    options.address = address;
    options.plaintext = true;
    options.databaseName = "projects/demo-offline/databases/(default)";
    auto stream = std::make_unique<cloud::WatchStream>(
        std::make_shared<cloud::Connection>(options),
        cloud::DatabasePath(QStringLiteral("demo-offline"), QStringLiteral("(default)")));
    stream->silenceLimit = silenceLimit;
    cloud::WatchTarget target;
    target.target.mutable_documents()->add_documents(stream->path().name("c/d"));
    target.onDocuments = [](const cloud::WatchedDocuments &) {};
    target.onError = [](const core::Error &) {};
    stream->add(std::move(target));
    return stream;
}

// Runs the event loop until the stream waits to be opened again.
bool brokenAndWaiting(const cloud::WatchStream &stream) {
    QElapsedTimer timer;
    timer.start();
    while (!stream.waiting() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return stream.waiting();
}

// Waits of 1 s doubling up to 60 s between attempts, on the platform clock.
TEST(CloudDatabaseOffline, ABrokenListenStreamIsOpenedAgainWithGrowingWaits) {
    core::ManualClock clock(QDateTime::currentDateTimeUtc());
    core::setClock(&clock);
    {
        const auto stream = watchAt(closedAddress());
        EXPECT_EQ(stream->attempts(), 1);
        int expected = 1;
        for (const int waitMs : {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}) {
            SCOPED_TRACE(waitMs);
            ASSERT_TRUE(brokenAndWaiting(*stream));
            clock.advance(std::chrono::milliseconds(waitMs - 1));
            EXPECT_EQ(stream->attempts(), expected);
            clock.advance(1ms);
            EXPECT_EQ(stream->attempts(), ++expected);
        }
    }
    core::setClock(nullptr);
}

// A server that takes connections and never answers.
class SilentServer {
public:
    SilentServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                s->setParent(&m_server);
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

struct Outcome {
    core::Status status;
    qint64 elapsedMs = 0;
};

Outcome timedWrite(Database &db) {
    QElapsedTimer timer;
    timer.start();
    WriteBatch batch = db.batch();
    batch.set(Database::doc(QStringLiteral("c/a")), {{"n", 1}});
    batch.set(Database::doc(QStringLiteral("c/b")), {{"n", 2}});
    Outcome outcome{run(batch.commit()), 0};
    outcome.elapsedMs = timer.elapsed();
    return outcome;
}

// A stream that stays silent is taken for dead and opened again; one that has
// had no answer at all since it opened, sooner (a service still starting may
// take the call and never answer it).
TEST(CloudDatabaseOffline, ASilentListenStreamIsOpenedAgain) {
    struct Case {
        std::chrono::milliseconds silenceLimit;
        std::chrono::milliseconds reopenedAfter;
    };
    for (const Case c : {Case{5s, 5s}, Case{2min, 15s}}) {
        SCOPED_TRACE(c.silenceLimit.count());
        SilentServer server;
        core::ManualClock clock(QDateTime::currentDateTimeUtc());
        core::setClock(&clock);
        {
            const auto stream = watchAt(server.address(), c.silenceLimit);
            clock.advance(c.reopenedAfter - 1ms);
            EXPECT_FALSE(stream->waiting());
            clock.advance(1ms);
            ASSERT_TRUE(brokenAndWaiting(*stream));
            EXPECT_EQ(stream->attempts(), 1);
            clock.advance(1s);
            EXPECT_EQ(stream->attempts(), 2);
        }
        core::setClock(nullptr);
    }
}

TEST(CloudDatabaseOffline, CallsToNoServiceFailWithUnavailable) {
    const auto db = openAt(closedAddress(), 2s);
    ASSERT_TRUE(db);
    const Outcome write = timedWrite(*db);
    EXPECT_EQ(write.status.errorCode(), QStringLiteral("unavailable"));
    EXPECT_LT(write.elapsedMs, 3000);
    const auto read = run(db->get(Database::doc(QStringLiteral("c/a"))));
    EXPECT_EQ(read.errorCode(), QStringLiteral("unavailable"));
    const auto count = run(db->count(Database::collection(QStringLiteral("c"))));
    EXPECT_EQ(count.errorCode(), QStringLiteral("unavailable"));
}

TEST(CloudDatabaseOffline, ASilentServiceEndsCallsAtTheirDeadline) {
    SilentServer server;
    const auto db = openAt(server.address(), 600ms);
    ASSERT_TRUE(db);
    const Outcome write = timedWrite(*db);
    EXPECT_EQ(write.status.errorCode(), QStringLiteral("unavailable"));
    EXPECT_GE(write.elapsedMs, 550);
    EXPECT_LT(write.elapsedMs, 5000);
    QElapsedTimer timer;
    timer.start();
    const auto query = run(db->get(Database::collection(QStringLiteral("c")).query()));
    EXPECT_EQ(query.errorCode(), QStringLiteral("unavailable"));
    EXPECT_LT(timer.elapsed(), 5000);
}

// Waiting for the signed-in user's token is part of the call: a slow token
// does not stretch the call past its deadline, and the call is not sent.
TEST(CloudDatabaseOffline, TheDeadlineCountsFromTheCallsStartTokenIncluded) {
    SilentServer server;
    CloudDatabaseOptions options;
    options.projectId = QStringLiteral("demo-offline");
    options.emulatorAddress = server.address();
    options.deadline = 800ms;
    options.idToken = [](bool) -> QCoro::Task<core::Result<QString>> {
        co_await QCoro::sleepFor(2500ms);
        co_return QStringLiteral("owner");
    };
    const auto db = openCloudDatabase(options).value();
    const Outcome write = timedWrite(*db);
    EXPECT_EQ(write.status.errorCode(), QStringLiteral("unavailable"));
    EXPECT_GE(write.elapsedMs, 700);
    EXPECT_LT(write.elapsedMs, 2000);
    // The token's wait ends too, so nothing of the call outlives the test.
    run([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(2500ms); }());
}

// The UI thread keeps running its event loop while a call waits.
TEST(CloudDatabaseOffline, WaitingDoesNotBlockTheEventLoop) {
    SilentServer server;
    const auto db = openAt(server.address(), 800ms);
    ASSERT_TRUE(db);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    const auto read = run(db->get(Database::doc(QStringLiteral("c/a"))));
    EXPECT_EQ(read.errorCode(), QStringLiteral("unavailable"));
    EXPECT_GE(ticks, 10);
}

TEST(CloudDatabaseOffline, ACallStillEndsWhenItsDatabaseIsGone) {
    SilentServer server;
    auto db = openAt(server.address(), 500ms);
    ASSERT_TRUE(db);
    auto pending = db->get(Database::doc(QStringLiteral("c/a")));
    db.reset();
    const auto read = run(std::move(pending));
    EXPECT_EQ(read.errorCode(), QStringLiteral("unavailable"));
}

} // namespace
} // namespace orv::db
