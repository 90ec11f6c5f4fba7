#pragma once
// Moves every coupled scroller to the normalised position of the one the user moves. It holds the
// scrollers; they hold it weakly. Main thread only.

#include "mainscreen/timeline/KRNormalisedScrollDelegate.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollDelegate.hpp"

#include <memory>
#include <vector>

class KRSynchronizedScrollManager : public KRSynchronizedScrollDelegate {
public:
    void addScroller(std::shared_ptr<KRNormalisedScrollDelegate> scroller);
    void scroller(KRNormalisedScrollDelegate& sender, double position) override;
    bool shouldNotify() override { return !notifyingScroll_; }
    const std::vector<std::shared_ptr<KRNormalisedScrollDelegate>>& scrollers() const { return scrollers_; }

private:
    std::vector<std::shared_ptr<KRNormalisedScrollDelegate>> scrollers_;
    bool notifyingScroll_ = false;
};
