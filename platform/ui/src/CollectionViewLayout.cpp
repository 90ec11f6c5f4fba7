/*
 * Places items in lines along the collection view's scroll direction, filling each line across the
 * view and wrapping when the next item would pass the section inset. prepare computes and caches
 * every item's frame and the content size. The query methods only search that cache, so they
 * reflect the state at the last prepare.
 */
#include "ui/CollectionViewLayout.hpp"

#include "ui/CollectionView.hpp"

#include <algorithm>

namespace ui {

void FlowLayout::prepare(CollectionView& view) {
    items_.clear();
    auto delegate = view.collectionDelegate();
    bool horizontal = scrollDirection == ScrollDirection::Horizontal;
    Size bounds = view.bounds().size;
    // "along" runs with the scroll direction, "across" over the view's other side.
    double acrossLimit = horizontal ? bounds.height - sectionInset.bottom : bounds.width - sectionInset.right;
    double along = 0, extent = 0;
    for (int section = 0; section < view.numberOfSections(); ++section) {
        along += (horizontal ? headerReferenceSize.width : headerReferenceSize.height) +
                 (horizontal ? sectionInset.left : sectionInset.top);
        double acrossStart = horizontal ? sectionInset.top : sectionInset.left;
        double across = acrossStart, lineDepth = 0;
        int count = view.numberOfItems(section);
        for (int item = 0; item < count; ++item) {
            IndexPath path{section, item};
            Size size = itemSize;
            // A size from the delegate, when given, overrides itemSize for this item.
            if (delegate)
                if (auto own = delegate->sizeForItem(view, *this, path)) size = *own;
            double sizeAcross = horizontal ? size.height : size.width;
            double sizeAlong = horizontal ? size.width : size.height;
            // Wraps only when the line already holds an item, so an item larger than the space
            // still gets a line of its own. Example, vertical, width 320, insets 10, items 100
            // wide: they start at x 10, 110 and 210, and the fourth (310 + 100 > 310) moves to the
            // next line.
            if (across > acrossStart && across + sizeAcross > acrossLimit) {
                // The next line starts past the deepest item of the current one plus the line
                // spacing.
                along += lineDepth + minimumLineSpacing;
                across = acrossStart;
                lineDepth = 0;
            }
            Rect frame = horizontal ? Rect(along, across, size.width, size.height)
                                    : Rect(across, along, size.width, size.height);
            items_.push_back({path, frame});
            across += sizeAcross;
            lineDepth = std::max(lineDepth, sizeAlong);
        }
        along += lineDepth + (horizontal ? sectionInset.right : sectionInset.bottom) +
                 (horizontal ? footerReferenceSize.width : footerReferenceSize.height);
        // The extent is where the last section ends; with no sections the content is zero along
        // the scroll axis.
        extent = along;
    }
    contentSize_ = horizontal ? Size{extent, bounds.height} : Size{bounds.width, extent};
}

Size FlowLayout::collectionViewContentSize() const {
    return contentSize_;
}

std::vector<LayoutAttributes> FlowLayout::layoutAttributesInRect(const Rect& rect) const {
    std::vector<LayoutAttributes> out;
    for (const auto& a : items_)
        if (a.frame.intersects(rect)) out.push_back(a);
    return out;
}

Rect FlowLayout::frameForItem(IndexPath indexPath) const {
    for (const auto& a : items_)
        if (a.indexPath == indexPath) return a.frame;
    // An item that was not laid out yields an empty rect.
    return {};
}

} // namespace ui
