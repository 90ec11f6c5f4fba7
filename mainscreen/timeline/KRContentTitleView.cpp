/*
 * Runs the paged title band. Each element gets one item of itemWidth, filled from the model's
 * accessory view, and positions convert between offsets and element indexes by that width.
 */
#include "mainscreen/timeline/KRContentTitleView.hpp"

#include "mainscreen/timeline/KRContentCell.hpp"
#include "ui/Screen.hpp"

#include <algorithm>

std::shared_ptr<KRContentTitleView> KRContentTitleView::fromLayout(const ui::Rect& frame) {
    return withCollectionView<KRContentTitleView>(frame, std::make_shared<ui::FlowLayout>());
}

double KRContentTitleView::itemWidth() {
    // 800 points on tablets and 400 points elsewhere, so the division below never meets zero.
    return ui::isTablet() ? 2 * TitleWidth : TitleWidth;
}

void KRContentTitleView::configure() {
    if (!attachCollectionView()) return;
    static_cast<ui::FlowLayout&>(collectionView_->layout()).itemSize = {itemWidth(), bounds().height()};
}

double KRContentTitleView::normalisedScrollPosition(double offsetX) {
    return offsetX / itemWidth();
}

void KRContentTitleView::setNormalizedScrollPosition(double position) {
    if (!collectionView_ || std::isnan(position)) return;
    // Position 2 on a phone gives an offset of 800 points; a NaN position is ignored.
    collectionView_->setContentOffset({position * itemWidth(), collectionView_->contentOffset().y});
}

std::shared_ptr<ui::CollectionViewCell> KRContentTitleView::cellForItem(ui::CollectionView& view,
                                                                        ui::IndexPath path) {
    auto cell = std::static_pointer_cast<KRContentCell>(
        view.dequeueReusableCell(KRContentCell::ReuseIdentifier, path));
    if (auto provider = model())
        cell->configureWithView(provider->viewForTimelineAccessory(static_cast<size_t>(path.item), 0));
    return cell;
}

void KRContentTitleView::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity,
                                                   ui::Point& target) {
    // Snaps the drag's target to a title item, just as the content band snaps to pages, but using
    // itemWidth.
    target.x = pagedOffset(normalisedScrollPosition(scrollView.contentOffset().x), velocity.x, itemWidth());
}

void KRContentTitleView::scrollToEnd() {
    // With three elements this goes to position 2, an offset of 800 points on a phone or 1600 on a
    // tablet.
    setNormalizedScrollPosition(static_cast<double>(elementCount() - 1));
}
