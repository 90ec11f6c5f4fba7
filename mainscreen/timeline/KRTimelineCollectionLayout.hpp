#pragma once
// The thumbnail strip's layout: items of the provider's widths after a blank header; the content
// is as wide as all thumbnails plus the header.

#include "mainscreen/timeline/KRTimelineDataProvider.hpp"
#include "ui/CollectionViewLayout.hpp"

class KRTimelineCollectionLayout : public ui::FlowLayout {
public:
    ui::Size collectionViewContentSize() const override;
    std::weak_ptr<KRTimelineDataProvider> model;
};
