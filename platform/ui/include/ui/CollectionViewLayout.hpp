#pragma once
// Where the items of a collection view go. The flow layout puts items of one size (or of sizes the
// delegate answers per item) in one line along its scroll direction after a header gap; a subclass
// may answer its own content size.

#include "ui/Geometry.hpp"

#include <compare>
#include <vector>

namespace ui {

class CollectionView;

struct IndexPath {
    int section = 0;
    int item = 0;
    auto operator<=>(const IndexPath&) const = default;
};

struct LayoutAttributes {
    IndexPath indexPath;
    Rect frame;
};

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;
    // Called before the layout is asked anything after a reload or a size change.
    virtual void prepare(CollectionView& view) = 0;
    virtual Size collectionViewContentSize() const = 0;
    virtual std::vector<LayoutAttributes> layoutAttributesInRect(const Rect& rect) const = 0;
    // A frame for an item that exists, else an empty rectangle.
    virtual Rect frameForItem(IndexPath indexPath) const = 0;
    // The view the layout serves (set by the collection view).
    CollectionView* collectionView() const { return view_; }
    void attach(CollectionView* view) { view_ = view; }

private:
    CollectionView* view_ = nullptr;
};

enum class ScrollDirection { Vertical, Horizontal };

class FlowLayout : public CollectionViewLayout {
public:
    ScrollDirection scrollDirection = ScrollDirection::Horizontal;
    Size itemSize{50, 50};
    double minimumLineSpacing = 0; // between items along the scroll direction
    EdgeInsets sectionInset;
    Size headerReferenceSize; // a blank gap before the items
    Size footerReferenceSize; // a blank gap after them

    void prepare(CollectionView& view) override;
    Size collectionViewContentSize() const override;
    std::vector<LayoutAttributes> layoutAttributesInRect(const Rect& rect) const override;
    Rect frameForItem(IndexPath indexPath) const override;

protected:
    std::vector<LayoutAttributes> items_;
    Size contentSize_;
};

} // namespace ui
