#pragma once
// The thumbnail strip's layout: items of the provider's widths after a blank header; the content
// is as wide as all thumbnails plus the header. Thumbnails within half the strip's width of either
// edge are laid out too, so that each is made, and its picture drawn, a few frames before a drag
// brings it in, not in the frame it comes in.

#include "mainscreen/timeline/KRTimelineDataProvider.hpp"
#include "ui/CollectionViewLayout.hpp"

class KRTimelineCollectionLayout : public ui::FlowLayout {
public:
    ui::Size collectionViewContentSize() const override;
    std::vector<ui::LayoutAttributes> layoutAttributesInRect(const ui::Rect& rect) const override;
    std::weak_ptr<KRTimelineDataProvider> model;
};
