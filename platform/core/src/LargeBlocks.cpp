#include "platform/LargeBlocks.hpp"

#include <malloc.h>

namespace platform {

namespace {

// glibc's own trim threshold: the heap's free top past this much is handed back on a free.
constexpr int DefaultTrimBytes = 128 * 1024;

// Room above the frame's picture for its header and what the same paint takes besides.
constexpr std::size_t FrameMarginBytes = 1024 * 1024;

} // namespace

void mapLargeBlocksApart() {
    mallopt(M_MMAP_THRESHOLD, int(OwnMappingFromBytes));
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
