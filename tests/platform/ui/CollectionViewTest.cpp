/*
 * Drives a CollectionView with a FlowLayout through reload, scrolling, taps and paged drags, and
 * checks cell frames, content size, cell reuse and delegate calls. Source is both the data source
 * and the delegate: it records how many cells it built, the selections, and the sorted visible
 * items at each scroll. The fixture places a 300 by 80 view with 100 by 80 items inside a 320 by
 * 480 root and holds ten items. Each test calls reloadData before it measures anything.
 */
#include "ui/CollectionView.hpp"

#include "platform/ManualRunLoop.hpp"
#include "ui/Animation.hpp"
#include "ui/Label.hpp"
#include "ui/TouchDriver.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

// One object plays the data source and the delegate, so the tests read every callback from a
// single place.
struct Source : CollectionViewDataSource, CollectionViewDelegate {
    int count = 10;
    // Counts only cells built from scratch; a reused cell already holds its label and is not
    // counted again.
    int made = 0;
    std::vector<IndexPath> selected;
    std::vector<std::vector<int>> visibleAtScroll;
    // While this is unset, sizeForItem returns nullopt and the layout's itemSize applies.
    std::function<std::optional<Size>(IndexPath)> sizes;
    int numberOfItems(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath path) override {
        auto cell = view.dequeueReusableCell("contentCell", path);
        // Passes a null dequeue result straight back rather than dereferencing it.
        if (!cell) return nullptr;
        // An empty content view marks a new cell; a reused cell keeps its label and only gets new
        // text below.
        if (cell->contentView().subviews().empty()) {
            ++made;
            cell->contentView().addSubview(make<Label>());
        }
        std::static_pointer_cast<Label>(cell->contentView().subviews()[0])
            ->setText(std::to_string(path.item));
        return cell;
    }
    void didSelectItem(CollectionView&, IndexPath path) override { selected.push_back(path); }
    std::optional<Size> sizeForItem(CollectionView&, const CollectionViewLayout&, IndexPath path) override {
        return sizes ? sizes(path) : std::nullopt;
    }
    void scrollViewDidScroll(ScrollView& s) override {
        std::vector<int> items;
        for (auto& cell : static_cast<CollectionView&>(s).visibleCells())
            items.push_back(cell->indexPath().item);
        // Sorted, so the comparisons do not depend on the order in which visibleCells lists the
        // cells.
        std::sort(items.begin(), items.end());
        visibleAtScroll.push_back(items);
    }
};

class Collections : public ::testing::Test {
protected:
    Collections() {
        layout->itemSize = {100, 80};
        view->registerCell("contentCell", [] { return std::make_shared<CollectionViewCell>(); });
        view->setDataSource(source);
        view->setCollectionDelegate(source);
        // The collection view sits in root so that TouchDriver, which starts from root, can
        // hit-test into it.
        root->addSubview(view);
    }
    void TearDown() override { cancelAllAnimations(); }
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<View> root = make<View>(Rect(0, 0, 320, 480));
    std::shared_ptr<FlowLayout> layout = std::make_shared<FlowLayout>();
    std::shared_ptr<CollectionView> view = make<CollectionView>(Rect(0, 0, 300, 80), layout);
    std::shared_ptr<Source> source = std::make_shared<Source>();
};

TEST_F(Collections, ShowsOnlyVisibleItemsAndReusesCells) {
    view->reloadData();
    // Ten 100-wide items give 1000; the 300-wide view shows items 0 to 2, and item 2 starts at x
    // 200.
    EXPECT_EQ(view->contentSize(), (Size{1000, 80}));
    EXPECT_EQ(view->visibleCells().size(), 3u);
    EXPECT_EQ(view->cellForItem({0, 2})->frame(), Rect(200, 0, 100, 80));
    // The window 650 to 950 touches items 6 (600–700) through 9 (900–1000).
    view->setContentOffset({650, 0});
    // The delegate saw the cells of the new position.
    EXPECT_EQ(source->visibleAtScroll.back(), (std::vector<int>{6, 7, 8, 9}));
    EXPECT_FALSE(view->cellForItem({0, 0}));
    EXPECT_LE(source->made, 5); // cells that left were handed out again
    auto label = std::static_pointer_cast<Label>(view->cellForItem({0, 9})->contentView().subviews()[0]);
    EXPECT_EQ(label->text(), "9");
}

TEST_F(Collections, HeaderGapPerItemSizesAndReload) {
    layout->headerReferenceSize = {240, 0};
    source->sizes = [](IndexPath p) { return Size{p.item % 2 ? 50.0 : 100.0, 80}; };
    view->reloadData();
    // Header 240, then five even items 100 wide and five odd items 50 wide: 240 + 500 + 250 = 990.
    // Item 0 starts right after the header, at 240.
    EXPECT_EQ(view->contentSize().width, 240 + 5 * 100 + 5 * 50);
    EXPECT_EQ(view->cellForItem({0, 0})->frame(), Rect(240, 0, 100, 80));
    // Item 1 lies at 340–390, outside the unscrolled 0–300 window, so the view scrolls to 100–400
    // to make it visible.
    view->setContentOffset({100, 0});
    EXPECT_EQ(view->cellForItem({0, 1})->frame(), Rect(340, 0, 50, 80));
    // Items lower than the view share a column, as a flow does.
    source->sizes = [](IndexPath) { return Size{50, 40}; };
    view->reloadData();
    // 40-high items stack two to an 80-high column, so ten items fill five columns of 50.
    EXPECT_EQ(view->contentSize().width, 240 + 5 * 50);
    source->sizes = [](IndexPath p) { return Size{p.item % 2 ? 50.0 : 100.0, 80}; };
    source->count = 2;
    view->reloadData();
    // Two items: 240 + 100 + 50 = 390, and item 3 no longer exists.
    EXPECT_EQ(view->contentSize().width, 390);
    EXPECT_FALSE(view->cellForItem({0, 3}));
}

TEST_F(Collections, OwnContentSizeFromALayoutSubclass) {
    struct Wider : FlowLayout {
        // Adds 500 to the width the flow computed. Because custom has no delegate and keeps the
        // default itemSize, the expected 50 per item comes from a fresh FlowLayout.
        Size collectionViewContentSize() const override {
            return {contentSize_.width + 500, contentSize_.height};
        }
    };
    auto custom = make<CollectionView>(Rect(0, 0, 300, 80), std::make_shared<Wider>());
    custom->registerCell("contentCell", [] { return std::make_shared<CollectionViewCell>(); });
    custom->setDataSource(source);
    custom->reloadData();
    EXPECT_EQ(custom->contentSize().width, 50 * 10 + 500);
}

TEST_F(Collections, TapSelectsTheItemUnderTheFinger) {
    view->reloadData();
    view->setContentOffset({100, 0});
    TouchDriver driver(root, &*loop);
    driver.tap({150, 40}); // content x 250: item 2
    ASSERT_EQ(source->selected.size(), 1u);
    EXPECT_EQ(source->selected[0].item, 2);
    // Item 9 spans 900–1000; aligning its right edge with the right of the 300-wide view gives an
    // offset of 1000 − 300 = 700.
    view->scrollToItem({0, 9}, CollectionView::ScrollPosition::Right, false);
    EXPECT_EQ(view->contentOffset().x, 700);
}

TEST_F(Collections, PagedDragMovesCellsAlong) {
    // Items as wide as the view, so one page holds exactly one item.
    layout->itemSize = {300, 80};
    view->setPagingEnabled(true);
    view->reloadData();
    TouchDriver driver(root, &*loop);
    // A 180-point leftward drag in 0.1 s; once the loop runs, paging settles one page on, at 300,
    // with only item 1 visible.
    driver.drag({280, 40}, {100, 40}, 0.1, 5);
    loop->advance(1);
    EXPECT_EQ(view->contentOffset().x, 300);
    EXPECT_EQ(source->visibleAtScroll.back(), (std::vector<int>{1}));
}

} // namespace
