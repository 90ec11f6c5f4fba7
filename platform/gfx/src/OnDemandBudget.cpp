/*
 * Keeps on-demand images in a most-recently-used list with the decoded bytes each was counted at,
 * and a running total of those bytes. When the total passes the limit, the least recently used
 * images drop their pixels until it fits. Every public method takes the mutex; trim expects its
 * caller to hold it.
 */
#include "OnDemandBudget.hpp"

#include "gfx/Image.hpp"

#include <algorithm>

namespace gfx {

OnDemandBudget::OnDemandBudget()
    : limit_(Image::MaxDecodedOnDemandBytes) {}

OnDemandBudget& OnDemandBudget::shared() {
    // Never destroyed: images held in other static objects still leave it while the process ends.
    static auto* budget = new OnDemandBudget;
    return *budget;
}

void OnDemandBudget::used(const Image* image) {
    std::lock_guard lock(mutex_);
    // Already first: nothing to move, and not counted twice.
    if (!recent_.empty() && recent_.front().image == image) return;
    auto found =
        std::find_if(recent_.begin(), recent_.end(), [image](const Held& h) { return h.image == image; });
    if (found != recent_.end()) {
        recent_.splice(recent_.begin(), recent_, found);
        return;
    }
    // Four bytes a pixel: a 100x50 image counts 20000 bytes.
    const std::size_t bytes = std::size_t(image->pixelWidth()) * std::size_t(image->pixelHeight()) * 4;
    recent_.push_front({image, bytes});
    held_ += bytes;
    trim();
}

void OnDemandBudget::trim() {
    // Never drops the front entry, so the image just used keeps its pixels even alone over the
    // limit.
    while (held_ > limit_ && recent_.size() > 1) {
        // Under the budget's lock, so that the image cannot be destroyed meanwhile.
        recent_.back().image->dropPixels();
        held_ -= recent_.back().bytes;
        recent_.pop_back();
    }
}

void OnDemandBudget::forget(const Image* image) {
    std::lock_guard lock(mutex_);
    auto found =
        std::find_if(recent_.begin(), recent_.end(), [image](const Held& h) { return h.image == image; });
    if (found == recent_.end()) return;
    held_ -= found->bytes;
    recent_.erase(found);
}

// Gives back the previous limit; a lower limit trims at once.
std::size_t OnDemandBudget::setLimit(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    const std::size_t before = limit_;
    limit_ = bytes;
    trim();
    return before;
}

std::size_t OnDemandBudget::heldBytes() {
    std::lock_guard lock(mutex_);
    return held_;
}

} // namespace gfx
