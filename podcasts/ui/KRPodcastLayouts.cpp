#include "podcasts/ui/KRPodcastLayouts.hpp"

#include "ui/ActivityIndicator.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/Screen.hpp"
#include "ui/SegmentedControl.hpp"
#include "ui/TableView.hpp"

#include <cmath>

namespace {

// Three programme cells across a phone, four across a tablet, each with room for the thumbnail and
// a few lines of name.
constexpr int kColumns = 3, kTabletColumns = 4;
constexpr double kItemHeight = 108, kTabletItemHeight = 200;
constexpr double kGap = 8, kTabletGap = 16;

} // namespace

void registerPodcastLayoutClasses() {
    if (!ui::LayoutLoader::knowsClass("SegmentedControl"))
        ui::LayoutLoader::registerClass("SegmentedControl", [] {
            return ui::make<ui::SegmentedControl>(
                std::vector<std::string>{"Programmer", "Nyeste", "Nedlastet"});
        });
    if (!ui::LayoutLoader::knowsClass("CollectionView"))
        ui::LayoutLoader::registerClass("CollectionView", [] {
            auto layout = std::make_shared<ui::FlowLayout>();
            layout->scrollDirection = ui::ScrollDirection::Vertical;
            return ui::make<ui::CollectionView>(ui::Rect{}, layout);
        });
    if (!ui::LayoutLoader::knowsClass("TableView"))
        ui::LayoutLoader::registerClass("TableView", [] { return ui::make<ui::TableView>(); });
    if (!ui::LayoutLoader::knowsClass("ActivityIndicator"))
        ui::LayoutLoader::registerClass("ActivityIndicator", [] {
            return ui::make<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::Gray);
        });
}

void configureGridLayout(ui::FlowLayout& layout) {
    const bool tablet = ui::isTablet();
    const double gap = tablet ? kTabletGap : kGap;
    layout.scrollDirection = ui::ScrollDirection::Vertical;
    const int columns = tablet ? kTabletColumns : kColumns;
    // Items lie side by side without gaps of their own: together they fill the width between the insets.
    const double width = std::floor((ui::Screen::main().bounds().width() - 2 * gap) / columns);
    layout.itemSize = {width, tablet ? kTabletItemHeight : kItemHeight};
    layout.minimumLineSpacing = gap;
    layout.sectionInset = {gap, gap, gap, gap};
}
