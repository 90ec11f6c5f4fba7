#pragma once
// What the popup's two stand-in scrollers share: a horizontal collection view that is its own
// delegate and data source, shows the views of a KRMetadataScrollModel in "contentCell" cells,
// reports and takes normalised positions (offset / item width) and pages at the end of a drag.
// The model and the coupling are held weakly. Main thread only.

#include "mainscreen/popup/KRMetadataScrollModel.hpp"
#include "mainscreen/timeline/KRNormalisedScrollDelegate.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollDelegate.hpp"
#include "ui/CollectionView.hpp"

#include <memory>

class KRPopupCollectionView : public ui::CollectionView,
                              public KRNormalisedScrollDelegate,
                              public ui::CollectionViewDataSource {
public:
    explicit KRPopupCollectionView(const ui::Rect& frame = {});

    void setModel(std::weak_ptr<KRMetadataScrollModel> model) { model_ = std::move(model); }
    void setSynchonizedScrollDelegate(std::weak_ptr<KRSynchronizedScrollDelegate> delegate) {
        synchonizedScrollDelegate_ = std::move(delegate);
    }
    // Becomes its own delegate and data source and registers the cell.
    void configure();
    void layoutSubviews() override;

    int numberOfItems(ui::CollectionView&, int) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItem(ui::CollectionView&, const ui::CollectionViewLayout&,
                                        ui::IndexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillEndDragging(ui::ScrollView&, ui::Point velocity, ui::Point& target) override;

    // NaN for an item width of 0 is never reported: such a view has no position.
    double normalisedScrollPosition(double offsetX) override;
    void setNormalizedScrollPosition(double position) override;
    void scrollToEnd() {}

protected:
    virtual ui::Size itemSize() const = 0;
    virtual ui::ViewPtr viewAt(const KRMetadataScrollModel& model, int index) const = 0;

private:
    std::weak_ptr<KRMetadataScrollModel> model_;
    std::weak_ptr<KRSynchronizedScrollDelegate> synchonizedScrollDelegate_;
};
