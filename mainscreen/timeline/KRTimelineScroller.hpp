#pragma once
// What the three coupled timeline scrollers share: a collection view child of tag 100 fed by one
// timeline provider, and the report of their normalised position to the coupling on every scroll.
// The provider and the coupling are held weakly (the screen holds both). Main thread only.

#include "mainscreen/timeline/KRNormalisedScrollDelegate.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollDelegate.hpp"
#include "mainscreen/timeline/KRTimelineDataProvider.hpp"
#include "ui/CollectionView.hpp"

#include <cmath>
#include <memory>

class KRTimelineScroller : public ui::View,
                           public KRNormalisedScrollDelegate,
                           public ui::CollectionViewDataSource {
public:
    static constexpr int CollectionViewTag = 100;

    using View::View;

    void setModel(std::weak_ptr<KRTimelineDataProvider> model) { model_ = std::move(model); }
    void setSynchonizedScrollDelegate(std::weak_ptr<KRSynchronizedScrollDelegate> delegate) {
        synchonizedScrollDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

    // The collection view fills the scroller.
    void layoutSubviews() override;
    int numberOfItems(ui::CollectionView&, int) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Halves away from zero, as the paging rules round.
    static double roundPosition(double position) { return std::round(position); }
    // Where a paged band rests after a drag: the page of the current position, one on for a flick
    // faster than 1 point per millisecond, one back for any move backwards; never outside the band.
    double pagedOffset(double currentPosition, double velocityX, double pageWidth) const;

protected:
    // A scroller with its collection view of tag 100 filling it, as its layout file makes it.
    template <class Scroller>
    static std::shared_ptr<Scroller> withCollectionView(const ui::Rect& frame,
                                                        std::shared_ptr<ui::CollectionViewLayout> layout) {
        auto view = ui::make<Scroller>(frame);
        auto collection = ui::make<ui::CollectionView>(ui::Rect({0, 0}, frame.size), std::move(layout));
        collection->setTag(CollectionViewTag);
        view->addSubview(collection);
        return view;
    }
    // Finds the collection view, becomes its delegate and data source and registers the cell.
    bool attachCollectionView();
    long elementCount() const;
    std::shared_ptr<KRTimelineDataProvider> model() const { return model_.lock(); }
    // Reports the position to the coupling unless it is moving this scroller itself.
    void notifyPosition(double position);

    std::shared_ptr<ui::CollectionView> collectionView_;

private:
    std::weak_ptr<KRTimelineDataProvider> model_;
    std::weak_ptr<KRSynchronizedScrollDelegate> synchonizedScrollDelegate_;
};
