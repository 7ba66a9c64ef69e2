#include "db_fixture.h"

#include <QProcess>
#include <QRandomGenerator>

#include <sqlite3.h>

namespace orv::db::test {
namespace {

constexpr int kPerBatch = 25;

QString integrityCheck(const QString &file) {
    sqlite3 *raw = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &raw) != SQLITE_OK)
        return QStringLiteral("cannot open");
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &s, nullptr);
    QString out;
    while (sqlite3_step(s) == SQLITE_ROW)
        out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return out;
}

// A child writes batches and is killed at random moments; every batch it was
// told was committed must be whole, no batch may be partial, and the file and
// its indexes must stay sound.
TEST_F(DbTest, KilledWriterLosesNoAcknowledgedBatch) {
    const QString file = path();
    auto *rng = QRandomGenerator::global();
    qint64 acknowledged = 0;
    const int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(QStringLiteral(DB_CRASH_WRITER), {file, QString::number(kPerBatch)});
        ASSERT_TRUE(child.waitForStarted(5000));
        const int want = 1 + int(rng->bounded(6));
        int seen = 0;
        QByteArray pending;
        while (seen < want) {
            ASSERT_TRUE(child.waitForReadyRead(5000))
                << qPrintable(QString::fromLocal8Bit(child.readAllStandardError()));
            pending += child.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                acknowledged = std::max(acknowledged, pending.left(nl).toLongLong());
                pending.remove(0, nl + 1);
                ++seen;
            }
        }
        // Let it run into the middle of another commit, then kill it.
        QThread::usleep(rng->bounded(3000));
        child.kill(); // SIGKILL
        child.waitForFinished(5000);
        pending += child.readAllStandardOutput();
        for (const QByteArray &line : pending.split('\n')) {
            if (!line.isEmpty())
                acknowledged = std::max(acknowledged, line.toLongLong());
        }

        ASSERT_EQ(integrityCheck(file), QStringLiteral("ok")) << "round " << round;
        auto db = open({}, file);
        ASSERT_TRUE(db);
        const qint64 last =
            getDoc(*db, QStringLiteral("meta/counter")).get(QStringLiteral("last"))->toInteger();
        EXPECT_GE(last, acknowledged) << "round " << round;
        const Query crash = Database::collection(QStringLiteral("crash"));
        const auto total = run(db->count(crash));
        ASSERT_TRUE(total.ok());
        EXPECT_EQ(total.value(), last * kPerBatch) << "round " << round;
        // The last committed batch, read through its index and whole.
        const auto lastBatch = run(db->get(crash.where(QStringLiteral("batch"), Op::Equal, last)));
        ASSERT_TRUE(lastBatch.ok());
        EXPECT_EQ(lastBatch->size(), kPerBatch) << "round " << round;
        EXPECT_TRUE(lastBatch->decodeErrors.isEmpty());
        // Nothing of the batch after it.
        EXPECT_EQ(run(db->count(crash.where(QStringLiteral("batch"), Op::Greater, last))).value(),
                  0);
        EXPECT_EQ(run(db->count(crash.where(QStringLiteral("tags"), Op::ArrayContains, last % 7)
                                    .where(QStringLiteral("batch"), Op::Equal, last)))
                      .value(),
                  kPerBatch);
    }
    // Every batch, one by one.
    auto db = open({}, path());
    const auto all = run(db->get(
        Database::collection(QStringLiteral("crash")).query().orderBy(QStringLiteral("batch"))));
    ASSERT_TRUE(all.ok());
    QHash<qint64, int> perBatch;
    for (const auto &d : all->docs)
        ++perBatch[d.get(QStringLiteral("batch"))->toInteger()];
    for (auto it = perBatch.cbegin(); it != perBatch.cend(); ++it)
        EXPECT_EQ(it.value(), kPerBatch) << "batch " << it.key();
    EXPECT_GE(perBatch.size(), acknowledged);
}

// The child hands several batches to the database's thread at once and is
// killed while that thread is writing: commits are acknowledged in the order
// given, every acknowledged batch is whole and no batch is partial.
TEST_F(DbTest, KilledWhileBatchesQueueLosesNoAcknowledgedBatch) {
    const QString file = path();
    auto *rng = QRandomGenerator::global();
    qint64 acknowledged = 0;
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        child.start(QStringLiteral(DB_CRASH_WRITER),
                    {file, QString::number(kPerBatch), QStringLiteral("pipeline")});
        ASSERT_TRUE(child.waitForStarted(5000));
        const qint64 first = acknowledged;
        QByteArray pending;
        auto take = [&] {
            pending += child.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const qint64 n = pending.left(nl).toLongLong();
                // Acknowledged one after another, each after the one before.
                EXPECT_EQ(n, acknowledged + 1) << "round " << round;
                acknowledged = n;
                pending.remove(0, nl + 1);
            }
        };
        const int want = 2 + int(rng->bounded(8));
        while (acknowledged - first < want) {
            ASSERT_TRUE(child.waitForReadyRead(5000))
                << qPrintable(QString::fromLocal8Bit(child.readAllStandardError()));
            take();
        }
        QThread::usleep(rng->bounded(3000));
        child.kill(); // SIGKILL, with batches still queued
        child.waitForFinished(5000);
        take();

        ASSERT_EQ(integrityCheck(file), QStringLiteral("ok")) << "round " << round;
        auto db = open({}, file);
        ASSERT_TRUE(db);
        const qint64 last =
            getDoc(*db, QStringLiteral("meta/counter")).get(QStringLiteral("last"))->toInteger();
        EXPECT_GE(last, acknowledged) << "round " << round;
        const Query crash = Database::collection(QStringLiteral("crash"));
        EXPECT_EQ(run(db->count(crash)).value(), last * kPerBatch) << "round " << round;
        EXPECT_EQ(run(db->count(crash.where(QStringLiteral("batch"), Op::Equal, last))).value(),
                  kPerBatch)
            << "round " << round;
        // The writer goes on from the last committed batch, as if acknowledged.
        acknowledged = last;
    }
}

} // namespace
} // namespace orv::db::test
