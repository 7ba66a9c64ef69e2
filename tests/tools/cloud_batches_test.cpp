// The cloud import's batches are cut by the size their writes have on the
// wire, not as stored.
#include "platform/db/cloud/request_size.h"
#include "platform/db/write_checks.h"
#include "tools/orvanto-admin/cloud_batches.h"

#include <gtest/gtest.h>

namespace {

using orv::admin::cutBatches;
using Batches = QList<std::pair<qsizetype, qsizetype>>;

// cutBatches gets bare sizes and gives back half-open index ranges, so {0, 3} is writes 0, 1 and
// 2. A batch weighs the overhead plus its writes: with overhead 10 and limit 100, sizes 40 and 50
// make exactly 100 and stay together, while 40 and 51 make 101 and are split.
TEST(CloudBatches, CutByCountAndByBytesWithTheRequestsOwnFields) {
    struct Case {
        const char *what;
        QList<qint64> sizes;
        qint64 overhead;
        qint64 limit;
        int maxWrites;
        Batches expected;
    };
    const QList<Case> cases = {
        {"none", {}, 10, 100, 3, {}},
        {"by count", {1, 1, 1, 1, 1, 1, 1}, 0, 100, 3, {{0, 3}, {3, 6}, {6, 7}}},
        {"exactly at the limit stays", {40, 50}, 10, 100, 500, {{0, 2}}},
        {"one byte over moves on", {40, 51}, 10, 100, 500, {{0, 1}, {1, 2}}},
        {"the overhead counts in every batch", {45, 45, 45, 45}, 10, 100, 500, {{0, 2}, {2, 4}}},
        {"a write over the limit goes alone", {10, 200, 10}, 0, 100, 500, {{0, 1}, {1, 2}, {2, 3}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutBatches(c.sizes, c.overhead, c.limit, c.maxWrites), c.expected) << c.what;
}

// Twelve documents of 250,000 booleans: about 3 MB stored, which the cut by
// stored size sent in one request of about 12 MB ("resource-exhausted").
TEST(CloudBatches, ManyTinyValuesWeighWhatTheyWeighOnTheWire) {
    orv::db::Array flags;
    flags.reserve(250'000);
    for (int i = 0; i < 250'000; ++i)
        flags.append(orv::db::Value(i % 2 == 0));
    const orv::db::Map fields{{QStringLiteral("flags"), orv::db::Value(flags)}};
    const orv::db::DocumentReference reference(QStringLiteral("voci/v01"));
    const QString project = QStringLiteral("demo-progetto");

    const qint64 stored = orv::db::documentSize(reference.path(), fields);
    const auto sent = orv::db::cloudSetSize(project, reference, fields);
    ASSERT_TRUE(sent.ok()) << sent.error().message.toStdString();
    // Stored, a boolean takes about one byte, so 250,000 of them stay below 300,000; the next
    // check needs the same values to weigh more than three times that on the wire.
    EXPECT_LT(stored, 300'000);
    EXPECT_GT(*sent, 3 * stored) << "a boolean in an array is 4 bytes on the wire";

    const qint64 overhead = orv::db::cloudCommitOverhead(project);
    EXPECT_GT(overhead, project.size());
    const QList<qint64> sizes(12, *sent);
    // Twelve writes are far from the 500 allowed, so here the bytes alone decide the cuts.
    const Batches batches = cutBatches(sizes, overhead, orv::db::kCloudRequestBytes, 500);
    // At 4 bytes a boolean one write is about 1,000,000 bytes. Twelve make about 12,000,000, which
    // two requests of at most 4,194,304 bytes cannot hold.
    ASSERT_GE(batches.size(), 3);
    EXPECT_EQ(batches.first().first, 0);
    EXPECT_EQ(batches.last().second, 12);
    for (const auto &[first, last] : batches) {
        // Each range is weighed again with the overhead added once, as each batch is a request of
        // its own.
        EXPECT_LE(overhead + *sent * (last - first), orv::db::kCloudRequestBytes);
        EXPECT_LE(orv::db::kCloudRequestBytes, 4 * 1024 * 1024) << "the emulator's limit";
    }
}

} // namespace
