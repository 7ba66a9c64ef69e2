// Live listeners on the emulator when things go wrong: a listener the rules
// refuse, and the emulator killed and started again under live listeners.

#include "cloud_emulator_fixture.h"
#include "platform/core/clock.h"
#include "platform/db/cloud/watch_stream.h"
#include "tests/platform/db/db_fixture.h"

#include <QElapsedTimer>

namespace orv::db::test {
namespace {

struct Log {
    QList<QuerySnapshot> snapshots;
    QList<core::Error> errors;
};

ListenerRegistration follow(Database &db, const Query &query, Log &log) {
    return db.listen(
        query, [&log](const QuerySnapshot &s) { log.snapshots.append(s); },
        [&log](const core::Error &e) { log.errors.append(e); });
}

QString idsOf(const QuerySnapshot &s) {
    QStringList out;
    for (const auto &d : s.docs)
        out << d.id();
    return out.join(QLatin1Char(' '));
}

// Runs the event loop for a while.
void idle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A refused listener fails on its own; the others on the same stream go on.
TEST_F(CloudEmulatorTest, AListenerTheRulesRefuseFailsAlone) {
    const auto guest = open({});
    Log refused, allowed;
    QList<core::Error> docErrors;
    auto refusedReg = follow(*guest, Database::collection(QStringLiteral("secret")), refused);
    auto docReg = guest->listen(
        Database::doc(QStringLiteral("secret/x")), [](const DocumentSnapshot &) {},
        [&](const core::Error &e) { docErrors.append(e); });
    auto allowedReg = follow(*guest, Database::collection(QStringLiteral("open")), allowed);
    ASSERT_TRUE(
        spinUntil([&] { return !refused.errors.isEmpty() && !docErrors.isEmpty(); }, 10'000));
    EXPECT_EQ(refused.errors.first().code, QStringLiteral("permission-denied"));
    EXPECT_EQ(docErrors.first().code, QStringLiteral("permission-denied"));
    EXPECT_TRUE(refused.snapshots.isEmpty());

    ASSERT_TRUE(spinUntil([&] { return allowed.snapshots.size() == 1; }, 10'000));
    put(QStringLiteral("open/a"), {{QStringLiteral("n"), 1}});
    ASSERT_TRUE(spinUntil([&] { return allowed.snapshots.size() == 2; }, 10'000));
    EXPECT_EQ(idsOf(allowed.snapshots.last()), QStringLiteral("a"));
    EXPECT_TRUE(allowed.errors.isEmpty());
    EXPECT_EQ(refused.errors.size(), 1);
}

// While the emulator is down the listeners keep their last snapshot and report
// nothing; once it is back they catch up (it starts empty), each change once.
TEST_F(CloudEmulatorTest, ListenersCatchUpAfterTheEmulatorRestarts) {
    auto own = FirestoreEmulator::start({}, 120s);
    ASSERT_TRUE(own) << FirestoreEmulator::lastError().toStdString();
    orv::test::warmUpCloudDatabase(own->hostPort());
    CloudDatabaseOptions options;
    options.projectId = projectId();
    options.emulatorAddress = own->hostPort();
    options.deadline = 3s;
    const auto local = openCloudDatabase(options).value();
    const auto write = [&](const char *id) {
        const auto st = run(
            local->set(Database::doc(QStringLiteral("cards/") + id), {{QStringLiteral("n"), 1}}));
        return st.ok();
    };
    ASSERT_TRUE(write("a"));
    ASSERT_TRUE(write("b"));
    Log log;
    auto reg = follow(*local, Database::collection(QStringLiteral("cards")), log);
    QList<DocumentSnapshot> docs;
    auto docReg = local->listen(Database::doc(QStringLiteral("cards/a")),
                                [&](const DocumentSnapshot &s) { docs.append(s); });
    ASSERT_TRUE(spinUntil([&] { return log.snapshots.size() == 1 && docs.size() == 1; }, 10'000));
    EXPECT_EQ(idsOf(log.snapshots.last()), QStringLiteral("a b"));

    const quint16 port = own->port();
    own->stop();
    idle(1500);
    EXPECT_EQ(log.snapshots.size(), 1);
    EXPECT_TRUE(log.errors.isEmpty());

    own = FirestoreEmulator::start({}, 120s, port);
    ASSERT_TRUE(own) << FirestoreEmulator::lastError().toStdString();
    orv::test::warmUpCloudDatabase(own->hostPort());
    // The channel's reconnect backoff grew while the emulator was down: the
    // first call after the restart still goes through.
    ASSERT_TRUE(write("c"));
    ASSERT_TRUE(
        spinUntil([&] { return idsOf(log.snapshots.last()) == QStringLiteral("c"); }, 90'000))
        << qPrintable(idsOf(log.snapshots.last()));
    QStringList changes;
    for (qsizetype i = 1; i < log.snapshots.size(); ++i) {
        for (const DocumentChange &c : log.snapshots[i].changes)
            changes << (c.type == DocumentChange::Type::Removed ? QStringLiteral("-")
                                                                : QStringLiteral("+")) +
                           c.document.id();
    }
    changes.sort();
    EXPECT_EQ(changes.join(QLatin1Char(' ')), QStringLiteral("+c -a -b"));
    ASSERT_TRUE(spinUntil([&] { return docs.size() == 2; }, 10'000));
    EXPECT_FALSE(docs.last().exists());
    EXPECT_TRUE(log.errors.isEmpty());
}

// A stream broken while the server runs on resumes where it was: the writes
// made meanwhile arrive once, in one hand-over, and nothing else does.
TEST_F(CloudEmulatorTest, ABrokenStreamResumesWithTheWritesMadeMeanwhile) {
    core::ScopedClock clock;
    put(QStringLiteral("cards/a"), {{QStringLiteral("n"), 1}});
    put(QStringLiteral("cards/b"), {{QStringLiteral("n"), 2}});
    const cloud::DatabasePath path(projectId(), QStringLiteral("(default)"));
    cloud::ConnectionOptions options;
    options.address = emulator->hostPort();
    options.plaintext = true;
    options.databaseName = path.database();
    options.token = [](bool) -> QCoro::Task<core::Result<QString>> {
        co_return QStringLiteral("owner");
    };
    cloud::WatchStream stream(std::make_shared<cloud::Connection>(options), path);
    stream.silenceLimit = 5min;
    QList<QStringList> handed; // the ids of each hand-over, with a star for n == 10
    cloud::WatchTarget target;
    target.target.mutable_query()->set_parent(path.documents());
    target.target.mutable_query()->mutable_structured_query()->add_from()->set_collection_id(
        "cards");
    target.onDocuments = [&](const cloud::WatchedDocuments &documents) {
        QStringList ids;
        for (const auto &d : documents)
            ids << d.reference.id() + (d.data->value(QStringLiteral("n")) == Value(10)
                                           ? QStringLiteral("*")
                                           : QString());
        ids.sort();
        handed.append(ids);
    };
    QList<core::Error> errors;
    target.onError = [&](const core::Error &e) { errors.append(e); };
    stream.add(std::move(target));
    ASSERT_TRUE(spinUntil([&] { return handed.size() == 1; }, 10'000));
    EXPECT_EQ(handed[0], (QStringList{"a", "b"}));

    clock.advance(5min); // silent for too long: the stream is closed
    ASSERT_TRUE(spinUntil([&] { return stream.waiting(); }, 10'000));
    put(QStringLiteral("cards/a"), {{QStringLiteral("n"), 10}});
    ASSERT_TRUE(run(db->remove(Database::doc(QStringLiteral("cards/b")))).ok());
    put(QStringLiteral("cards/c"), {{QStringLiteral("n"), 3}});
    idle(300);
    EXPECT_EQ(handed.size(), 1);

    clock.advance(1s);
    EXPECT_EQ(stream.attempts(), 2);
    ASSERT_TRUE(spinUntil([&] { return handed.size() == 2; }, 10'000));
    EXPECT_EQ(handed[1], (QStringList{"a*", "c"}));
    idle(500);
    EXPECT_EQ(handed.size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
} // namespace orv::db::test
