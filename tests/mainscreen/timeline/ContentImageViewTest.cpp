/*
 * Checks how KRContentImageView picks artwork for a timeline item by element type. Most types load
 * the item's full-size URL through UIImageViewCached. Commercial instead uses the
 * commercialImageUrl that the shared KRBackgroundSkinManager holds for the item's channel. Weather
 * and Traffic show a built-in picture named after the type. The tests also cover the play mark on
 * waiting podcasts and the tap handler, all against a 320x240 view.
 */
#include "mainscreen/timeline/KRContentImageView.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/onair/KRElementImage.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "ui/GestureRecognizer.hpp"

#include <gtest/gtest.h>

namespace {

// Loads go to a closed loopback port: these tests look at what the view asks for, not at pictures.
constexpr const char* kCover = "http://127.0.0.1:9/cover.jpg";

class ContentImageViewTest : public ::testing::Test {
protected:
    // The skin manager is shared, so properties set by one test are reset here to keep them from
    // reaching the next test.
    ~ContentImageViewTest() override { KRBackgroundSkinManager::resetSharedManager(); }

    // Each item gets both a cover URL and a cover image name. The default channel 3 matches the
    // channel given commercial properties in EachTypeAsksForItsPicture.
    std::shared_ptr<KRContentImageView> configured(const std::string& type, bool playing = false,
                                                   std::int32_t channelId = 3) {
        KRTimelineItem item;
        item.elementType = type;
        item.playing = playing;
        item.channelId = channelId;
        item.image = std::make_shared<KRElementImage>();
        item.image->fullSizeUrl = kCover;
        item.image->coverImageName = "Weather.jpg";
        auto view = ui::make<KRContentImageView>(ui::Rect(0, 0, 320, 240));
        view->configureWithTimelineItem(item, nullptr);
        return view;
    }

    platform::ScopedManualRunLoop loop;
};

// Commercial is registered for channel 3 only. Weather and Traffic expect an empty pending URL
// because they load nothing. Every type fills the whole frame with aspect fit and clipping, and
// cropRect's height stays at or below zero.
TEST_F(ContentImageViewTest, EachTypeAsksForItsPicture) {
    KRBackgroundSkinManager::sharedManager().setProperties(
        {{"commercialImageUrl", "http://127.0.0.1:9/ad.jpg"}}, 3);
    const struct {
        const char* type;
        std::string pending;
    } cases[] = {{"Music", kCover},
                 {"News", kCover},
                 {"Editorial", kCover},
                 {"Program", kCover},
                 {"Sport", kCover},
                 {"Podcast", kCover},
                 {"Commercial", "http://127.0.0.1:9/ad.jpg"},
                 {"Weather", ""},
                 {"Traffic", ""}};
    for (const auto& c : cases) {
        auto view = configured(c.type);
        ASSERT_TRUE(view->imageView()) << c.type;
        EXPECT_EQ(UIImageViewCached::pendingUrl(*view->imageView()), c.pending) << c.type;
        EXPECT_EQ(view->imageView()->frame(), ui::Rect(0, 0, 320, 240));
        EXPECT_EQ(view->imageView()->contentMode(), ui::ContentMode::AspectFit);
        EXPECT_TRUE(view->imageView()->clipsToBounds());
        EXPECT_LE(view->cropRect().height(), 0) << "the whole view is the artwork";
    }
}

// The built-in picture is the image immediately, with no run-loop turn or load needed.
TEST_F(ContentImageViewTest, WeatherShowsItsBuiltInPictureAtOnce) {
    auto view = configured("Weather");
    ASSERT_TRUE(view->placeholder());
    EXPECT_EQ(view->placeholder()->name(), "Weather.jpg");
    EXPECT_EQ(view->imageView()->image(), view->placeholder());
}

// coverImageName is left empty here, yet the placeholder name still comes from the type: "Traffic"
// gives "Traffic.jpg".
TEST_F(ContentImageViewTest, WeatherAndTrafficWithPicturesOfTheirOwnStillShowTheirBuiltInPicture) {
    for (const std::string type : {"Weather", "Traffic"}) {
        KRTimelineItem item;
        item.elementType = type;
        item.image = std::make_shared<KRElementImage>(); // chosen from the element's own pictures: no cover
        item.image->fullSizeUrl = kCover;
        auto view = ui::make<KRContentImageView>(ui::Rect(0, 0, 320, 240));
        view->configureWithTimelineItem(item, nullptr);
        ASSERT_TRUE(view->placeholder()) << type;
        EXPECT_EQ(view->placeholder()->name(), type + ".jpg");
        EXPECT_EQ(view->imageView()->image(), view->placeholder());
    }
}

// Channel 77 has no commercialImageUrl, so no load is queued and the image stays empty.
TEST_F(ContentImageViewTest, CommercialWithoutItsChannelsPictureStaysEmpty) {
    auto view = configured("Commercial", false, 77);
    EXPECT_EQ(UIImageViewCached::pendingUrl(*view->imageView()), "");
    EXPECT_FALSE(view->imageView()->image());
}

// The mark sits at the view's centre (320/2, 240/2 = 160, 120) at 0.75 alpha. A playing podcast
// and a music item get none.
TEST_F(ContentImageViewTest, OnlyAnEpisodeNotPlayingGetsThePlayMark) {
    auto waiting = configured("Podcast", false);
    ASSERT_TRUE(waiting->playOverlay());
    EXPECT_EQ(waiting->playOverlay()->image()->name(), "bigPlay");
    EXPECT_EQ(waiting->playOverlay()->center(), (ui::Point{160, 120}));
    EXPECT_DOUBLE_EQ(waiting->playOverlay()->alpha(), 0.75);
    EXPECT_FALSE(configured("Podcast", true)->playOverlay());
    EXPECT_FALSE(configured("Music")->playOverlay());
}

// Drives a recogniser to a state the way a touch sequence would end.
class StateRecognizer : public ui::TapGestureRecognizer {
public:
    // Calls setState directly, so a test can reach a recogniser state without feeding touches.
    void force(ui::GestureState state) { setState(state); }
};

// tapped acts only on an Ended recogniser. The first call, still Possible, does nothing. Each of
// the two Ended calls logs "Metadata tapped", but only the one after onTap is set runs it, giving
// 1 tap and 2 log lines.
TEST_F(ContentImageViewTest, AnEndedTapRunsTheBlockOnce) {
    platform::LogCapture log;
    auto view = configured("Music");
    int taps = 0;
    StateRecognizer recognizer;
    view->tapped(recognizer); // still possible: nothing
    recognizer.force(ui::GestureState::Ended);
    view->tapped(recognizer); // without a block: only the log line
    view->onTap = [&] { ++taps; };
    view->tapped(recognizer);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(log.count("Metadata tapped"), 2u);
}

} // namespace
