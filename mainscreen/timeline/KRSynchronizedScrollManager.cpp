#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"

void KRSynchronizedScrollManager::addScroller(std::shared_ptr<KRNormalisedScrollDelegate> scroller) {
    if (scrollers_.empty()) scrollers_.reserve(2);
    scrollers_.push_back(std::move(scroller));
}

void KRSynchronizedScrollManager::scroller(KRNormalisedScrollDelegate& sender, double position) {
    notifyingScroll_ = true;
    // A copy: a scroller that a move makes add another must not invalidate the walk.
    const auto scrollers = scrollers_;
    for (const auto& scroller : scrollers)
        if (scroller.get() != &sender) scroller->setNormalizedScrollPosition(position);
    notifyingScroll_ = false;
}
