/*
 * Checks that the media type follows from the bytes: the tested function gets no file name, the
 * labels serve only the failure messages, and bytes that match no known format give
 * application/octet-stream.
 */
#include "platform/files/file_type.h"

#include <gtest/gtest.h>

namespace orv::files {
namespace {

TEST(FileTypeTest, TheContentDecidesNotTheName) {
    const struct {
        const char *label;
        QByteArray bytes;
        const char *type;
    } cases[] = {
        {"pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", "application/pdf"},
        {"png", QByteArray::fromHex("89504E470D0A1A0A0000000D49484452"), "image/png"},
        {"jpeg", QByteArray::fromHex("FFD8FFE000104A464946000101"), "image/jpeg"},
        {"nothing known", QByteArray::fromHex("0001020304FF00FE"), "application/octet-stream"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mediaTypeOfContent(c.bytes), QString::fromLatin1(c.type)) << c.label;
}

} // namespace
} // namespace orv::files
