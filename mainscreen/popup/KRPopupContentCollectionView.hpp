#pragma once
// The popup's stand-in content pages: items of its own size, showing the model's pages.

#include "mainscreen/popup/KRPopupCollectionView.hpp"

class KRPopupContentCollectionView : public KRPopupCollectionView {
public:
    using KRPopupCollectionView::KRPopupCollectionView;
    std::string className() const override { return "KRPopupContentCollectionView"; }

protected:
    ui::Size itemSize() const override { return bounds().size; }
    ui::ViewPtr viewAt(const KRMetadataScrollModel& model, int index) const override {
        return model.contentView(index);
    }
};
