// The thumbnail strip, its coupling with the band, and the snapping of both.

#include "mainscreen/classic/KRScrollerSync.hpp"
#include "mainscreen/classic/KRTimelineContainer.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "ui/Animation.hpp"
#include "ui/Label.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<KRTimelineItem> entry(const std::string& title, bool withImages = true) {
    auto item = std::make_shared<KRTimelineItem>();
    item->elementType = "Music";
    item->artist = "Artist";
    item->title = title;
    item->time = "08:00";
    if (withImages) {
        item->fullImage = ui::Image::named("placeholderCover");
        item->thumbImage = ui::Image::named("placeholderThumbnail");
    }
    return item;
}

struct Strip {
    Strip() {
        container->setTimelineScrollView(scroll);
        container->setScrollWidth(320);
        container->addSubview(scroll);
    }
    std::shared_ptr<KRTimelineContainer> container = ui::make<KRTimelineContainer>(ui::Rect(0, 0, 320, 96));
    std::shared_ptr<ui::ScrollView> scroll = ui::make<ui::ScrollView>(ui::Rect(0, 0, 320, 90));
};

class StripTest : public ::testing::Test {
protected:
    ~StripTest() override { ui::cancelAllAnimations(); }
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen screen{{320, 568}};
};

TEST_F(StripTest, TilesStandAtThePitchAndTheStripKeepsItsDistanceFromTheNewestEnd) {
    Strip strip;
    strip.container->updateTimeline({entry("a"), entry("no picture", false), entry("b"), entry("c")});
    const auto& tiles = strip.container->timelineViews();
    ASSERT_EQ(tiles.size(), 3u); // the entry without pictures has no tile; the later ones move left
    EXPECT_EQ(tiles[0]->frame().x(), 320);
    EXPECT_EQ(tiles[1]->frame().x(), 406);
    EXPECT_EQ(tiles[2]->frame().x(), 492);
    EXPECT_EQ(strip.scroll->contentSize().width, 588);
    EXPECT_EQ(strip.scroll->contentOffset().x, 268); // the distance raised to the strip's width
    // The two lines under each tile cast the skin's soft shadow (the light skin's before any is chosen).
    size_t lines = 0;
    for (const auto& view : strip.scroll->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
            ++lines;
            EXPECT_EQ(label->layer().shadowRadius, 2.5);
            EXPECT_EQ(label->layer().shadowOffset, ui::Size(0, 1));
        }
    EXPECT_EQ(lines, 6u);

    // Entries added at the old end keep the view where it was, counted from the newest end.
    strip.container->updateTimeline({entry("older"), entry("a"), entry("b"), entry("c")});
    EXPECT_EQ(strip.scroll->contentSize().width, 674);
    EXPECT_EQ(strip.scroll->contentOffset().x, 354);
    // The same item keeps its tile, held by nothing but the item and the strip.
    auto items = KRTimelineItemList{entry("x")};
    strip.container->updateTimeline(items);
    std::weak_ptr<KRTimelineItemView> tile = strip.container->timelineViews().front();
    strip.container->updateTimeline(items);
    EXPECT_EQ(strip.container->timelineViews().front(), tile.lock());
    strip.container->resetTimeline(); // off the strip, the item still keeps it for its next update
    EXPECT_FALSE(tile.expired());
}

TEST_F(StripTest, AnEmptyOrShrunkenStripKeepsItsOffsetWithinTheContent) {
    Strip strip;
    strip.container->updateTimeline({});
    EXPECT_EQ(strip.scroll->contentSize().width, 330);
    EXPECT_EQ(strip.scroll->contentOffset().x, 10); // the newest end at the right edge
    KRTimelineItemList many;
    for (int i = 0; i < 10; ++i)
        many.push_back(entry("e" + std::to_string(i)));
    strip.container->updateTimeline(many);
    strip.scroll->setContentOffset({0, 0}); // the listener went to the oldest end
    strip.container->updateTimeline({entry("only")});
    EXPECT_EQ(strip.scroll->contentSize().width, 416);
    EXPECT_GE(strip.scroll->contentOffset().x, 0);
    EXPECT_LE(strip.scroll->contentOffset().x, 416 - 320);
}

TEST_F(StripTest, ATappedTileMovesToItsPlaceAndThePlayingTileTakesItsColours) {
    Strip strip;
    auto playing = entry("b");
    strip.container->updateTimeline({entry("a"), playing, entry("c")});
    auto tile = strip.container->timelineViews()[1];
    tile->setIsPlaying(true);
    strip.container->scrollToPlayingItem();
    EXPECT_EQ(strip.scroll->contentOffset().x, 182); // 406 + 66 - 290
    EXPECT_EQ(tile->headerLabel()->backgroundColor(), ui::Color(1, 0, 0, 0.75));
    strip.container->highlightElementAtPosition(330);
    EXPECT_TRUE(strip.container->timelineViews()[0]->isHighlighted());
    EXPECT_FALSE(strip.container->timelineViews()[2]->isHighlighted());
}

TEST_F(StripTest, ReleasedDragsSnapToEachGridAndNeverPastTheContent) {
    struct Case {
        bool band;
        double target, maximum, snapped;
    };
    const Case cases[] = {
        {true, 900, 5000, 720}, {true, 901, 5000, 1080}, {true, -500, 5000, 0},  {true, 4990, 2000, 2000},
        {false, 0, 5000, 96},   {false, 150, 5000, 182}, {false, 900, 400, 400},
    };
    for (const auto& c : cases) {
        const double got = c.band ? KRScrollerSync::snapBandTarget(c.target, c.maximum)
                                  : KRScrollerSync::snapStripTarget(c.target, c.maximum);
        EXPECT_EQ(got, c.snapped) << (c.band ? "band " : "strip ") << c.target;
    }
}

struct Screen : ui::ScrollViewDelegate {
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { ++ends; }
    int ends = 0;
};

TEST_F(StripTest, TheBandAndTheStripFollowEachOtherFromTheirNewestEnds) {
    Strip strip;
    KRTimelineItemList items{entry("a"), entry("b"), entry("c")};
    strip.container->updateTimeline(items);
    auto band = ui::make<ui::ScrollView>(ui::Rect(0, 0, 320, 320));
    auto listener = std::make_shared<Screen>();
    band->setDelegate(listener);
    band->setContentSize({3 * 360 - 40, 320});
    auto sync = std::make_shared<KRScrollerSync>();
    sync->addBandImageScroller(band);
    sync->addTimelineContainer(strip.container);
    EXPECT_FALSE(band->isPagingEnabled());

    band->setContentOffset({720, 0}); // the newest page
    EXPECT_DOUBLE_EQ(strip.scroll->contentOffset().x, 268);
    band->setContentOffset({360, 0}); // one page back: one tile back
    EXPECT_DOUBLE_EQ(strip.scroll->contentOffset().x, 182);
    EXPECT_TRUE(strip.container->timelineViews()[1]->isHighlighted()); // 182 + 258 lies on the tile at 406
    strip.scroll->setContentOffset({96, 0});                           // two tiles back from the newest
    EXPECT_DOUBLE_EQ(band->contentOffset().x, 720 - (268 - 96) * 360.0 / 86);
    EXPECT_TRUE(sync->timelineFollowEnabled());
    EXPECT_TRUE(sync->bandImageFollowEnabled());

    sync->scrollViewDidEndDecelerating(*strip.scroll); // either view's end is the band's for the screen
    EXPECT_EQ(listener->ends, 1);
}

} // namespace
