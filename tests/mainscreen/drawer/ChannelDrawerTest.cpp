// The channel drawer: its rows, what a pick tells the screen and the live player, and how on-air
// updates reach the rows, the now-playing bar and the screen.

#include "../../playback/radio/FakeStreamPlayer.hpp"
#include "mainscreen/drawer/KRPopoutChannelPicker.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/images/KRImageCache.hpp"
#include "radio/onair/KRProgramElement.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>

namespace {

// Records every delegate call the tests check as a string, in arrival order, so a test can compare
// the exact sequence. Channel and track changes carry the channel's name. The overrides that
// record nothing are calls these tests do not look at.
struct Screen : KRMainControllerDelegate {
    void contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> c) override {
        calls.push_back("change " + c->channelName);
    }
    void contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> c) override {
        calls.push_back("track " + c->channelName);
    }
    void showPodcastPlayerWithSameChannel(bool) override {}
    void closePodcastPlayer() override { calls.push_back("close podcast"); }
    void applyBackgroundSkin() override { calls.push_back("skin"); }
    void showAdView(ui::ViewPtr, ui::Size) override {}
    void hideAdView() override {}
    std::optional<std::string> currentStationName() override { return std::nullopt; }
    void closeChannelPicker() override { calls.push_back("close drawer"); }
    std::vector<std::string> calls;
};

// Keeps only the programme name of each now-playing update and ignores the flag, so an empty list
// means the bar was never told.
struct Bar : KRNowPlayingDelegate {
    void updateWithProgramInfo(const KRProgramInfo& info, bool) override {
        programs.push_back(info.programName);
    }
    std::vector<std::string> programs;
};

// Builds a channel whose stream address and programme name both come from the id. For example, id
// 12 gives the address ending "/live/12.aac" and the programme "Programme 12". Each channel gets a
// current programme so its row has something to show.
std::shared_ptr<KRChannelInfo> channel(std::string name, std::int32_t id) {
    auto info = std::make_shared<KRChannelInfo>();
    info->channelName = std::move(name);
    info->channelId = id;
    info->streamUrl = "http://127.0.0.1:1/live/" + std::to_string(id) + ".aac";
    info->currentProgram = std::make_shared<KRProgramInfo>();
    info->currentProgram->programName = "Programme " + std::to_string(id);
    info->currentProgram->channelId = id;
    return info;
}

class ChannelDrawerTest : public ::testing::Test {
protected:
    // Resets the shared managers before building anything, so no player, analytics or cache state
    // carries over from another test.
    void SetUp() override {
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        QDRadioManager::resetSharedManager();
        // Every live player the radio manager asks for is kept in `players`. This lets a test
        // count how many streams a pick started and read the address each one was given.
        QDRadioManager::setStreamerFactory(
            [this](const std::string& address) -> std::shared_ptr<LiveStreamPlayer> {
                players.push_back(std::make_shared<FakeStreamPlayer>(address));
                return players.back();
            });
        KRImageCache::resetSharedCache();
        // Five channels with ids 10 to 14, named "Skora 0" to "Skora 4".
        for (int i = 0; i < 5; ++i)
            channels.push_back(channel("Skora " + std::to_string(i), 10 + i));
        // A frame 184 wide at x = -184 places the drawer just off the left edge of the 320-wide
        // screen.
        drawer = ui::make<KRPopoutChannelPicker>(ui::Rect(-184, 0, 184, 568));
        drawer->setDelegate(screen);
        drawer->setNowPlayingDelegate(bar);
        drawer->configureWithChannels(channels);
    }
    // Drains the run loop first so queued work runs while the shared managers still exist. The
    // streamer factory is cleared because its lambda captures this fixture, which is about to be
    // destroyed.
    void TearDown() override {
        loop->runUntilIdle();
        QDRadioManager::resetSharedManager();
        QDRadioManager::setStreamerFactory(nullptr);
        KRImageCache::resetSharedCache();
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        KRBackgroundSkinManager::resetSharedManager();
    }

    // The virtual clock: nothing queued runs until the test drains or advances it through
    // `loop->`.
    platform::ScopedManualRunLoop loop;
    // A phone-sized screen of 320 by 568 points at scale 2 for the duration of each test.
    ui::ScopedScreen phone{ui::Size{320, 568}, 2};
    std::vector<std::shared_ptr<FakeStreamPlayer>> players;
    KRChannelList channels;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<Bar> bar = std::make_shared<Bar>();
    std::shared_ptr<KRPopoutChannelPicker> drawer;
};

// Rows start under a 20-point band and repeat every 87.5 points: 20, 107.5, 195, 282.5, 370. The
// content height is the last row's y plus one more step: 370 + 87.5 = 457.5, at the drawer's width
// of 184.
TEST_F(ChannelDrawerTest, RowsStackUnderTheTopBandWithHairlineSeparators) {
    ASSERT_EQ(drawer->channelItems().size(), 5u);
    std::vector<double> ys;
    for (const auto& row : drawer->channelItems())
        ys.push_back(row->frame().y());
    EXPECT_EQ(ys, (std::vector<double>{20, 107.5, 195, 282.5, 370}));
    EXPECT_EQ(drawer->channelList()->contentSize(), ui::Size(184, 457.5));
    // The row lookup compares channel objects. A freshly built channel with the same name and id
    // as row 3 finds no row.
    EXPECT_EQ(drawer->channelPickerItemForChannel(channels[3].get()), drawer->channelItems()[3]);
    EXPECT_EQ(drawer->channelPickerItemForChannel(channel("Skora 3", 13).get()), nullptr)
        << "by object, not name";
}

// The first pick tells the screen only to close the podcast and apply the skin. There is no
// channel change and no drawer close, and the bar is not updated. Exactly one stream is started,
// and its address begins with the channel's (rfind at position 0 is a prefix test).
TEST_F(ChannelDrawerTest, FirstPickStartsTheStreamQuietlyAndLaterPicksTellTheScreen) {
    drawer->channelSelected(channels[0]);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"close podcast", "skin"}));
    EXPECT_TRUE(bar->programs.empty());
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->address.rfind(channels[0]->streamUrl, 0), 0u);

    // A later pick through the row's own callback runs the full sequence in this order. The bar
    // gets the new programme, the radio manager takes the new address, and a second player is
    // made.
    screen->calls.clear();
    drawer->channelItems()[2]->onChannelSelected();
    EXPECT_EQ(screen->calls,
              (std::vector<std::string>{"close podcast", "change Skora 2", "skin", "close drawer"}));
    EXPECT_EQ(bar->programs, (std::vector<std::string>{"Programme 12"}));
    EXPECT_EQ(drawer->selectedChannel(), channels[2]);
    EXPECT_EQ(QDRadioManager::sharedManager().streamUrl(), channels[2]->streamUrl);
    ASSERT_EQ(players.size(), 2u);

    // The same name again: only the ad action and the podcast close (and the drawer closing).
    screen->calls.clear();
    // A different channel object that shares the selected one's name is treated as the same pick.
    // The selection stays on the original object, and no change or skin call follows.
    auto twin = channel("Skora 2", 99);
    drawer->channelSelected(twin);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"close podcast"}));
    EXPECT_EQ(drawer->selectedChannel(), channels[2]);
}

// While the listener has paused, a pick only moves the radio manager to the new address. No player
// is created and there is no stream until play is pressed.
TEST_F(ChannelDrawerTest, APickWhileTheListenerPausedChangesTheStationWithoutPlaying) {
    drawer->channelSelected(channels[0]);
    QDRadioManager::sharedManager().pauseRadioStream();
    ASSERT_TRUE(QDRadioManager::sharedManager().paused());
    size_t made = players.size();
    drawer->channelSelected(channels[1]);
    EXPECT_EQ(QDRadioManager::sharedManager().streamUrl(), channels[1]->streamUrl);
    EXPECT_EQ(players.size(), made);
    EXPECT_FALSE(QDRadioManager::sharedManager().hasStream());
}

TEST_F(ChannelDrawerTest, MetadataUpdatesRefreshRowsAndReportTheSelectedChannel) {
    // Captures log lines so the test can check the error written when nothing is selected yet.
    platform::LogCapture log;
    drawer->updateChannelMetadata({channels[1]});
    EXPECT_TRUE(log.contains("Error. no channel selected"));
    EXPECT_TRUE(screen->calls.empty());

    drawer->channelSelected(channels[0]);
    screen->calls.clear();
    // Music: title and artist; a programme with hosts: programme and hosts; else the programme alone.
    channels[1]->currentProgram->artist = "Aurora";
    channels[1]->currentProgram->title = "Runaway";
    auto element = std::make_shared<KRProgramElement>();
    element->elementType = "Program";
    element->programName = "Morgenshow";
    channels[2]->currentProgram->element = element;
    channels[3]->currentProgram = nullptr;
    // The title colour is registered for channel 1's id. The test reads it back through the skin
    // manager instead of comparing against the string.
    KRBackgroundSkinManager::sharedManager().setTitleColor("#FFE14D", channels[1]->channelId);
    // The selected channel is left out of the update list but gets a 10 by 10 logo, so the update
    // can use it as artwork.
    channels[0]->cachedImage = std::make_shared<QDCachedImage>();
    channels[0]->cachedImage->image = ui::Image::create(ui::Size{10, 10}, 1);
    // Titles and programme names come out upper-cased ("RUNAWAY", "MORGENSHOW"), while the artist
    // keeps its case. The line that has no content for a row is emptied.
    drawer->updateChannelMetadata({channels[1], channels[2], channels[3]});
    const auto& rows = drawer->channelItems();
    EXPECT_EQ(rows[1]->trackTitle()->text(), "RUNAWAY");
    EXPECT_EQ(rows[1]->trackArtist()->text(), "Aurora");
    EXPECT_EQ(rows[1]->programTitle()->text(), "");
    // The title lines take the channel's title colour; the artist line keeps its style's.
    const ui::Color yellow = KRBackgroundSkinManager::titleColorForChannelId(channels[1]->channelId);
    EXPECT_EQ(rows[1]->trackTitle()->textColor(), yellow);
    EXPECT_NE(rows[1]->trackArtist()->textColor(), yellow);
    EXPECT_EQ(rows[2]->programTitle()->text(), "MORGENSHOW");
    EXPECT_EQ(rows[2]->trackTitle()->text(), "");
    EXPECT_EQ(rows[3]->programTitle()->text(), "") << "a channel without a programme";
    // Only other channels changed: the selected one is still reported once, with its logo as artwork.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"track Skora 0"}));
    // The selected channel's programme takes the logo as its artist image, which is why it is
    // reported as a track change.
    EXPECT_EQ(channels[0]->currentProgram->artistImage, channels[0]->cachedImage->image);
    // A second update of another channel adds no call for the selected one, since it already has
    // artwork.
    drawer->updateChannelMetadata({channels[1]});
    EXPECT_EQ(screen->calls.size(), 1u) << "it has artwork now";
}

} // namespace
