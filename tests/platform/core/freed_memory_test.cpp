#include "platform/core/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orv::core {
namespace {

// Small blocks freed past the per-thread cache used to wait in fast bins for
// a later merge that held the UI thread; afterwards none wait there.
TEST(FreedMemory, SmallBlocksFreedAreNotLeftForALaterMerge) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C library's own allocator is not the one in use";
#else
    ASSERT_TRUE(mergeFreedMemoryAtOnce());
    std::vector<void *> blocks;
    for (int i = 0; i < 2000; ++i) {
        blocks.push_back(std::malloc(48));
        blocks.push_back(std::malloc(96));
    }
    for (void *b : blocks)
        std::free(b);
    EXPECT_EQ(mallinfo2().fsmblks, 0u);
#endif
}

// A large block (a long list's rows) comes from the heap, and once freed stays
// there for the next one instead of going back to the system.
TEST(FreedMemory, LargeBlocksAreServedAndKeptByTheHeap) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C library's own allocator is not the one in use";
#else
    ASSERT_TRUE(reuseLargeBlocks());
    constexpr std::size_t kBlocco = 4 * 1024 * 1024;
    const std::size_t mappati = mallinfo2().hblks;
    void *b = std::malloc(kBlocco);
    ASSERT_TRUE(b);
    static_cast<char *>(b)[kBlocco - 1] = 1;
    EXPECT_EQ(mallinfo2().hblks, mappati);
    std::free(b);
    EXPECT_GE(mallinfo2().fordblks, kBlocco);
#endif
}

} // namespace
} // namespace orv::core
