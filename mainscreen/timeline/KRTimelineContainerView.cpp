/*
 * The thumbnail strip inside its collection view: it lays thumbnails out at the model's widths
 * after a header, converts between content offset and normalised position in both directions,
 * snaps drags to a rounded position, shades each thumbnail by its nearness to the visible right
 * edge, and asks for older content, with a spinner, when the listener nears the oldest end.
 * didUpdateContent stops the spinner.
 */
#include "mainscreen/timeline/KRTimelineContainerView.hpp"

#include "mainscreen/timeline/KRContentCell.hpp"
#include "mainscreen/timeline/KRHighlightableView.hpp"
#include "mainscreen/timeline/KRTimelineCollectionLayout.hpp"
#include "ui/Screen.hpp"

#include <cmath>

std::shared_ptr<KRTimelineContainerView> KRTimelineContainerView::fromLayout(const ui::Rect& frame) {
    return withCollectionView<KRTimelineContainerView>(frame, std::make_shared<KRTimelineCollectionLayout>());
}

void KRTimelineContainerView::configure() {
    if (!attachCollectionView()) return;
    rightMargin_ = 0;
    headerSize_ = ui::isTablet() ? TabletHeaderSize : HeaderSize;
    auto* layout = dynamic_cast<KRTimelineCollectionLayout*>(&collectionView_->layout());
    if (layout) {
        // A square of the strip's height; sizeForItem gives each item its own width.
        layout->itemSize = {bounds().height(), bounds().height()};
        layout->model = model();
        layout->headerReferenceSize = {headerSize_, 0};
    }
    collectionView_->invalidateLayout();
    setNormalizedScrollPosition(0);
}

double KRTimelineContainerView::thumbWidth(long index) {
    auto provider = model();
    return provider ? provider->thumbSizeForIndex(static_cast<size_t>(index)).width : 0;
}

double KRTimelineContainerView::visibleWidth() const {
    return (collectionView_ ? collectionView_->bounds().width() : 0) - rightMargin_;
}

double KRTimelineContainerView::normalisedScrollPosition(double offsetX) {
    // e is the visible right edge measured from the header's end; position i means it lies at the
    // right end of thumbnail i. With a header of 10, a visible width of 100 and thumbnails 50
    // wide, offset 10 gives e 100, thumbnail 0 takes 50, and thumbnail 1's 50 meet e exactly:
    // position 1.
    double e = offsetX + visibleWidth() - headerSize_;
    const long count = elementCount();
    for (long i = 0; i <= count; ++i) {
        const double w = thumbWidth(i);
        if (w <= 0) continue; // a thumbnail without width takes no part of the strip
        if (e <= w) return static_cast<double>(i - 1) + e / w;
        e -= w;
    }
    // An edge past every thumbnail reads as the count.
    return static_cast<double>(count);
}

double KRTimelineContainerView::scrollPositionFromNormalized(double p) {
    if (std::isnan(p)) return p;
    const long count = elementCount();
    if (p < 0) {
        if (count == 0) return p;
        // Below 0 the edge lies within thumbnail 0: with the figures above, -0.5 gives 10 + 25 -
        // 100 = -65, which reads back as -0.5.
        return headerSize_ + (p + 1) * thumbWidth(0) - visibleWidth();
    }
    const double whole = std::floor(p);
    double offset = headerSize_;
    // Thumbnails 0 to floor(p) end at the edge; a fraction adds that share of the next one: 1.5
    // gives 10 + 50 + 50 + 25 - 100 = 35.
    for (long i = 0; i <= static_cast<long>(whole); ++i)
        offset += thumbWidth(i);
    if (p != whole) offset += (p - whole) * thumbWidth(static_cast<long>(std::ceil(p)));
    return offset - visibleWidth();
}

void KRTimelineContainerView::setNormalizedScrollPosition(double position) {
    const double offset = scrollPositionFromNormalized(position);
    // A NaN position leaves the offset alone.
    if (!collectionView_ || std::isnan(offset)) return;
    collectionView_->setContentOffset({offset, collectionView_->contentOffset().y});
}

std::shared_ptr<ui::CollectionViewCell> KRTimelineContainerView::cellForItem(ui::CollectionView& view,
                                                                             ui::IndexPath path) {
    auto cell = std::static_pointer_cast<KRContentCell>(
        view.dequeueReusableCell(KRContentCell::ReuseIdentifier, path));
    if (auto provider = model()) {
        auto thumb = provider->viewForTimelineThumbContent(static_cast<size_t>(path.item));
        if (thumb) {
            ui::Rect frame = thumb->frame();
            // Centred vertically in the cell, at its left.
            frame.origin = {0, (view.bounds().height() - frame.height()) / 2};
            thumb->setFrame(frame);
        }
        cell->showViewKeepingFrame(thumb);
    }
    return cell;
}

std::optional<ui::Size> KRTimelineContainerView::sizeForItem(ui::CollectionView& view,
                                                             const ui::CollectionViewLayout&,
                                                             ui::IndexPath path) {
    return ui::Size{thumbWidth(path.item), view.bounds().height()};
}

void KRTimelineContainerView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    KRTimelineScroller::scrollViewDidScroll(scrollView);
    highlightViews();
}

void KRTimelineContainerView::scrollViewWillEndDragging(ui::ScrollView&, ui::Point, ui::Point& target) {
    const double p = normalisedScrollPosition(target.x);
    const double offset = scrollPositionFromNormalized(roundPosition(p));
    if (!std::isnan(offset)) target.x = offset;
    // Older content is asked on the unrounded position of the drag's end.
    if (p <= 0) requestNewContent();
}

void KRTimelineContainerView::highlightViews() {
    if (!collectionView_) return;
    const double right = collectionView_->contentOffset().x + visibleWidth();
    double end = headerSize_;
    const long count = elementCount();
    for (long i = 0; i < count; ++i) {
        const double w = thumbWidth(i);
        end += w;
        auto cell =
            std::dynamic_pointer_cast<KRContentCell>(collectionView_->cellForItem({0, static_cast<int>(i)}));
        if (!cell) continue;
        auto* target = dynamic_cast<KRHighlightableView*>(cell->content().get());
        if (!target) continue;
        // h is how many thumbnail widths the thumbnail's right end lies from the visible right
        // edge: 30 points right of it with a width of 60 gives 0.5 and a highlight of 0.5; a width
        // of 0 gives 2, so no highlight.
        const double h = w > 0 ? (end - right) / w : 2;
        target->KR_highlightView(h >= -1 && h <= 1 ? 1 - std::fabs(h) : 0);
    }
}

void KRTimelineContainerView::requestNewContent() {
    if (collectionView_) {
        // One spinner is made and reused; stopping it leaves it in the view.
        if (!activityIndicator_) activityIndicator_ = ui::make<ui::ActivityIndicator>();
        activityIndicator_->setStyle(ui::ActivityIndicatorStyle::Gray);
        collectionView_->addSubview(activityIndicator_);
        activityIndicator_->setCenter(
            {ui::isTablet() ? TabletSpinnerX : SpinnerX, collectionView_->bounds().height() / 2});
        activityIndicator_->startAnimating();
    }
    // The callback runs even with no collection view.
    if (onRequestHistoryContent) onRequestHistoryContent();
}

void KRTimelineContainerView::didUpdateContent() {
    if (activityIndicator_) activityIndicator_->stopAnimating();
}

void KRTimelineContainerView::scrollToIndex(long index) {
    const double offset = scrollPositionFromNormalized(static_cast<double>(index));
    if (collectionView_ && !std::isnan(offset))
        collectionView_->setContentOffset({offset, collectionView_->contentOffset().y}, true);
    // The request goes out even when the offset could not be worked out.
    if (index <= 2) requestNewContent();
}

void KRTimelineContainerView::hidePodcastUI() {
    if (podcastTimelineView) podcastTimelineView->removeFromSuperview();
    if (blurView) blurView->removeFromSuperview();
    podcastTimelineView.reset();
    blurView.reset();
}
