#pragma once
// Which on-demand images hold decoded pixels: the most recently used, as many as fit in the limit
// of bytes together (the one used last always keeps its own); using another drops the pixels of
// the least recent until the rest fit.
//
// Thread rules: any thread. Lock order: the budget's lock, then an image's; an image never calls
// in while holding its own.

#include <cstddef>
#include <list>
#include <mutex>

namespace gfx {

class Image;

class OnDemandBudget {
public:
    OnDemandBudget();
    static OnDemandBudget& shared();

    // The image's pixels were just used.
    void used(const Image* image);
    // The image goes away or gives up its pixels by itself.
    void forget(const Image* image);
    // The bytes of pixels the images may hold together; returns the limit before.
    std::size_t setLimit(std::size_t bytes);
    std::size_t heldBytes();

private:
    struct Held {
        const Image* image;
        std::size_t bytes;
    };
    void trim(); // under mutex_

    std::mutex mutex_;
    std::list<Held> recent_; // most recent first
    std::size_t held_ = 0;
    std::size_t limit_ = 0;
};

} // namespace gfx
