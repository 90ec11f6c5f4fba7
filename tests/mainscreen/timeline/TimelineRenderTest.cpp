// The three coupled scrollers over one timeline, drawn as a person looks at them: content pages,
// titles and the thumbnail strip with the thumbnail at its right edge lit. The picture is written
// to SKORA_RENDER_OUT when that is set.

#include "mainscreen/drawer/KRNowPlayingView.hpp"
#include "mainscreen/timeline/KRContentCell.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "mainscreen/timeline/KRContentTitleView.hpp"
#include "mainscreen/timeline/KRHighlightableLabel.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"
#include "mainscreen/timeline/KRTimelineContainerView.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/onair/KRElementImage.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "render/Renderer.hpp"
#include "ui/Screen.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Serves the same four items to all three scrollers. The content scroller gets image views, the
// strip gets labels carrying each item's time, and the accessory is a now-playing view. Keys are
// the items' times.
class PictureTimeline : public KRTimelineDataProvider {
public:
    std::vector<KRTimelineItem> items;
    long numberOfTimelineElements() override { return static_cast<long>(items.size()); }
    ui::ViewPtr viewForTimelineMainContent(size_t index, const ui::Rect& rect) override {
        auto view = ui::make<KRContentImageView>(rect);
        view->configureWithTimelineItem(items.at(index), nullptr);
        return view;
    }
    ui::ViewPtr viewForTimelineThumbContent(size_t index) override {
        // The label is 4 points narrower than its thumbnail and 60 high, on a magenta background.
        auto label = ui::make<KRHighlightableLabel>(ui::Rect(0, 0, thumbSizeForIndex(index).width - 4, 60));
        label->setText(items.at(index).time);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::rgba8(144, 0, 90));
        return label;
    }
    ui::ViewPtr viewForTimelineAccessory(size_t index, unsigned) override {
        auto view = ui::make<KRNowPlayingView>(ui::Rect(0, 0, 320, 77));
        view->updateWithTimelineItem(items.at(index));
        return view;
    }
    // Odd indices are 120 wide and even ones 80, so widths run 80, 120, 80, 120. Thumbnails 0 to 2
    // together span 80 + 120 + 80 = 280 points.
    ui::Size thumbSizeForIndex(size_t index) override { return {index % 2 ? 120.0 : 80.0, 77}; }
    std::optional<std::string> keyForIndex(size_t index) override {
        // An index past the end has no key rather than throwing.
        return index < items.size() ? std::optional(items[index].time) : std::nullopt;
    }
    long indexForKey(const std::string&) override { return -1; }
};

TEST(TimelineRenderTest, DrawsTheCoupledScrollers) {
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone({320, 568}, 2);
    auto model = std::make_shared<PictureTimeline>();
    // The items get times 08:00 to 08:03. Only item 1 has an artist, and only item 2 shows the
    // traffic cover.
    const char* kinds[] = {"Weather", "Music", "Traffic", "Program"};
    for (int i = 0; i < 4; ++i) {
        KRTimelineItem item;
        item.elementType = kinds[i];
        item.time = "08:0" + std::to_string(i);
        item.artist = i == 1 ? "Kari Nordmann" : "";
        item.title = "Sommer i byen";
        item.program = "Morgenshow";
        item.image = std::make_shared<KRElementImage>();
        item.image->coverImageName = i == 2 ? "Traffic.jpg" : "Weather.jpg";
        model->items.push_back(item);
    }
    // The three scrollers stack down the screen: content 0–280, titles 290–367, strip 375–452.
    auto screen = ui::make<ui::View>(ui::Rect(0, 0, 320, 460));
    screen->setBackgroundColor(ui::Color::white(0.2));
    auto content = KRContentContainerView::fromLayout({0, 0, 320, 280});
    auto titles = KRContentTitleView::fromLayout({0, 290, 320, 77});
    auto strip = KRTimelineContainerView::fromLayout({0, 375, 320, 77});
    auto manager = std::make_shared<KRSynchronizedScrollManager>();
    // Each scroller is added to the screen, given the shared model, told to report to the manager,
    // and registered with it.
    for (auto scroller : std::initializer_list<std::shared_ptr<KRTimelineScroller>>{content, strip, titles}) {
        screen->addSubview(scroller);
        scroller->setModel(model);
        scroller->setSynchonizedScrollDelegate(manager);
        manager->addScroller(scroller);
    }
    // Configuring happens only after every scroller has its model and the manager knows all three.
    content->configure();
    titles->configure();
    strip->configure();
    screen->layoutIfNeeded();
    // The content scroller is moved to position 2 and reports it, so the manager can move the
    // other two. Layout runs again so the strip's cells exist before they are inspected.
    content->setNormalizedScrollPosition(2);
    content->notifyScrollPosition();
    screen->layoutIfNeeded();

    // The picture is written only when the variable is set; a failed render then fails the test.
    if (const char* out = std::getenv("SKORA_RENDER_OUT")) {
        EXPECT_TRUE(render::renderToPng(*screen, out));
    }
    // The strip's right edge is at the end of thumbnail 2: fully lit (white text), its
    // neighbours fade.
    auto lit = [&](int item) {
        // Returns the red part of the strip cell's label text colour, or -1 when that item has no
        // KRContentCell.
        auto cell = std::dynamic_pointer_cast<KRContentCell>(strip->collectionView()->cellForItem({0, item}));
        return cell ? std::static_pointer_cast<ui::Label>(cell->content())->textColor().red : -1;
    };
    EXPECT_DOUBLE_EQ(lit(2), 1);
    EXPECT_LT(lit(1), 1);
    // The title scroller must have followed the content scroller to x = 800.
    EXPECT_DOUBLE_EQ(titles->collectionView()->contentOffset().x, 800);
}

} // namespace
