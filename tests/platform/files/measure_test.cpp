/*
 * Measures several byte arrays in one batch and checks size, SHA-256, media type and page count
 * for each, along with the thread on which the awaiting coroutine goes on.
 */
#include "platform/files/measure.h"

#include "tests/platform/files/pdf_di_prova.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace orv::files {
namespace {

const QByteArray kPng = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");

TEST(MeasureTest, TheBatchComesBackInOrderOnTheAwaitingThread) {
    const QByteArray pdf = test::withObjectStreams(test::qtPdf(3));
    // Results carry no name and are matched by position. The flag asks for a page count, and the
    // first and last entries share their bytes but differ in it.
    const QList<MeasureRequest> requests{
        {pdf, true}, {"abc", false}, {kPng, true}, {QByteArray(), true}, {pdf, false}};

    QThread *resumedOn = nullptr;
    auto task = [&]() -> QCoro::Task<QList<Measurement>> {
        // The task is created first and awaited in a separate step, so it must hold up when moved.
        QCoro::Task<QList<Measurement>> batch = measureBatch(requests);
        QList<Measurement> out = co_await std::move(batch);
        resumedOn = QThread::currentThread();
        co_return out;
    };
    const QList<Measurement> got = orv::test::run(task());

    // The thread of the application object, where the test itself runs.
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
    ASSERT_EQ(got.size(), requests.size());
    EXPECT_EQ(got[0].size, pdf.size());
    EXPECT_EQ(got[0].pages, 3);
    EXPECT_EQ(got[0].mediaType, QStringLiteral("application/pdf"));
    // The SHA-256 of "abc"; the one further down is that of empty input.
    EXPECT_EQ(got[1].sha256,
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(got[1].size, 3);
    EXPECT_EQ(got[1].pages, std::nullopt);
    EXPECT_EQ(got[2].mediaType, QStringLiteral("image/png"));
    EXPECT_EQ(got[2].pages, std::nullopt); // asked, but not a PDF
    EXPECT_EQ(got[3].size, 0);
    EXPECT_EQ(got[3].sha256,
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // The flag does not affect the digest.
    EXPECT_EQ(got[4].sha256, got[0].sha256);
    EXPECT_EQ(got[4].pages, std::nullopt); // not asked
}

TEST(MeasureTest, AnEmptyBatchGivesAnEmptyList) {
    EXPECT_TRUE(orv::test::run(measureBatch({})).isEmpty());
}

} // namespace
} // namespace orv::files
