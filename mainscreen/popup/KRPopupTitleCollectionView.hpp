#pragma once
// The popup's stand-in title band: items half its width wide and its full height, showing the
// model's titles.

#include "mainscreen/popup/KRPopupCollectionView.hpp"

class KRPopupTitleCollectionView : public KRPopupCollectionView {
public:
    using KRPopupCollectionView::KRPopupCollectionView;
    std::string className() const override { return "KRPopupTitleCollectionView"; }

protected:
    ui::Size itemSize() const override { return {bounds().width() / 2, bounds().height()}; }
    ui::ViewPtr viewAt(const KRMetadataScrollModel& model, int index) const override {
        return model.titleView(index);
    }
};
