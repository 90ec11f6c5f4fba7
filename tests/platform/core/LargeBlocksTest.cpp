// Large blocks are mappings of their own, except a frame's picture taken during a paint, which the
// heap keeps for the next frame.

#include "platform/LargeBlocks.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool OwnAllocator = true; // the sanitizer's allocator ignores glibc's settings
#else
constexpr bool OwnAllocator = false;
#endif

// A block the compiler cannot leave out.
void* allocate(std::size_t bytes) {
    void* block = std::malloc(bytes);
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

// Whether a block of bytes allocated now is a mapping of its own.
bool mapped(std::size_t bytes) {
    const std::size_t before = mallinfo2().hblks;
    void* block = allocate(bytes);
    const bool own = mallinfo2().hblks > before;
    std::free(block);
    return own;
}

TEST(LargeBlocks, AFramesPictureComesFromTheHeapOnlyDuringAPaintAndItsPagesStayBetweenFrames) {
    if (OwnAllocator) GTEST_SKIP() << "glibc's allocator is not in use";
    platform::mapLargeBlocksApart();
    constexpr std::size_t Frame = 1536u * 2048u * 4u; // a tablet window at scale 2
    EXPECT_TRUE(mapped(Frame));
    EXPECT_TRUE(mapped(platform::OwnMappingFromBytes));

    platform::FramePictureHeap heap;
    ASSERT_TRUE(heap.paintStarted(Frame));
    void* first = allocate(Frame);
    EXPECT_FALSE(mapped(Frame));
    std::free(first);
    heap.paintEnded();
    // Between frames the freed picture's pages stay in the heap.
    const std::size_t kept = mallinfo2().arena;
    EXPECT_GE(kept, Frame);
    ASSERT_TRUE(heap.paintStarted(Frame));
    void* second = allocate(Frame);
    EXPECT_EQ(mallinfo2().arena, kept) << "the next frame's picture took fresh pages";
    std::free(second);
    heap.paintEnded();

    // Too small to matter, or past what the heap can take: nothing changes.
    EXPECT_FALSE(heap.paintStarted(1024));
    EXPECT_FALSE(heap.paintStarted(platform::FramePictureHeap::MaxFrameBytes));
    heap.release();
    EXPECT_FALSE(heap.isKeeping());
    // Once let go, the next free of a heap block hands the top back.
    std::free(allocate(100 * 1024));
    EXPECT_LT(mallinfo2().arena, Frame);
    EXPECT_TRUE(mapped(Frame));
}

} // namespace
