#pragma once
// The paged band of titles: one item of TitleWidth points (twice on tablets) per element. Main
// thread only.

#include "mainscreen/timeline/KRTimelineScroller.hpp"

class KRContentTitleView : public KRTimelineScroller {
public:
    static constexpr double TitleWidth = 400;

    static std::shared_ptr<KRContentTitleView> fromLayout(const ui::Rect& frame);
    using KRTimelineScroller::KRTimelineScroller;
    std::string className() const override { return "KRContentTitleView"; }

    void configure();
    double normalisedScrollPosition(double offsetX) override;
    void setNormalizedScrollPosition(double position) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view,
                                                        ui::IndexPath path) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity,
                                   ui::Point& target) override;
    void scrollToEnd();
    static double itemWidth();
};
