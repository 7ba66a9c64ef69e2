/*
 * Checks page counting on PDFs built in memory: as Qt writes them, repacked by qpdf, with their
 * structure garbled, and on bytes that hold no page at all. The first two tests assert through
 * countPageObjects or qpdfOpens that a sample has the property it stands for, and only then look
 * at what pdfPageCount makes of it. The last test points the process's standard error at a
 * temporary file while it counts.
 */
#include "platform/files/pdf_pages.h"

#include "tests/platform/files/pdf_di_prova.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace orv::files {
namespace {

using test::damaged;
using test::qpdfOpens;
using test::qtPdf;
using test::withObjectStreams;

TEST(PdfPagesTest, ObjectStreamsAreCountedThroughThePageTree) {
    const QByteArray plain = qtPdf(4);
    const QByteArray packed = withObjectStreams(plain);
    // The premise: the pattern alone loses the packed document's pages.
    ASSERT_EQ(countPageObjects(plain), 4);
    ASSERT_EQ(countPageObjects(packed), 0);

    EXPECT_EQ(pdfPageCount(plain), 4);
    EXPECT_EQ(pdfPageCount(packed), 4);
}

TEST(PdfPagesTest, ADocumentQpdfRefusesFallsBackToThePattern) {
    const QByteArray broken = damaged(qtPdf(3));
    ASSERT_FALSE(qpdfOpens(broken));
    EXPECT_EQ(pdfPageCount(broken), 3);

    // Packed and damaged: neither way finds a page.
    const QByteArray brokenPacked = damaged(withObjectStreams(qtPdf(3)));
    ASSERT_FALSE(qpdfOpens(brokenPacked));
    EXPECT_EQ(pdfPageCount(brokenPacked), std::nullopt);
}

TEST(PdfPagesTest, NothingPageLikeGivesNone) {
    const struct {
        const char *label;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a PNG", QByteArray::fromHex("89504E470D0A1A0A0000000D49484452")},
        {"a header only", "%PDF-1.7\n%%EOF\n"},
        {"only the page tree's root", "%PDF-1.4\n1 0 obj << /Type /Pages /Kids [] >> endobj\n"},
        {"a longer name", "%PDF-1.4\n1 0 obj << /Type /PageLabel >> endobj\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pdfPageCount(c.bytes), std::nullopt) << c.label;
}

TEST(PdfPagesTest, TheirPatternNeedsNoBlankAndSkipsPagesAndLongerNames) {
    // The three matches are "/Type/Page", "/Type  /Page" before the line break, and "/Type", line
    // break, "/Page" before ">>".
    const QByteArray text = "/Type/Page /Type  /Page\n/Type /Pages /Type /PageX /Type\n/Page>>";
    EXPECT_EQ(countPageObjects(text), 3);
}

// qpdf complains about damaged files on the standard error unless told not to.
TEST(PdfPagesTest, DamagedInputLeavesTheConsoleQuiet) {
    QTemporaryFile capture;
    ASSERT_TRUE(capture.open());
    std::fflush(stderr);
    // The duplicate keeps the real standard error reachable, so that the second dup2 can put it
    // back.
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(dup2(capture.handle(), STDERR_FILENO), 0);
    QByteArray truncated = qtPdf(2);
    // A PDF keeps its cross-reference data at the end, so losing the last third removes it. How
    // many page objects survive depends on the layout, hence the loose check on b.
    truncated.chop(truncated.size() / 3);
    const std::optional<int> a = pdfPageCount(damaged(qtPdf(2)));
    const std::optional<int> b = pdfPageCount(truncated);
    const std::optional<int> c = pdfPageCount(QByteArray("%PDF-1.5\n") + QByteArray(300, '\x01'));
    // Flushed before the descriptor is restored, so that buffered text lands in the capture file
    // and not on the console.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);

    EXPECT_EQ(a, 2);
    EXPECT_TRUE(b.has_value());
    EXPECT_EQ(c, std::nullopt);
    capture.seek(0);
    EXPECT_EQ(capture.readAll(), QByteArray());
}

} // namespace
} // namespace orv::files
