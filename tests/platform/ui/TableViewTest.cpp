/*
 * Checks TableView row layout, cell reuse and tap selection against a data source of five titled
 * rows, then SegmentedControl selection by tap and its change events. Episodes serves as both data
 * source and delegate; tallFirst lets the first row take its own height while the others keep the
 * table's row height.
 */
#include "ui/TableView.hpp"

#include "platform/ManualRunLoop.hpp"
#include "ui/Dump.hpp"
#include "ui/SegmentedControl.hpp"
#include "ui/TouchDriver.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

struct Episodes : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> titles{"Episode 1", "Episode 2", "Episode 3", "Episode 4", "Episode 5"};
    std::vector<int> selected;
    std::optional<double> tallFirst;
    int numberOfRows(TableView&, int) override { return static_cast<int>(titles.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath path) override {
        auto cell = table.dequeueReusableCell("settingsCell", path);
        cell->textLabel().setText(titles[static_cast<size_t>(path.item)]);
        return cell;
    }
    void didSelectRow(TableView&, IndexPath path) override { selected.push_back(path.item); }
    std::optional<double> heightForRow(TableView&, IndexPath path) override {
        // nullopt falls back to the table's row height, 44 at first and 44.5 after setRowHeight.
        return path.item == 0 ? tallFirst : std::nullopt;
    }
};

TEST(TableView, RowsHeightsReuseAndSelection) {
    platform::ScopedManualRunLoop loop;
    auto root = make<View>(Rect(0, 0, 320, 480));
    auto table = make<TableView>(Rect(0, 0, 320, 100));
    auto episodes = std::make_shared<Episodes>();
    table->setTableDataSource(episodes);
    table->setTableDelegate(episodes);
    root->addSubview(table);
    table->reloadData();
    EXPECT_EQ(table->contentSize(), (Size{320, 5 * 44}));
    EXPECT_EQ(table->cellForRow({0, 1})->frame(), Rect(0, 44, 320, 44));
    EXPECT_EQ(table->cellForRow({0, 1})->textLabel().text(), "Episode 2");
    // Only rows within the 100-point visible area have cells; row 4 starts at 176, below it.
    EXPECT_FALSE(table->cellForRow({0, 4}));
    TouchDriver driver(root, &*loop);
    // y 60 lies in row 1, which spans 44 to 88.
    driver.tap({100, 60});
    EXPECT_EQ(episodes->selected, std::vector<int>{1});

    episodes->tallFirst = 80;
    table->setRowHeight(44.5);
    table->reloadData();
    // 80 for the first row plus four rows of 44.5 gives 258.
    EXPECT_EQ(table->contentSize().height, 80 + 4 * 44.5);
    EXPECT_EQ(table->cellForRow({0, 1})->frame().y(), 80);
    // Offset 150 shows 150 to 250, which reaches row 4 starting at 80 + 3 * 44.5 = 213.5.
    table->setContentOffset({0, 150});
    EXPECT_EQ(table->cellForRow({0, 4})->textLabel().text(), "Episode 5");
}

TEST(SegmentedControl, TapSelectsAndTellsOnce) {
    platform::ScopedManualRunLoop loop;
    auto root = make<View>(Rect(0, 0, 300, 100));
    auto segments = make<SegmentedControl>(std::vector<std::string>{"Programmer", "Nyeste", "Nedlastet"},
                                           Rect(0, 0, 300, 30));
    segments->setSelectedSegmentIndex(0);
    int changes = 0;
    segments->addAction(ControlEvent::ValueChanged, [&](Control&) { ++changes; });
    root->addSubview(segments);
    TouchDriver driver(root, &*loop);
    // x 250 falls in the third of three 100-point segments, index 2.
    driver.tap({250, 15});
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    driver.tap({250, 15}); // already selected
    EXPECT_EQ(changes, 1);
    // An index past the three segments resets the selection to NoSegment, which the dump prints as
    // -1.
    segments->setSelectedSegmentIndex(7);
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::NoSegment);
    EXPECT_NE(describeView(*segments).find("selected=-1"), std::string::npos);
}

} // namespace
