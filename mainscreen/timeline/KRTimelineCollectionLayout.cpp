#include "mainscreen/timeline/KRTimelineCollectionLayout.hpp"

#include "ui/CollectionView.hpp"

ui::Size KRTimelineCollectionLayout::collectionViewContentSize() const {
    double width = headerReferenceSize.width;
    if (auto provider = model.lock())
        for (long i = 0; i < provider->numberOfTimelineElements(); ++i)
            width += provider->thumbSizeForIndex(static_cast<size_t>(i)).width;
    return {width, collectionView() ? collectionView()->bounds().height() : 0};
}
