#include "podcasts/ui/KRPodcastLayouts.hpp"

#include "ui/ActivityIndicator.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/Screen.hpp"
#include "ui/SegmentedControl.hpp"
#include "ui/TableView.hpp"

namespace {

// Three programme cells across a phone, five across a tablet, with room for four lines of name.
constexpr ui::Size kItemSize{96, 124}, kTabletItemSize{180, 240};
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
    layout.itemSize = tablet ? kTabletItemSize : kItemSize;
    layout.minimumLineSpacing = gap;
    layout.sectionInset = {gap, gap, gap, gap};
}
