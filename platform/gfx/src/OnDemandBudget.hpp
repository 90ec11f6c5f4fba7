#pragma once
// Which on-demand images hold decoded pixels: the most recently used Image::MaxDecodedOnDemand of
// them; using another drops the pixels of the least recent.
//
// Thread rules: any thread. Lock order: the budget's lock, then an image's; an image never calls
// in while holding its own.

#include <list>
#include <mutex>

namespace gfx {

class Image;

class OnDemandBudget {
public:
    static OnDemandBudget& shared();

    // The image's pixels were just used.
    void used(const Image* image);
    // The image goes away or gives up its pixels by itself.
    void forget(const Image* image);

private:
    std::mutex mutex_;
    std::list<const Image*> recent_; // most recent first
};

} // namespace gfx
