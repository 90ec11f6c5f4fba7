#include "platform/LargeBlocks.hpp"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <utility>

namespace platform {

namespace {

// glibc's own trim threshold: the heap's free top past this much is handed back on a free.
constexpr int DefaultTrimBytes = 128 * 1024;

// Room above the frame's picture for its header and what the same paint takes besides.
constexpr std::size_t FrameMarginBytes = 1024 * 1024;

std::size_t hugePagesFor(std::size_t bytes) {
    return (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
}

} // namespace

void mapLargeBlocksApart() {
    mallopt(M_MMAP_THRESHOLD, int(OwnMappingFromBytes));
}

namespace {

// Whole huge pages of a mapping of their own, length bytes (a multiple of HugePageBytes).
PixelBlock mapHugePages(std::size_t length) {
    // A mapping one huge page longer, cut to the huge pages inside it.
    void* mapped =
        ::mmap(nullptr, length + HugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return {};
    auto* raw = static_cast<unsigned char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    unsigned char* block = raw + (hugePagesFor(address) - address);
    if (block > raw) ::munmap(raw, std::size_t(block - raw));
    if (unsigned char* end = raw + length + HugePageBytes; block + length < end)
        ::munmap(block + length, std::size_t(end - (block + length)));
    // Without huge pages (turned off, or none free) the block is plain pages, as it would be anyway.
    ::madvise(block, length, MADV_HUGEPAGE);
    return {block, length, true};
}

} // namespace

PixelBlock allocatePixelBlock(std::size_t bytes) {
    if (bytes < HugePixelBlockBytes) return {static_cast<unsigned char*>(std::calloc(bytes, 1)), bytes};
    return mapHugePages(hugePagesFor(bytes + bytes / 4));
}

PixelBlock allocatePixelStore(std::size_t bytes) {
    return bytes ? mapHugePages(hugePagesFor(bytes)) : PixelBlock{};
}

PixelBlock cutPixelBlock(PixelBlock& block, std::size_t bytes) {
    const std::size_t length = hugePagesFor(bytes);
    if (!block.mapped || length >= block.bytes) return std::exchange(block, {});
    const PixelBlock cut{block.data, length, true};
    block.data += length;
    block.bytes -= length;
    return cut;
}

bool joinPixelBlocks(PixelBlock& a, const PixelBlock& b) {
    if (!a.mapped || !b.mapped) return false;
    if (a.data + a.bytes == b.data) {
        a.bytes += b.bytes;
        return true;
    }
    if (b.data + b.bytes == a.data) {
        a.data = b.data;
        a.bytes += b.bytes;
        return true;
    }
    return false;
}

void freePixelBlock(const PixelBlock& block) {
    if (!block.data) return;
    if (!block.mapped)
        std::free(block.data);
    else
        ::munmap(block.data, block.bytes);
}

bool FramePictureHeap::paintStarted(std::size_t bytes) {
    const std::size_t threshold = bytes + FrameMarginBytes;
    if (bytes < OwnMappingFromBytes || threshold > MaxFrameBytes) return false;
    if (keeping_ != threshold) {
        // A freed picture that lands on the heap's top stays there for the next frame.
        if (mallopt(M_TRIM_THRESHOLD, int(2 * threshold)) == 0) return false;
        keeping_ = threshold;
    }
    if (mallopt(M_MMAP_THRESHOLD, int(threshold)) == 0) return false;
    painting_ = true;
    return true;
}

void FramePictureHeap::paintEnded() {
    if (!painting_) return;
    painting_ = false;
    mallopt(M_MMAP_THRESHOLD, int(OwnMappingFromBytes));
}

void FramePictureHeap::release() {
    paintEnded();
    if (!keeping_) return;
    keeping_ = 0;
    mallopt(M_TRIM_THRESHOLD, DefaultTrimBytes);
}

} // namespace platform
