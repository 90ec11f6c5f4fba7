// The drawer screen's timeline provider: page and thumbnail sizes on each screen, the views it
// makes for an element, and its answers at and past the ends of its list.

#include "mainscreen/drawer/KRChannelTimelineModel.hpp"
#include "mainscreen/drawer/KRSponsorView.hpp"
#include "mainscreen/drawer/KRTimelimeItemContainerView.hpp"
#include "mainscreen/drawer/KRVaraibleTimelineItemView.hpp"
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "mainscreen/timeline/TimelineOrder.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "radio/ui/UIColorAppColors.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>

namespace {

// Makes a music entry with a fixed artist and time, and a 640 by 480 image unless other sizes are
// given, so thumbnail widths can be traced from the aspect ratio.
std::shared_ptr<KRTimelineItem> item(std::string title, float width = 640, float height = 480) {
    auto entry = std::make_shared<KRTimelineItem>();
    entry->elementType = "Music";
    entry->title = std::move(title);
    entry->artist = "Artist";
    entry->time = "08:05";
    entry->image = std::make_shared<KRElementImage>();
    entry->image->fullSizeSize = {width, height};
    return entry;
}

class TimelineModelTest : public ::testing::Test {
protected:
    platform::ScopedManualRunLoop loop;
    // A new model for each test, so items configured in one test never reach another.
    std::shared_ptr<KRChannelTimelineModel> model = std::make_shared<KRChannelTimelineModel>();
};

TEST_F(TimelineModelTest, ContentHeightFollowsTheScreen) {
    struct Case {
        ui::Size screen;
        double rectHeight;
        double expected;
    };
    // The result depends on both the screen and the rectangle. On 320 by 568, a 300-point
    // rectangle gives 221 but a 200-point one keeps 200. A 20-point rectangle on 320 by 480 gives
    // 0.
    for (const Case& c : {Case{{320, 568}, 300, 221}, Case{{320, 568}, 200, 200}, Case{{320, 480}, 300, 174},
                          Case{{768, 1024}, 600, 506}, Case{{320, 480}, 20, 0}}) {
        ui::ScopedScreen screen(c.screen);
        EXPECT_EQ(KRChannelTimelineModel::contentHeight(c.rectHeight), c.expected)
            << c.screen.height << " / " << c.rectHeight;
    }
}

TEST_F(TimelineModelTest, ThumbnailsKeepTheImageAspectAndUnusableSizesGiveNothing) {
    ui::ScopedScreen phone({320, 568});
    // At 77 points high, a 640 by 480 image is 77 × 640 / 480 ≈ 102.7 wide, and the expected width
    // is 102. The element size adds 16 to that width: 118.
    EXPECT_EQ(model->thumbSizeForTimelineItem(*item("a")), ui::Size(102, 77));
    EXPECT_EQ(model->elementSizeForTimelineItem(*item("a")), ui::Size(118, 77));
    platform::LogCapture log;
    // A zero width or a zero height gives a zero size and logs the error once each, which makes
    // two log lines.
    EXPECT_EQ(model->thumbSizeForTimelineItem(*item("wide", 640, 0)), ui::Size(0, 0));
    EXPECT_EQ(model->thumbSizeForTimelineItem(*item("none", 0, 480)), ui::Size(0, 0));
    EXPECT_EQ(log.count("Error. Unidenified size"), 2u);
    {
        ui::ScopedScreen tablet({768, 1024});
        // On the tablet the thumbnail is 154 high: 154 × 640 / 480 ≈ 205.3, and the expected width
        // is 205. With no items configured, index 0 gives 200 by 200.
        EXPECT_EQ(model->thumbSizeForTimelineItem(*item("a")), ui::Size(205, 154));
        EXPECT_EQ(model->thumbSizeForIndex(0), ui::Size(200, 200));
    }
    model->configureWithTimelineItems({item("a")});
    // Once items are configured, thumbSizeForIndex answers with the element size (118 by 77), not
    // the bare thumbnail size.
    EXPECT_EQ(model->thumbSizeForIndex(0), ui::Size(118, 77));
    EXPECT_EQ(model->thumbSizeForIndex(1), ui::Size(100, 100)) << "one past the end: the default";
}

TEST_F(TimelineModelTest, EmptyAndMissingEntriesAnswerSafely) {
    // An unconfigured model and one configured with an empty list both answer with no element, no
    // final view, index -1 and no key.
    EXPECT_EQ(model->numberOfTimelineElements(), 0);
    EXPECT_EQ(model->finalTimelineViewInRect({0, 0, 320, 221}), nullptr);
    EXPECT_EQ(model->indexForKey("x"), -1);
    EXPECT_FALSE(model->keyForIndex(0));
    model->configureWithTimelineItems({});
    EXPECT_EQ(model->finalTimelineViewInRect({0, 0, 320, 221}), nullptr);

    auto first = item("one"), second = item("two");
    model->configureWithTimelineItems({first, second});
    EXPECT_EQ(model->keyForIndex(1), second->key());
    EXPECT_FALSE(model->keyForIndex(2));
    EXPECT_EQ(model->indexForKey(second->key()), 1);
    EXPECT_EQ(model->indexForKey("not/there/"), -1);
    // The final view takes the rectangle's width, but its height is 221, not 300. It has no more
    // subviews than the plain view of the last entry.
    auto last = model->finalTimelineViewInRect({0, 0, 320, 300});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->frame(), ui::Rect(0, 0, 320, 221));
    EXPECT_EQ(last->subviews().size(),
              model->viewForTimelineItem(*second, {0, 0, 320, 221}, nullptr)->subviews().size())
        << "no info button, no badge";
}

TEST_F(TimelineModelTest, ContentPageCarriesInfoButtonAndSponsorBadgeThatReachTheScreen) {
    auto entry = item("song");
    entry->metadataUrl = "http://127.0.0.1:1/meta";
    platform::Dictionary sponsor{
        {"PreText", "Sponset av"},
        {"SocialMediaList",
         platform::Array{platform::Dictionary{{"Type", "URL"}, {"Value", "http://127.0.0.1:1/s"}}}}};
    entry->contentDictionary["sponsor"] = sponsor;
    // The entry's metadata address and sponsor dictionary give its page an info button and a
    // sponsor badge.
    model->configureWithTimelineItems({entry});
    std::vector<std::string> opened;
    model->onMetadataSelected = [&](const std::shared_ptr<KRTimelineItem>& selected) {
        opened.push_back(selected->title);
    };
    model->onSponsorTapped = [&](const std::string& url) { opened.push_back(url); };

    auto page =
        std::dynamic_pointer_cast<KRContentImageView>(model->viewForTimelineMainContent(0, {0, 0, 320, 300}));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->clipsToBounds());
    std::shared_ptr<UIButtonWithBlock> info;
    std::shared_ptr<KRSponsorView> badge;
    for (const auto& child : page->subviews()) {
        if (!info) info = std::dynamic_pointer_cast<UIButtonWithBlock>(child);
        if (!badge) badge = std::dynamic_pointer_cast<KRSponsorView>(child);
    }
    ASSERT_NE(info, nullptr);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(info->frame(), ui::Rect(4, 25, 34, 34));
    // Placed by the rectangle's height, below the 221-point page.
    EXPECT_EQ(badge->frame(), ui::Rect(4, 300 - 47 - 20, 66, 47));
    EXPECT_EQ(badge->sponsorLabel()->text(), "Sponset av");
    info->buttonPressed();
    // The info button and a tap on the page both pass the entry to onMetadataSelected. The badge
    // passes the sponsor's URL value to onSponsorTapped.
    ASSERT_TRUE(page->onTap);
    page->onTap();
    badge->sponsorTapped();
    EXPECT_EQ(opened, (std::vector<std::string>{"song", "song", "http://127.0.0.1:1/s"}));

    // Without a web address the badge does not react.
    auto plain = std::make_shared<KRSponsorView>();
    // This dictionary has no social media list, so the badge has no address to open.
    plain->initFromDictionary(platform::Dictionary{{"PreText", "x"}});
    EXPECT_FALSE(plain->isUserInteractionEnabled());
    EXPECT_TRUE(plain->gestureRecognizers().empty());
}

TEST_F(TimelineModelTest, ThumbnailShowsTimeTitleAndArtistAndReportsItsIndex) {
    auto playing = item("");
    playing->program = "Morgen";
    playing->playing = true;
    // The tapped thumbnail is at index 1. Its entry has an empty title, a programme name, and
    // playing set without onAir.
    model->configureWithTimelineItems({item("first"), playing});
    long tapped = -1;
    model->onTimelineTapped = [&](long index) { tapped = index; };

    auto container =
        std::dynamic_pointer_cast<KRTimelimeItemContainerView>(model->viewForTimelineThumbContent(1));
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->subviews().size(), 1u);
    auto thumb = std::dynamic_pointer_cast<KRVaraibleTimelineItemView>(container->subviews()[0]);
    ASSERT_NE(thumb, nullptr);
    // The container is the thumbnail width (102) by 120. The thumb inside is scaled to 0.84 until
    // it is highlighted with 1, which gives full size.
    EXPECT_EQ(container->bounds().size, ui::Size(102, 120));
    EXPECT_EQ(thumb->transform(), ui::Transform::scale(0.84, 0.84));
    container->KR_highlightView(1);
    EXPECT_EQ(thumb->transform(), ui::Transform::scale(1, 1));
    EXPECT_EQ(thumb->titleLabel()->text(), "MORGEN") << "an empty title shows the programme";
    EXPECT_EQ(thumb->artistLabel()->text(), "Artist");
    EXPECT_EQ(thumb->timeLabel()->textColor(), UIColorAppColors::colorForTimelineTimeTextOnAir())
        << "playing without being on air still counts";
    // e = (120 - 77) / 2 - 6 = 15.5: the time above, the lines below the picture.
    EXPECT_EQ(thumb->timeLabel()->frame(), ui::Rect(0, 0, 102, 13.5));
    EXPECT_EQ(thumb->titleLabel()->frame().y(), 77 + 15.5 + 2);
    ASSERT_TRUE(thumb->onTap);
    thumb->onTap();
    EXPECT_EQ(tapped, 1);
}

// The label's text on one line in the label's font fits its width.
bool fitsOnOneLine(const ui::Label& label) {
    return label.sizeThatFits({ui::UnboundedWidth, 0}).width <= label.bounds().width() + 0.5;
}

// The same checks run on both screens: the on-air programme's time range fits on one line centred
// over its thumb, and the song's time label spans its whole thumb from x 0.
TEST_F(TimelineModelTest, AnOnAirProgrammesTimeRangeShowsWholeOverANarrowPicture) {
    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        ui::ScopedScreen screen(tablet ? ui::Size(768, 1024) : ui::Size(320, 568));
        auto programme = item("", 640, 640); // a square picture: the narrowest common thumbnail
        programme->program = "Morgen";
        programme->onAir = true;
        programme->time = "02:14 - 03:00";
        auto song = item("song");
        song->time = "02:10";
        // Each round replaces the model's items, so the same model is reused across both screens.
        model->configureWithTimelineItems({song, programme});
        auto wide = std::static_pointer_cast<KRVaraibleTimelineItemView>(
            model->viewForTimelineThumbContent(1)->subviews()[0]);
        auto narrow = std::static_pointer_cast<KRVaraibleTimelineItemView>(
            model->viewForTimelineThumbContent(0)->subviews()[0]);
        EXPECT_TRUE(fitsOnOneLine(*wide->timeLabel())) << wide->timeLabel()->frame().width();
        // Centred over its picture; a time that fits keeps the picture's width.
        EXPECT_DOUBLE_EQ(wide->timeLabel()->frame().midX(), wide->bounds().width() / 2);
        EXPECT_EQ(narrow->timeLabel()->frame(),
                  ui::Rect(0, 0, narrow->bounds().width(), narrow->timeLabel()->frame().height()));
    }
}

TEST_F(TimelineModelTest, EntriesAreOrderedByTheirStartWhateverOrderTheyCameIn) {
    auto at = [](std::string title, std::optional<double> start) {
        auto entry = item(std::move(title));
        if (start) entry->startTime = platform::Moment{*start};
        return entry;
    };
    // Among the six inputs, the null entry is dropped and the two undated entries keep their given
    // order, placed after or before the dated ones.
    const KRTimelineItemList given{at("c", 300), at("none", std::nullopt),  at("a", 100), nullptr,
                                   at("b", 200), at("none 2", std::nullopt)};
    for (const auto& [undated, expected] : {
             std::pair{Undated::Last, std::vector<std::string>{"a", "b", "c", "none", "none 2"}},
             std::pair{Undated::First, std::vector<std::string>{"none", "none 2", "a", "b", "c"}},
         }) {
        KRTimelineItemList items = given;
        sortByStartTime(items, undated);
        std::vector<std::string> titles;
        for (const auto& entry : items)
            titles.push_back(entry->title);
        EXPECT_EQ(titles, expected);
    }
    // The earliest start is taken across both lists, ignoring undated entries. With no dated
    // entry, the answer is empty.
    EXPECT_EQ(earliestStart({at("x", 500)}, {at("y", 50), at("z", std::nullopt)}), platform::Moment{50});
    EXPECT_FALSE(earliestStart({}, {at("z", std::nullopt)}));
}

TEST_F(TimelineModelTest, BothScreensShowNoProgrammeEntryButTheNewestAndAStoredOrderAsItStands) {
    auto entry = [](std::string title, double start, std::string type = "Music") {
        auto e = item(std::move(title));
        e->startTime = platform::Moment{start};
        e->elementType = std::move(type);
        return e;
    };
    auto titles = [](const KRTimelineItemList& items) {
        std::vector<std::string> out;
        for (const auto& e : items)
            out.push_back(e->title);
        return out;
    };
    struct Case {
        KRTimelineItemList items;
        bool storedOrder;
        std::vector<std::string> expected;
        size_t removed;
    };
    // In the first case, "morning" starts at 100 and "noon" at 400, so only "noon", the newest
    // programme, remains. The one removal logs one line. A single programme is kept. A stored
    // order keeps every entry where it stands.
    const std::vector<Case> cases{
        // Out of order, a programme among the songs and the one on air now: only the earlier goes.
        {{entry("song 2", 300), entry("morning", 100, "Program"), entry("song 1", 200),
          entry("noon", 400, "Program")},
         false,
         {"song 1", "song 2", "noon"},
         1},
        {{entry("show", 100, "Program")}, false, {"show"}, 0},
        {{}, false, {}, 0},
        // The virtual podcast channel keeps its order and its programme entries.
        {{entry("b", 2, "Program"), entry("a", 1, "Program"), entry("c", 3)}, true, {"b", "a", "c"}, 0},
    };
    for (const Case& c : cases) {
        platform::LogCapture log;
        KRTimeline timeline;
        timeline.items = c.items;
        // With noSortOrFilter set, arrangeForDisplay neither sorts nor drops programme entries.
        timeline.noSortOrFilter = c.storedOrder;
        EXPECT_EQ(titles(arrangeForDisplay(timeline, Undated::Last)), c.expected);
        // The timeline keeps what it shows, so that the merge of older entries starts from it.
        EXPECT_EQ(titles(timeline.items), c.expected);
        EXPECT_EQ(log.count("Removing timeline program element"), c.removed);
    }
}

} // namespace
