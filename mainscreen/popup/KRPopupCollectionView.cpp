/*
 * Implements the shared horizontal pager. The view is built with a flow layout that scrolls
 * sideways with no gap between pages. configure() makes the view its own delegate and data source,
 * and items come from the weakly held model through the subclass's itemSize() and viewAt().
 * Scrolling reports the offset divided by the item width to the synchronized scroll delegate, and
 * setNormalizedScrollPosition() turns such a position back into an offset. That lets scrollers
 * whose items differ in width move page for page together.
 */
#include "mainscreen/popup/KRPopupCollectionView.hpp"

#include "mainscreen/timeline/KRContentCell.hpp"

#include <algorithm>
#include <cmath>

namespace {
// With zero line spacing, item n starts exactly at n × item width, which the offset-to-position
// arithmetic below relies on.
std::shared_ptr<ui::FlowLayout> horizontalLayout() {
    auto layout = std::make_shared<ui::FlowLayout>();
    layout->scrollDirection = ui::ScrollDirection::Horizontal;
    layout->minimumLineSpacing = 0;
    return layout;
}
} // namespace

KRPopupCollectionView::KRPopupCollectionView(const ui::Rect& frame)
    : CollectionView(frame, horizontalLayout()) {}

void KRPopupCollectionView::configure() {
    // Aliasing pointers: the view holds itself weakly through them.
    setCollectionDelegate(std::shared_ptr<ui::CollectionViewDelegate>(
        sharedPtr(), static_cast<ui::CollectionViewDelegate*>(this)));
    setDataSource(std::shared_ptr<ui::CollectionViewDataSource>(
        sharedPtr(), static_cast<ui::CollectionViewDataSource*>(this)));
    registerCell(KRContentCell::ReuseIdentifier, [] { return ui::make<KRContentCell>(); });
    // reloadData asks numberOfItems at once, so the model must already be set; a model that is
    // unset or released counts as 0 items.
    reloadData();
}

// Item sizes come from the current bounds through itemSize(), so the layout is dropped on every
// pass to make a resized view ask for them again.
void KRPopupCollectionView::layoutSubviews() {
    invalidateLayout();
    CollectionView::layoutSubviews();
}

int KRPopupCollectionView::numberOfItems(ui::CollectionView&, int) {
    auto model = model_.lock();
    return model ? model->count() : 0;
}

std::shared_ptr<ui::CollectionViewCell> KRPopupCollectionView::cellForItem(ui::CollectionView&,
                                                                           ui::IndexPath path) {
    auto cell =
        std::static_pointer_cast<KRContentCell>(dequeueReusableCell(KRContentCell::ReuseIdentifier, path));
    // When the model has been released, the dequeued cell is returned unconfigured.
    if (auto model = model_.lock(); model && cell) cell->configureWithView(viewAt(*model, path.item));
    return cell;
}

std::optional<ui::Size> KRPopupCollectionView::sizeForItem(ui::CollectionView&,
                                                           const ui::CollectionViewLayout&, ui::IndexPath) {
    return itemSize();
}

void KRPopupCollectionView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Example: item width 160 and offset 400 report position 2.5.
    const double position = normalisedScrollPosition(scrollView.contentOffset().x);
    if (std::isnan(position)) return;
    auto delegate = synchonizedScrollDelegate_.lock();
    if (delegate && delegate->shouldNotify()) delegate->scroller(*this, position);
}

void KRPopupCollectionView::scrollViewWillEndDragging(ui::ScrollView&, ui::Point velocity,
                                                      ui::Point& target) {
    // Example: width 320 and offset 700 give 2.1875. A velocity of −0.5 makes 1.1875 (page 1), a
    // velocity of 2 makes 3.1875 (page 3), and a velocity of 0.5 leaves 2.1875 (page 2).
    const double width = itemSize().width;
    if (width <= 0) return;
    double position = contentOffset().x / width;
    if (velocity.x < 0)
        position -= 1;
    else if (velocity.x > 1)
        position += 1;
    // std::max keeps the upper bound at 0 for an empty model, so clamp's bounds stay ordered; with
    // 3 items, page 3 is clamped to 2.
    const double last = std::max(0, numberOfItems(*this, 0) - 1);
    target.x = std::clamp(std::round(position), 0.0, last) * width;
}

double KRPopupCollectionView::normalisedScrollPosition(double offsetX) {
    const double width = itemSize().width;
    return width > 0 ? offsetX / width : std::nan("");
}

void KRPopupCollectionView::setNormalizedScrollPosition(double position) {
    // The inverse of normalisedScrollPosition: the vertical offset is kept, and the jump is not
    // animated.
    setContentOffset({position * itemSize().width, contentOffset().y}, false);
}
