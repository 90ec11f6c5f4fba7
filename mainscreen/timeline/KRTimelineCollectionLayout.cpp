/*
 * The strip's content width comes from the model's thumbnail widths, and each layout query is
 * widened on both sides.
 */
#include "mainscreen/timeline/KRTimelineCollectionLayout.hpp"

#include "ui/CollectionView.hpp"

ui::Size KRTimelineCollectionLayout::collectionViewContentSize() const {
    double width = headerReferenceSize.width;
    if (auto provider = model.lock())
        for (long i = 0; i < provider->numberOfTimelineElements(); ++i)
            width += provider->thumbSizeForIndex(static_cast<size_t>(i)).width;
    return {width, collectionView() ? collectionView()->bounds().height() : 0};
}

std::vector<ui::LayoutAttributes>
KRTimelineCollectionLayout::layoutAttributesInRect(const ui::Rect& rect) const {
    // A negative inset grows the rect: 320 wide becomes 640, 160 more on each side.
    return FlowLayout::layoutAttributesInRect(rect.insetBy(-rect.width() / 2, 0));
}
