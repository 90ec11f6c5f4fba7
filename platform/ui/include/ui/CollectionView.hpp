#pragma once
// A scroll view of items placed by a layout and shown through reusable cells. Only items whose
// frames meet the visible bounds have cells; cells that leave are kept for reuse under their
// identifier. Visible cells follow every offset change before the delegate hears of it, so a
// delegate's scrollViewDidScroll sees the cells of the new position. Main thread only.

#include "ui/CollectionViewLayout.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ScrollView.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(const Rect& frame = {});
    std::string className() const override { return "CollectionViewCell"; }
    // Content goes into this subview, which fills the cell.
    View& contentView() { return *contentView_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    IndexPath indexPath() const { return indexPath_; }
    // Called before a kept cell is handed out again.
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

private:
    friend class CollectionView;
    std::shared_ptr<View> contentView_;
    std::string reuseIdentifier_;
    IndexPath indexPath_;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, IndexPath) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void didSelectItem(CollectionView&, IndexPath) {}
    // A size of its own for one item of a flow layout; nothing keeps the layout's item size.
    virtual std::optional<Size> sizeForItem(CollectionView&, const CollectionViewLayout&, IndexPath) {
        return std::nullopt;
    }
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;
    std::string className() const override { return "CollectionView"; }

    CollectionViewLayout& layout() { return *layout_; }
    void setLayout(std::shared_ptr<CollectionViewLayout> layout);
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
        dataSource_ = std::move(dataSource);
    }
    // The delegate hears the scroll callbacks too.
    void setCollectionDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }

    void registerCell(const std::string& identifier, CellFactory factory);
    bool hasRegisteredCell(const std::string& identifier) const { return factories_.count(identifier) > 0; }
    // A kept cell of that identifier or a new one (nullptr for an identifier never registered).
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                            IndexPath indexPath);

    // The layout is asked again at the next layout pass (item sizes changed).
    void invalidateLayout();
    // Drops every cell, asks the data source and the layout again and shows the visible items.
    void reloadData();
    int numberOfSections();
    int numberOfItems(int section);
    // The cell showing an item, when the item is visible.
    std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point point) const; // content coordinates

    enum class ScrollPosition { Left, CenteredHorizontally, Right, Top, CenteredVertically, Bottom };
    void scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    void prepareLayout();
    void updateVisibleCells();
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> reusable_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::vector<int> itemCounts_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    Size preparedSize_;
    bool prepared_ = false;
    bool updating_ = false;
};

} // namespace ui
