/*
 * Carries the work the timeline scrollers share: hooking up the tagged collection view, counting
 * the provider's entries, and turning scrolls and drags into normalised positions and paged
 * offsets. The collection view has this scroller as its data source and delegate only after
 * attachCollectionView succeeds. Every scroll asks the subclass for its normalised position and
 * passes it on to the coupling.
 */
#include "mainscreen/timeline/KRTimelineScroller.hpp"

#include "mainscreen/timeline/KRContentCell.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <cmath>

bool KRTimelineScroller::attachCollectionView() {
    collectionView_ = std::dynamic_pointer_cast<ui::CollectionView>(viewWithTag(CollectionViewTag));
    if (!collectionView_) {
        platform::log(className() + ": no collection view of tag 100");
        return false;
    }
    collectionView_->setFrame(ui::Rect({0, 0}, bounds().size));
    // Aliasing pointers: the collection view holds this view weakly through them.
    collectionView_->setCollectionDelegate(std::shared_ptr<ui::CollectionViewDelegate>(
        sharedPtr(), static_cast<ui::CollectionViewDelegate*>(this)));
    collectionView_->setDataSource(std::shared_ptr<ui::CollectionViewDataSource>(
        sharedPtr(), static_cast<ui::CollectionViewDataSource*>(this)));
    collectionView_->registerCell(KRContentCell::ReuseIdentifier, [] { return ui::make<KRContentCell>(); });
    return true;
}

void KRTimelineScroller::layoutSubviews() {
    // Skips the scroller itself should it carry tag 100.
    if (auto collection = viewWithTag(CollectionViewTag); collection && collection.get() != this)
        collection->setFrame(ui::Rect({0, 0}, bounds().size));
}

long KRTimelineScroller::elementCount() const {
    auto provider = model_.lock();
    return provider ? std::max(0L, provider->numberOfTimelineElements()) : 0;
}

int KRTimelineScroller::numberOfItems(ui::CollectionView&, int) {
    return static_cast<int>(elementCount());
}

void KRTimelineScroller::scrollViewDidScroll(ui::ScrollView& scrollView) {
    notifyPosition(normalisedScrollPosition(scrollView.contentOffset().x));
}

void KRTimelineScroller::notifyPosition(double position) {
    if (std::isnan(position)) return; // nothing to follow
    auto delegate = synchonizedScrollDelegate_.lock();
    if (delegate && delegate->shouldNotify()) delegate->scroller(*this, position);
}

double KRTimelineScroller::pagedOffset(double currentPosition, double velocityX, double pageWidth) const {
    double position = currentPosition;
    if (velocityX < 0)
        position -= 1;
    else if (velocityX > 1)
        position += 1;
    // For example, position 2.4 with velocity 1.5 gives 3.4, rounded to 3; with three entries the
    // last page is 2, so the offset is 2 × pageWidth. A velocity from 0 to 1 stays on the rounded
    // page.
    const double last = static_cast<double>(std::max(0L, elementCount() - 1));
    return std::clamp(roundPosition(position), 0.0, last) * pageWidth;
}
