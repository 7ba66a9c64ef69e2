// Live listeners on the emulator when things go wrong: a listener the rules
// refuse, and the emulator killed and started again under live listeners.

#include "cloud_emulator_fixture.h"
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
    ASSERT_TRUE(spinUntil([&] { return write("c"); }, 30'000));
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

} // namespace
} // namespace orv::db::test
