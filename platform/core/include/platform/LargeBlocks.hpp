#pragma once
// Where the process's large blocks of memory come from.
//
// Pictures are decoded on worker threads into buffers of a megabyte and more. Once the first such
// buffer is freed, glibc raises its mapping threshold past that size, and every later picture is
// carved out of its worker's heap arena, whose holes are not handed back: the drawer screen grew by
// some 200 MB an hour on the fastest schedule. mapLargeBlocksApart() fixes the threshold, so that
// each large buffer is a mapping of its own, returned to the system when the picture goes.
//
// A window's frames then pay for it: GTK paints each frame into a picture of the changed area that
// it allocates and frees again, and as a mapping of its own that picture is a fresh range of pages
// the kernel must fault in and clear every frame (a whole tablet window at scale 2 is 12.6 MB,
// 3,000 pages, which cost more than painting into them). While a window's frames follow one
// another, FramePictureHeap lets the main thread take pictures of up to a frame's size from its
// heap during each frame's paint, and keeps the heap's top from being handed back between frames,
// so that one frame's picture is the next one's.

#include <cstddef>

namespace platform {

// Blocks of at least this many bytes are mappings of their own.
constexpr std::size_t OwnMappingFromBytes = 128 * 1024;

// Fixes the mapping threshold at OwnMappingFromBytes; once, before other threads start.
void mapLargeBlocksApart();

// Zeroed pixels of a window's size, which a motion takes afresh when it starts after a rest. Their
// pages are faulted in on first touch, one by one: under a hypervisor that keeps the page tables
// (as a cloud machine's does) each fault costs several microseconds, some 40 ms for a tablet window
// at scale 2, more than a whole frame. Blocks of HugePixelBlockBytes and more are whole huge pages
// of the system's (where it has them on request), a fault every 2 MiB, and hold a quarter more than
// asked, so that a surface a little larger than the window (a panel's picture with its shadow) fits
// in a window's pixels given back: pages beyond what is touched cost no memory. Smaller blocks come
// from the heap and hold what was asked.
struct PixelBlock {
    unsigned char* data = nullptr; // nullptr when there was no memory
    std::size_t bytes = 0;         // what the block holds
    // Whole huge pages of a mapping of the block's own, which can be cut and handed back in parts;
    // otherwise the heap's.
    bool mapped = false;
};
constexpr std::size_t HugePixelBlockBytes = 4u << 20;
constexpr std::size_t HugePageBytes = 2u << 20; // the system's, on x86-64 and arm64 with 4 KiB pages
PixelBlock allocatePixelBlock(std::size_t bytes);
void freePixelBlock(const PixelBlock& block);
// Whole huge pages holding bytes, mapped, without the room a window's block has: a store that
// surfaces are cut from.
PixelBlock allocatePixelStore(std::size_t bytes);
// The first whole huge pages of a mapped block that hold bytes, cut from it: the block keeps the
// rest (none when it held no more), its pages as they were. Each part is freed apart.
PixelBlock cutPixelBlock(PixelBlock& block, std::size_t bytes);
// Whether b's pages follow a's (or a's follow b's), both mapped: a then holds both.
bool joinPixelBlocks(PixelBlock& a, const PixelBlock& b);

// Main thread only. The heap threshold can be raised to at most this many bytes.
class FramePictureHeap {
public:
    static constexpr std::size_t MaxFrameBytes = 32u * 1024 * 1024;

    // A frame whose picture takes up to bytes is being painted: until paintEnded(), blocks up to
    // that size come from the heap. False when the size is out of reach (nothing changes then).
    bool paintStarted(std::size_t bytes);
    // The frame has been handed over: large blocks are mappings again; the heap's top stays.
    void paintEnded();
    // Frames no longer follow one another: the heap hands its top back as it did before.
    void release();
    bool isKeeping() const { return keeping_ != 0; }

private:
    std::size_t keeping_ = 0; // the frame size the heap's top is kept for, or 0
    bool painting_ = false;
};

} // namespace platform
