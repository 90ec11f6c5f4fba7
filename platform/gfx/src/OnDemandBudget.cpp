#include "OnDemandBudget.hpp"

#include "gfx/Image.hpp"

#include <algorithm>

namespace gfx {

OnDemandBudget& OnDemandBudget::shared() {
    // Never destroyed: images held in other static objects still leave it while the process ends.
    static auto* budget = new OnDemandBudget;
    return *budget;
}

void OnDemandBudget::used(const Image* image) {
    std::lock_guard lock(mutex_);
    if (!recent_.empty() && recent_.front() == image) return;
    recent_.remove(image);
    recent_.push_front(image);
    while (recent_.size() > static_cast<size_t>(Image::MaxDecodedOnDemand)) {
        // Under the budget's lock, so that the image cannot be destroyed meanwhile.
        recent_.back()->dropPixels();
        recent_.pop_back();
    }
}

void OnDemandBudget::forget(const Image* image) {
    std::lock_guard lock(mutex_);
    recent_.remove(image);
}

} // namespace gfx
