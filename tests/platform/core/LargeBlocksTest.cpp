// Large blocks are mappings of their own, except a frame's picture taken during a paint, which the
// heap keeps for the next frame.

#include "platform/LargeBlocks.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>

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

// Whether the kernel marked the mapping that holds address as one for huge pages.
bool hugePagesAsked(const void* address) {
    std::ifstream maps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        if (std::sscanf(line.c_str(), "%lx%c%lx", &from, &dash, &to) == 3 && dash == '-')
            inside = from <= at && at < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.find(" hg") != std::string::npos;
    }
    return false;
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

TEST(LargeBlocks, AWindowsPixelsAreZeroedHugePagesWithRoomForASurfaceALittleLarger) {
    constexpr std::size_t Window = 1536u * 2048u * 4u; // a tablet window at scale 2
    const platform::PixelBlock block = platform::allocatePixelBlock(Window);
    ASSERT_NE(block.data, nullptr);
    // A panel's picture with its shadow reaches past the window.
    EXPECT_GE(block.bytes, Window + Window / 8);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % (2u << 20), 0u);
    EXPECT_TRUE(hugePagesAsked(block.data));
    EXPECT_TRUE(hugePagesAsked(block.data + block.bytes - 1));
    for (std::size_t at = 0; at < block.bytes; at += 4096)
        ASSERT_EQ(block.data[at], 0) << at;
    // Writable to its last byte.
    block.data[block.bytes - 1] = 0xff;
    platform::freePixelBlock(block);

    // Small blocks are the heap's, of the size asked.
    const platform::PixelBlock small = platform::allocatePixelBlock(256 * 1024);
    ASSERT_NE(small.data, nullptr);
    EXPECT_EQ(small.bytes, 256u * 1024u);
    EXPECT_EQ(small.data[small.bytes - 1], 0);
    platform::freePixelBlock(small);
}

TEST(LargeBlocks, AStoreOfHugePagesIsCutIntoPartsThatAreFreedApartOrJoinedAgain) {
    constexpr std::size_t Huge = platform::HugePageBytes;
    platform::PixelBlock store = platform::allocatePixelStore(5 * Huge - 100);
    ASSERT_NE(store.data, nullptr);
    EXPECT_EQ(store.bytes, 5 * Huge); // no room beyond whole huge pages
    EXPECT_TRUE(store.mapped);
    unsigned char* const start = store.data;

    // Parts are whole huge pages from the front; the last takes what is left.
    platform::PixelBlock a = platform::cutPixelBlock(store, Huge + 1);
    EXPECT_EQ(a.data, start);
    EXPECT_EQ(a.bytes, 2 * Huge);
    platform::PixelBlock b = platform::cutPixelBlock(store, Huge);
    EXPECT_EQ(b.data, start + 2 * Huge);
    platform::PixelBlock rest = platform::cutPixelBlock(store, 10 * Huge);
    EXPECT_EQ(rest.bytes, 2 * Huge);
    EXPECT_EQ(store.data, nullptr);
    for (const platform::PixelBlock* part : {&a, &b, &rest})
        part->data[part->bytes - 1] = 0xff;

    // Only neighbours join; the heap's blocks never do.
    EXPECT_FALSE(platform::joinPixelBlocks(a, rest));
    EXPECT_TRUE(platform::joinPixelBlocks(rest, b));
    EXPECT_EQ(rest.data, start + 2 * Huge);
    EXPECT_EQ(rest.bytes, 3 * Huge);
    platform::PixelBlock small = platform::allocatePixelBlock(4096);
    EXPECT_FALSE(platform::joinPixelBlocks(small, a));
    platform::freePixelBlock(small);

    // Freed apart, each part leaves the other's pages in place.
    platform::freePixelBlock(a);
    EXPECT_EQ(rest.data[rest.bytes - 1], 0xff);
    platform::freePixelBlock(rest);
}

} // namespace
