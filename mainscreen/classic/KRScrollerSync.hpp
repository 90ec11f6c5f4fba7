#pragma once
// Couples the classic screen's band of pages and its thumbnail strip: scrolling either moves the
// other by the same distance from the newest end (scaled by the two pitches), lights the strip tile
// that matches the band, snaps released drags to each view's grid (never past the content's ends),
// reports drag starts to analytics and passes scroll ends on to the screen as band scroll ends. It
// is the delegate of both scroll views; the screen's own delegate is held weakly. Main thread only.

#include "mainscreen/classic/KRTimelineContainer.hpp"
#include "ui/ScrollView.hpp"

#include <memory>

class KRScrollerSync : public ui::ScrollViewDelegate, public std::enable_shared_from_this<KRScrollerSync> {
public:
    // Where the lit tile is found: from the strip's right edge when the strip moves, from its left
    // edge when the band moves (three strip pitches on phones, four on tablets).
    static double stripHighlightInset();
    static double bandHighlightOffset();

    void addTimelineContainer(const std::shared_ptr<KRTimelineContainer>& container);
    void addBandImageScroller(const std::shared_ptr<ui::ScrollView>& band);

    void scrollViewDidScroll(ui::ScrollView& view) override;
    void scrollViewWillBeginDragging(ui::ScrollView& view) override;
    void scrollViewWillEndDragging(ui::ScrollView& view, ui::Point velocity, ui::Point& target) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override;

    // The snapping rules, for a released drag's target offset x.
    static double snapBandTarget(double target, double maximum);
    static double snapStripTarget(double target, double maximum);

    bool timelineFollowEnabled() const { return timelineFollowEnabled_; }
    bool bandImageFollowEnabled() const { return bandImageFollowEnabled_; }

private:
    std::shared_ptr<ui::ScrollView> strip() const { return timelineScroller_.lock(); }
    std::shared_ptr<ui::ScrollView> band() const { return bandImageScroller_.lock(); }

    std::weak_ptr<ui::ScrollViewDelegate> bandImageDelegate_;
    std::weak_ptr<ui::ScrollView> timelineScroller_;
    std::weak_ptr<ui::ScrollView> bandImageScroller_;
    std::weak_ptr<KRTimelineContainer> timelineContainer_;
    bool timelineFollowEnabled_ = false;
    bool bandImageFollowEnabled_ = false;
};
