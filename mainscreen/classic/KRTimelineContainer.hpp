#pragma once
// The classic screen's thumbnail strip: one tile per timeline entry that has both its images,
// oldest on the left, newest on the right, with two text lines and a badge under each tile, and a
// loading indicator at the strip's left end for past entries. The strip keeps its distance from its
// newest end across updates, so entries added at the old end do not move the view; the offset
// always stays within the content. Main thread only.

#include "mainscreen/classic/KRTimelineItemView.hpp"
#include "radio/catalogue/KRChannelStyle.hpp"
#include "radio/onair/KRTimeline.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/ScrollView.hpp"

#include <memory>
#include <vector>

class KRTimelineContainer : public ui::View {
public:
    // The tile tap waits for the strip's scroll animation before the band's page is read.
    static constexpr double TapContextDelay = 0.5;

    explicit KRTimelineContainer(const ui::Rect& frame);
    ~KRTimelineContainer() override;
    std::string className() const override { return "KRTimelineContainer"; }

    void setTimelineScrollView(const std::shared_ptr<ui::ScrollView>& scrollView) {
        timelineScrollView_ = scrollView;
    }
    void setScrollWidth(double width) { scrollWidth_ = width; }
    void updateTimeline(const KRTimelineItemList& items);
    void resetTimeline();
    void resetToMostRecentItem();
    void scrollToPlayingItem();
    void highlightElementAtPosition(double x);
    void animateLoading(bool loading);
    void forceContextUpdate();
    std::shared_ptr<KRTimelineItemView> createViewForTimelineItem(const KRTimelineItem& item);

    std::shared_ptr<ui::ScrollView> timelineScrollView() const { return timelineScrollView_.lock(); }
    double scrollWidth() const { return scrollWidth_; }
    const std::vector<std::shared_ptr<KRTimelineItemView>>& timelineViews() const { return timelineViews_; }
    const std::shared_ptr<ui::ActivityIndicator>& activityIndicator() const { return activityIndicator_; }

private:
    std::shared_ptr<KRChannelStyle> currentStyle() const;
    void addLines(const KRTimelineItem& item, double x, const KRChannelStyle& style, ui::ScrollView& strip);

    std::weak_ptr<ui::ScrollView> timelineScrollView_;
    double scrollWidth_ = 0;
    std::vector<std::shared_ptr<KRTimelineItemView>> timelineViews_;
    std::shared_ptr<ui::ActivityIndicator> activityIndicator_;
    std::shared_ptr<KRChannelStyle> style_;
    platform::TimerHandle contextTimer_;
};
