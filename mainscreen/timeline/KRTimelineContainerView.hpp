#pragma once
// The strip of thumbnails of their own widths. Its normalised position tells where the right
// visible edge lies among the thumbnails (k: at the right end of thumbnail k; -1: at the end of the
// blank header), and the thumbnail whose right end is at that edge is highlighted. A drag that ends
// at or before the first thumbnail shows a spinner in the header and asks for older entries. Main
// thread only.

#include "mainscreen/timeline/KRTimelineScroller.hpp"
#include "ui/ActivityIndicator.hpp"

#include <functional>

class KRTimelineContainerView : public KRTimelineScroller {
public:
    // Blank space before the first thumbnail: the screen width less a thumbnail's reach (phone).
    static constexpr double HeaderSize = 240;
    static constexpr double TabletHeaderSize = 608;
    // Where the history spinner sits inside that header.
    static constexpr double SpinnerX = 190;
    static constexpr double TabletSpinnerX = 508;

    static std::shared_ptr<KRTimelineContainerView> fromLayout(const ui::Rect& frame);
    using KRTimelineScroller::KRTimelineScroller;
    std::string className() const override { return "KRTimelineContainerView"; }

    void configure();
    double normalisedScrollPosition(double offsetX) override;
    void setNormalizedScrollPosition(double position) override;
    double scrollPositionFromNormalized(double position);
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view,
                                                        ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItem(ui::CollectionView& view, const ui::CollectionViewLayout&,
                                        ui::IndexPath path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity,
                                   ui::Point& target) override;

    void highlightViews();
    void requestNewContent();
    void didUpdateContent();
    void scrollToIndex(long index);
    void hidePodcastUI();
    void showPodcastUI() { hidePodcastUI(); }

    double headerSize() const { return headerSize_; }
    double rightMargin() const { return rightMargin_; }
    const std::shared_ptr<ui::ActivityIndicator>& activityIndicator() const { return activityIndicator_; }
    ui::ViewPtr podcastTimelineView;
    ui::ViewPtr blurView;
    std::function<void()> onRequestHistoryContent;

private:
    double thumbWidth(long index);
    double visibleWidth() const;

    std::shared_ptr<ui::ActivityIndicator> activityIndicator_;
    double headerSize_ = HeaderSize;
    double rightMargin_ = 0;
};
