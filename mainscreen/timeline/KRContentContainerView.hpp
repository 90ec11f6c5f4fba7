#pragma once
// The paged band of large content views: one page of the view's full width per timeline element.
// Around a reload of the provider it keeps the element in focus (the last one, or the one with the
// same key), and a drag that ends at or before the first element asks for older entries. Main
// thread only.

#include "mainscreen/timeline/KRTimelineScroller.hpp"

#include <functional>
#include <string>

class KRContentContainerView : public KRTimelineScroller {
public:
    // As made from the screen's layout file: a horizontal collection view of tag 100 filling it.
    static std::shared_ptr<KRContentContainerView> fromLayout(const ui::Rect& frame);
    using KRTimelineScroller::KRTimelineScroller;
    std::string className() const override { return "KRContentContainerView"; }

    void configure();
    double normalisedScrollPosition(double offsetX) override;
    void setNormalizedScrollPosition(double position) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view,
                                                        ui::IndexPath path) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity,
                                   ui::Point& target) override;

    void modelWillUpdate();
    void modelDidUpdate();
    void scrollToEndAnimated(bool animated);
    void requestNewContent();
    void notifyScrollPosition();

    bool isFocusedOnLastElement() const { return isFocusedOnLastElement_; }
    const std::string& currentElementKey() const { return currentElementKey_; }
    std::function<void()> onRequestHistoryContent;

private:
    double pageWidth() const;

    bool isFocusedOnLastElement_ = false;
    std::string currentElementKey_;
    bool firstShow_ = false;
};
