/*
 * Drives the full-width paged content band. configure sizes each item to the view, and cells ask
 * the model for one content view per element. modelWillUpdate records whether the last element or
 * a keyed element is in focus, and modelDidUpdate restores that focus after the reload. A drag
 * that ends on or before the first page asks for history through onRequestHistoryContent.
 */
#include "mainscreen/timeline/KRContentContainerView.hpp"

#include "mainscreen/timeline/KRContentCell.hpp"
#include "platform/Log.hpp"

#include <algorithm>

std::shared_ptr<KRContentContainerView> KRContentContainerView::fromLayout(const ui::Rect& frame) {
    return withCollectionView<KRContentContainerView>(frame, std::make_shared<ui::FlowLayout>());
}

void KRContentContainerView::configure() {
    if (!attachCollectionView()) return;
    // One item per page: each item takes the whole band's size.
    static_cast<ui::FlowLayout&>(collectionView_->layout()).itemSize = bounds().size;
    // This makes the first modelDidUpdate after configure jump to the end without animation.
    firstShow_ = true;
}

double KRContentContainerView::pageWidth() const {
    return collectionView_ ? collectionView_->bounds().width() : 0;
}

// A band without width (not laid out yet) stands on its first page rather than at no position.
double KRContentContainerView::normalisedScrollPosition(double offsetX) {
    const double width = pageWidth();
    return width > 0 ? offsetX / width : 0;
}

void KRContentContainerView::setNormalizedScrollPosition(double position) {
    // A NaN position leaves the offset as it is.
    if (!collectionView_ || std::isnan(position)) return;
    collectionView_->setContentOffset({position * pageWidth(), collectionView_->contentOffset().y});
}

std::shared_ptr<ui::CollectionViewCell> KRContentContainerView::cellForItem(ui::CollectionView& view,
                                                                            ui::IndexPath path) {
    auto cell = std::static_pointer_cast<KRContentCell>(
        view.dequeueReusableCell(KRContentCell::ReuseIdentifier, path));
    if (auto provider = model())
        cell->configureWithView(provider->viewForTimelineMainContent(static_cast<size_t>(path.item),
                                                                     ui::Rect({0, 0}, view.bounds().size)));
    return cell;
}

void KRContentContainerView::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity,
                                                       ui::Point& target) {
    // A drag aimed at or before the first page asks for older content, then the target snaps to a
    // page from the current position, velocity and page width.
    if (normalisedScrollPosition(target.x) <= 0) requestNewContent();
    target.x = pagedOffset(normalisedScrollPosition(scrollView.contentOffset().x), velocity.x, pageWidth());
}

void KRContentContainerView::modelWillUpdate() {
    if (!collectionView_) return;
    const long count = elementCount();
    const long position =
        static_cast<long>(roundPosition(normalisedScrollPosition(collectionView_->contentOffset().x)));
    // With no elements, count − 1 is −1, so any position counts as being on the last element.
    isFocusedOnLastElement_ = position >= count - 1;
    currentElementKey_.clear();
    if (!isFocusedOnLastElement_)
        if (auto provider = model())
            currentElementKey_ =
                provider->keyForIndex(static_cast<size_t>(std::max(0L, position))).value_or("");
    platform::logf(
        "--->modelWillUpdate Pos = %ld  LastElement = %ld  (%ld >= %ld = ) FocusedOnLastElement = %d  "
        "Focused Element = %s",
        position, count - 1, position, count - 1, isFocusedOnLastElement_ ? 1 : 0,
        isFocusedOnLastElement_ ? "(null)" : currentElementKey_.c_str());
}

void KRContentContainerView::modelDidUpdate() {
    if (isFocusedOnLastElement_) {
        // Animated except for the first update after configure.
        scrollToEndAnimated(!firstShow_);
    } else {
        platform::logf("Keepeing scroller locked to key %s", currentElementKey_.c_str());
        auto provider = model();
        const long index = provider ? provider->indexForKey(currentElementKey_) : -1;
        platform::logf("Key position found at index %ld", index);
        // If the remembered key is no longer in the model, the view jumps to the end without
        // animation.
        if (index == -1)
            scrollToEndAnimated(false);
        else
            setNormalizedScrollPosition(static_cast<double>(index));
    }
    firstShow_ = false;
}

void KRContentContainerView::scrollToEndAnimated(bool animated) {
    const long count = elementCount();
    // Without elements there is no last page to scroll to.
    if (!collectionView_ || count == 0) return;
    const double last = static_cast<double>(count - 1);
    platform::logf("Scrolling to end... lastPos = %f", last);
    collectionView_->setContentOffset({last * pageWidth(), collectionView_->contentOffset().y}, animated);
    // Runs the scroller's own scroll handling for the new offset, so listeners hear it even when
    // the offset is set in code.
    scrollViewDidScroll(*collectionView_);
}

void KRContentContainerView::requestNewContent() {
    // Does nothing unless a handler is set.
    if (onRequestHistoryContent) onRequestHistoryContent();
}

void KRContentContainerView::notifyScrollPosition() {
    if (collectionView_) scrollViewDidScroll(*collectionView_);
}
