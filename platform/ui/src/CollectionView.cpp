/*
 * A scrolling grid that asks a data source for section and item counts and for cells, and asks a
 * layout object for item frames. Counts are cached until reloadData, and the layout is prepared
 * again when invalidated or when the bounds size changes. updateVisibleCells runs on every layout
 * pass and offset change. It keeps the cells whose frames meet the visible bounds and recycles the
 * rest into per-identifier pools, which dequeueReusableCell draws from. A tap recognizer maps the
 * tap point to an index path for the delegate.
 */
#include "ui/CollectionView.hpp"

#include "platform/Log.hpp"

#include <algorithm>
#include <set>

namespace ui {

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : View(frame)
    , contentView_(std::make_shared<View>(Rect({0, 0}, frame.size))) {
    addSubview(contentView_);
}

// The content view always fills the cell, whatever the cell's frame.
void CollectionViewCell::layoutSubviews() {
    contentView_->setFrame(bounds());
}

// Without a layout a FlowLayout is used, so layout_ is never null.
CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame)
    , layout_(layout ? std::move(layout) : std::make_shared<FlowLayout>())
    , tap_(std::make_shared<TapGestureRecognizer>([](GestureRecognizer& r) {
        auto* self = dynamic_cast<CollectionView*>(r.view());
        // Only finished taps select anything; a tap outside every item sends nothing.
        if (!self || r.state() != GestureState::Ended) return;
        auto path = self->indexPathForItemAtPoint(r.locationIn(self));
        auto delegate = self->collectionDelegate();
        if (path && delegate) delegate->didSelectItem(*self, *path);
    })) {
    layout_->attach(this);
    // Touches still reach the cells and the scroll view while the tap is being recognised.
    tap_->setCancelsTouchesInView(false);
    addGestureRecognizer(tap_);
}

CollectionView::~CollectionView() {
    // Detaches so the layout keeps no pointer to this destroyed view.
    layout_->attach(nullptr);
}

void CollectionView::setLayout(std::shared_ptr<CollectionViewLayout> layout) {
    // A null layout is ignored and the current one kept.
    if (!layout) return;
    layout_->attach(nullptr);
    layout_ = std::move(layout);
    layout_->attach(this);
    prepared_ = false;
    setNeedsLayout();
}

void CollectionView::setCollectionDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    collectionDelegate_ = delegate;
    // The same delegate also serves as the scroll view's delegate.
    setDelegate(delegate);
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        IndexPath indexPath) {
    std::shared_ptr<CollectionViewCell> cell;
    // The first use of an identifier creates its empty pool.
    auto& kept = reusable_[identifier];
    if (!kept.empty()) {
        cell = kept.back();
        kept.pop_back();
        cell->prepareForReuse();
    } else {
        auto factory = factories_.find(identifier);
        // Logs and returns null when no factory is registered for the identifier; a factory that
        // returns null also yields null.
        if (factory == factories_.end() || !factory->second) {
            platform::logf("CollectionView: no cell registered as \"%s\"", identifier.c_str());
            return nullptr;
        }
        cell = factory->second();
        if (!cell) return nullptr;
    }
    // The identifier is recorded so that recycle returns the cell to the matching pool.
    cell->reuseIdentifier_ = identifier;
    cell->indexPath_ = indexPath;
    return cell;
}

int CollectionView::numberOfSections() {
    // An empty cache means "not counted yet", so a source with no sections is asked again on every
    // call. Negative counts from the source become 0.
    if (itemCounts_.empty()) {
        auto source = dataSource_.lock();
        int sections = source ? std::max(0, source->numberOfSections(*this)) : 0;
        for (int s = 0; s < sections; ++s)
            itemCounts_.push_back(std::max(0, source->numberOfItems(*this, s)));
    }
    return static_cast<int>(itemCounts_.size());
}

int CollectionView::numberOfItems(int section) {
    if (section < 0 || section >= numberOfSections()) return 0;
    return itemCounts_[static_cast<size_t>(section)];
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    // A removed cell waits in its identifier's pool until it is dequeued again.
    reusable_[cell->reuseIdentifier_].push_back(cell);
}

void CollectionView::reloadData() {
    for (auto& [path, cell] : visible_)
        recycle(cell);
    visible_.clear();
    // Clearing the counts makes the next numberOfSections query the data source afresh.
    itemCounts_.clear();
    prepared_ = false;
    updateVisibleCells();
}

void CollectionView::invalidateLayout() {
    prepared_ = false;
    setNeedsLayout();
}

void CollectionView::prepareLayout() {
    prepared_ = true;
    preparedSize_ = bounds().size;
    numberOfSections();
    layout_->prepare(*this);
    setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::updateVisibleCells() {
    // Guards against re-entry: a nested call made while cells are being laid out returns at once.
    if (updating_) return;
    updating_ = true;
    // Layout is redone on the first pass, after an invalidation, and when the bounds size differs
    // from the size it was prepared for.
    if (!prepared_ || preparedSize_ != bounds().size) prepareLayout();
    auto source = dataSource_.lock();
    std::set<IndexPath> wanted;
    // With no data source no item is wanted, so every visible cell is recycled.
    std::vector<LayoutAttributes> shown =
        source ? layout_->layoutAttributesInRect(bounds()) : std::vector<LayoutAttributes>{};
    for (const auto& a : shown)
        wanted.insert(a.indexPath);
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        recycle(it->second);
        // erase returns the next iterator, which keeps the loop valid while cells leave visible_.
        it = visible_.erase(it);
    }
    for (const auto& a : shown) {
        auto found = visible_.find(a.indexPath);
        std::shared_ptr<CollectionViewCell> cell;
        if (found != visible_.end()) {
            cell = found->second;
        } else {
            cell = source->cellForItem(*this, a.indexPath);
            // A null cell leaves that item empty and untracked, so the source is asked for it
            // again on the next pass.
            if (!cell) continue;
            cell->indexPath_ = a.indexPath;
            // Cells stay below whatever else the view holds (a spinner, an overlay).
            insertSubview(cell, 0);
            visible_[a.indexPath] = cell;
        }
        cell->setFrame(a.frame);
        cell->layoutIfNeeded();
    }
    updating_ = false;
}

void CollectionView::layoutSubviews() {
    updateVisibleCells();
}

void CollectionView::contentOffsetDidChange() {
    updateVisibleCells();
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath indexPath) const {
    auto found = visible_.find(indexPath);
    return found == visible_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [path, cell] : visible_)
        cells.push_back(cell);
    return cells;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) const {
    // A 2x2 rect around the point finds the candidates, and the exact containment test picks the
    // item.
    for (const auto& a : layout_->layoutAttributesInRect(Rect(point.x - 1, point.y - 1, 2, 2)))
        if (a.frame.contains(point)) return a.indexPath;
    return std::nullopt;
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated) {
    // Frames exist only after prepare, so it runs first if needed. An unknown item gives an empty
    // frame, and no scroll happens.
    if (!prepared_) prepareLayout();
    Rect f = layout_->frameForItem(indexPath);
    if (f.isEmpty()) return;
    Point o = contentOffset();
    Size s = bounds().size;
    switch (position) {
    case ScrollPosition::Left:
        o.x = f.minX();
        break;
    case ScrollPosition::CenteredHorizontally:
        // Example: an item with midX 300 in a view 200 wide gives offset x 200, before clamping to
        // the content.
        o.x = f.midX() - s.width / 2;
        break;
    case ScrollPosition::Right:
        o.x = f.maxX() - s.width;
        break;
    case ScrollPosition::Top:
        o.y = f.minY();
        break;
    case ScrollPosition::CenteredVertically:
        o.y = f.midY() - s.height / 2;
        break;
    case ScrollPosition::Bottom:
        o.y = f.maxY() - s.height;
        break;
    }
    setContentOffset(clampedOffset(o), animated);
}

} // namespace ui
