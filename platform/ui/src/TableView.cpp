/*
 * Presents a table as a single-column vertical collection view. A private adapter, kept by the
 * table, stands in as the collection view's data source and delegate. It turns each section and
 * item question into the matching row question for the table's own data source and delegate, which
 * are held weakly. Row sizes come from the delegate when it gives a height, otherwise from the
 * table's row height, and always span the table's width. The cell class lays out an optional image
 * and one or two labels.
 */
#include "ui/TableView.hpp"

namespace ui {

TableViewCell::TableViewCell(const Rect& frame)
    : CollectionViewCell(frame)
    , textLabel_(std::make_shared<Label>())
    , detailTextLabel_(std::make_shared<Label>())
    , imageView_(std::make_shared<ImageView>()) {
    setBackgroundColor(Color::whiteColor());
    detailTextLabel_->setFont(Font::systemFont(12));
    detailTextLabel_->setTextColor(Color::white(0.5));
    imageView_->setContentMode(ContentMode::AspectFit);
    contentView().addSubview(imageView_);
    contentView().addSubview(textLabel_);
    contentView().addSubview(detailTextLabel_);
}

void TableViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    Rect b = contentView().bounds();
    double x = 15;
    // The image view is shown only while it has an image, so cells without one give the text its
    // space.
    bool hasImage = imageView_->image() != nullptr;
    imageView_->setHidden(!hasImage);
    if (hasImage) {
        // The image is a square inset 4 from top and bottom. Example: a 44-high cell gets a 36 by
        // 36 image at x 15, and the text starts at 15 + 36 + 10 = 61.
        imageView_->setFrame({x, 4, b.height() - 8, b.height() - 8});
        x += b.height() - 8 + 10;
    }
    bool hasDetail = !detailTextLabel_->text().empty();
    // A 15 margin is also kept on the right, and the width never goes below zero on narrow cells.
    double width = std::max(0.0, b.width() - x - 15);
    if (hasDetail) {
        // With detail text, the main label takes the top 55% of the height and the detail label
        // the bottom 45%. Otherwise the main label fills the height and is centred by its own
        // layout.
        textLabel_->setFrame({x, 4, width, b.height() * 0.55 - 4});
        detailTextLabel_->setFrame({x, b.height() * 0.55, width, b.height() * 0.45 - 4});
    } else {
        textLabel_->setFrame({x, 0, width, b.height()});
    }
    detailTextLabel_->setHidden(!hasDetail);
}

// Turns the table's row questions into the collection view's item questions.
struct TableView::Adapter : CollectionViewDataSource, CollectionViewDelegate {
    // Set by the table's constructor. Every callback checks it, and answers empty or does nothing
    // when it or the weak target is missing.
    TableView* owner = nullptr;
    int numberOfSections(CollectionView&) override {
        auto source = owner ? owner->tableDataSource() : nullptr;
        // With no live table data source, the collection shows no sections.
        return source ? source->numberOfSections(*owner) : 0;
    }
    int numberOfItems(CollectionView&, int section) override {
        auto source = owner ? owner->tableDataSource() : nullptr;
        return source ? source->numberOfRows(*owner, section) : 0;
    }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath path) override {
        auto source = owner ? owner->tableDataSource() : nullptr;
        return source ? source->cellForRow(*owner, path) : nullptr;
    }
    void didSelectItem(CollectionView&, IndexPath path) override {
        if (auto d = owner ? owner->tableDelegate() : nullptr) d->didSelectRow(*owner, path);
    }
    std::optional<Size> sizeForItem(CollectionView&, const CollectionViewLayout&, IndexPath path) override {
        if (!owner) return std::nullopt;
        double height = owner->rowHeight_;
        // The delegate's height wins only when it returns a value; otherwise rowHeight_ is used
        // for every row.
        if (auto d = owner->tableDelegate())
            if (auto own = d->heightForRow(*owner, path)) height = *own;
        // Rows always span the table's current width, so one item fills each line of the vertical
        // flow layout.
        return Size{owner->bounds().width(), height};
    }
    // The table's delegate hears the scroll callbacks.
    void scrollViewDidScroll(ScrollView& s) override {
        if (auto d = owner ? owner->tableDelegate() : nullptr) d->scrollViewDidScroll(s);
    }
    void scrollViewWillBeginDragging(ScrollView& s) override {
        if (auto d = owner ? owner->tableDelegate() : nullptr) d->scrollViewWillBeginDragging(s);
    }
    void scrollViewWillEndDragging(ScrollView& s, Point v, Point& target) override {
        if (auto d = owner ? owner->tableDelegate() : nullptr) d->scrollViewWillEndDragging(s, v, target);
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        if (auto d = owner ? owner->tableDelegate() : nullptr) d->scrollViewDidEndDragging(s, decelerate);
    }
    void scrollViewWillBeginDecelerating(ScrollView& s) override {
        if (auto d = owner ? owner->tableDelegate() : nullptr) d->scrollViewWillBeginDecelerating(s);
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override {
        if (auto d = owner ? owner->tableDelegate() : nullptr) d->scrollViewDidEndDecelerating(s);
    }
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
        if (auto d = owner ? owner->tableDelegate() : nullptr) d->scrollViewDidEndScrollingAnimation(s);
    }
};

TableView::TableView(const Rect& frame)
    : CollectionView(frame, std::make_shared<FlowLayout>())
    , adapter_(std::make_shared<Adapter>()) {
    // The constructor passes a FlowLayout just above, which makes this downcast sound.
    auto& flow = static_cast<FlowLayout&>(layout());
    flow.scrollDirection = ScrollDirection::Vertical;
    // The owner must be set before the adapter is installed, because any callback made before then
    // would answer as if empty.
    adapter_->owner = this;
    // The same adapter serves as both data source and delegate. adapter_ keeps it alive as long as
    // the table.
    setDataSource(adapter_);
    setCollectionDelegate(adapter_);
    setBackgroundColor(Color::whiteColor());
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    // Invalidating the layout makes the collection ask sizeForItem again, so the new height takes
    // effect.
    invalidateLayout();
}

void TableView::setTableDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    // Stored weakly and not reloaded here; the table does not keep the source alive.
    tableSource_ = std::move(dataSource);
}

void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = std::move(delegate);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              IndexPath indexPath) {
    // The first dequeue of an unknown identifier registers a plain TableViewCell factory, so
    // callers need not register one.
    if (!hasRegisteredCell(identifier))
        registerCell(identifier, [] { return std::make_shared<TableViewCell>(); });
    // Yields null if the identifier was registered with a cell type that is not a TableViewCell.
    return std::dynamic_pointer_cast<TableViewCell>(
        CollectionView::dequeueReusableCell(identifier, indexPath));
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const {
    return std::dynamic_pointer_cast<TableViewCell>(cellForItem(indexPath));
}

} // namespace ui
