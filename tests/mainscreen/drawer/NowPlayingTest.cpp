/*
 * Tests the now-playing view and the bottom metadata bar. It covers which text they show and in
 * which case, where their lines sit for each screen size, and what the bar publishes to the lock
 * screen through KRNowPlayingManager. It also covers how podcast mode holds back live updates and
 * how the play/pause button follows the radio manager. The fixture gives channel 5 a red title
 * colour, and info() builds programme info on that channel so the colour applies. Each test ends
 * with the shared managers reset, so no state carries over.
 */
#include "../../playback/radio/FakeStreamPlayer.hpp"
#include "mainscreen/drawer/KRNowPlayingView.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/NowPlayingCenter.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/onair/KRProgramInfo.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>

namespace {

// All programme info is on channel 5, the channel the fixture colours, so colour checks can expect
// red.
KRProgramInfo info(std::string artist, std::string title, std::string program) {
    KRProgramInfo i;
    i.channelId = 5;
    i.artist = std::move(artist);
    i.title = std::move(title);
    i.programName = std::move(program);
    return i;
}

class NowPlayingTest : public ::testing::Test {
protected:
    // "#FF0000" on channel 5 is what the tests compare against ui::Color(1, 0, 0, 1).
    NowPlayingTest() { KRBackgroundSkinManager::sharedManager().setTitleColor("#FF0000", 5); }
    // Resets the skin, now-playing and radio managers, so the next test builds them anew.
    ~NowPlayingTest() override {
        KRBackgroundSkinManager::resetSharedManager();
        KRNowPlayingManager::resetSharedManager();
        QDRadioManager::resetSharedManager();
    }
    std::string lockScreen(const char* key) {
        const auto& values = KRNowPlayingManager::sharedManager().values();
        if (!values) return "<none>";
        auto it = values->find(key);
        return it == values->end() ? "<none>" : it->second.asString().value_or("");
    }

    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone{{320, 568}};
};

// Programme info keeps its case, but timeline items are upper-cased, letters outside ASCII
// included (å to Å, ø to Ø).
TEST_F(NowPlayingTest, TheViewKeepsTheProgrammesCaseAndUpperCasesTimelineTitles) {
    auto view = ui::make<KRNowPlayingView>(ui::Rect(0, 0, 320, 77));
    view->updateWithProgramInfo(info("Aha", "Take on me", ""), false);
    EXPECT_EQ(view->trackTitle()->text(), "Take on me");
    EXPECT_EQ(view->trackArtist()->text(), "Aha");
    EXPECT_EQ(view->programTitle()->text(), "");
    EXPECT_EQ(view->trackTitle()->textColor(), ui::Color(1, 0, 0, 1));

    KRTimelineItem item;
    item.channelId = 5;
    item.artist = "Aha";
    item.title = "Blåne øyne";
    view->updateWithTimelineItem(item);
    EXPECT_EQ(view->trackTitle()->text(), "BLÅNE ØYNE");
    // With no artist and a programme name, the title line is emptied and the programme line shows
    // the name upper-cased.
    item.artist.clear();
    item.program = "Morgenshow";
    view->updateWithTimelineItem(item);
    EXPECT_EQ(view->trackTitle()->text(), "");
    EXPECT_EQ(view->programTitle()->text(), "MORGENSHOW");
    EXPECT_EQ(view->programTitle()->textColor(), ui::Color(1, 0, 0, 1));
}

// The 768-wide case doubles every y and height of the 320-wide case (3 to 6, 38 to 76, 44 to 88),
// while the width always follows the view's own width.
TEST_F(NowPlayingTest, TheViewsLinesFollowTheMetrics) {
    const struct {
        ui::Size screen;
        double titleY, artistY, programY, titleH, artistH, width;
    } cases[] = {{{320, 568}, 3, 38, 21, 44, 30, 320}, {{768, 1024}, 6, 76, 42, 88, 60, 768}};
    for (const auto& c : cases) {
        ui::ScopedScreen screen(c.screen);
        auto view = ui::make<KRNowPlayingView>(ui::Rect(0, 0, c.width, 77));
        EXPECT_EQ(view->trackTitle()->frame(), ui::Rect(0, c.titleY, c.width, c.titleH));
        EXPECT_EQ(view->trackArtist()->frame(), ui::Rect(0, c.artistY, c.width, c.artistH));
        EXPECT_EQ(view->programTitle()->frame(), ui::Rect(0, c.programY, c.width, c.titleH));
    }
}

// The bar upper-cases the title; info holding only a programme empties both track lines, publishes
// the programme as the lock-screen title and removes the artist key.
TEST_F(NowPlayingTest, TheBottomBarShowsTheProgrammeAloneAndClearsTheLockScreenArtist) {
    auto bar = KRMetadataBottomView::fromLayout({0, 0, 320, 60});
    bar->updateWithProgramInfo(info("Aha", "Take on me", "Morgen"), false);
    EXPECT_EQ(bar->trackTitle()->text(), "TAKE ON ME");
    EXPECT_EQ(lockScreen(media::nowplaying::Artist), "Aha");
    bar->updateWithProgramInfo(info("", "", "Nyheter"), false);
    EXPECT_EQ(bar->trackTitle()->text(), "");
    EXPECT_EQ(bar->trackArtist()->text(), "");
    EXPECT_EQ(bar->programTitle()->text(), "NYHETER");
    EXPECT_EQ(lockScreen(media::nowplaying::Title), "NYHETER");
    EXPECT_EQ(lockScreen(media::nowplaying::Artist), "<none>");

    bar->layoutIfNeeded();
    // The close button's width is read after layout, because the text lines start 8 points to its
    // right; with a 40-point button the title gets x 48 and width 320 - 52 - 48 = 220.
    const double cw = bar->closeButton()->frame().width();
    // The play button sits flush right: 320 - 44 = 276.
    EXPECT_EQ(bar->playPauseButton()->frame(), ui::Rect(276, 8, 44, 44));
    EXPECT_EQ(bar->trackTitle()->frame(), ui::Rect(cw + 8, 9, 320 - 52 - (cw + 8), 21));
    EXPECT_EQ(bar->programTitle()->frame(), ui::Rect(cw + 8, 19.5, 320 - 52 - (cw + 8), 21));
}

// While in podcast mode, live programme updates are held back and only the newest is shown on exit
// (Eple, not Take on me); the time line joins its two strings as they are.
TEST_F(NowPlayingTest, InPodcastModeLiveUpdatesWaitUntilItEnds) {
    auto bar = KRMetadataBottomView::fromLayout({0, 0, 320, 60});
    bar->updateWithPodcastTitle("Episode 12");
    bar->updateWithProgramInfo(info("Aha", "Take on me", ""), false);
    bar->updateWithProgramInfo(info("Röyksopp", "Eple", ""), false);
    EXPECT_EQ(bar->trackTitle()->text(), "Episode 12");
    bar->updatePodcastTime("1:23", "/ 10:00");
    EXPECT_EQ(bar->trackArtist()->text(), "1:23/ 10:00");
    bar->exitPodcastMode();
    EXPECT_FALSE(bar->podcastMode());
    EXPECT_EQ(bar->trackTitle()->text(), "EPLE");
    EXPECT_EQ(bar->trackArtist()->text(), "Röyksopp");
}

// Paused and "not paused but no stream" both show the play image; only a playing stream shows
// pause.
TEST_F(NowPlayingTest, TheLiveButtonFollowsThePausedFlag) {
    platform::LogCapture log;
    auto bar = KRMetadataBottomView::fromLayout({0, 0, 320, 60});
    QDRadioManager::sharedManager().setPaused(true);
    bar->updatePlayPauseButton();
    EXPECT_EQ(bar->playPauseImageName(), "play_btn_n");
    // Not paused, but no stream: nothing is heard, so the button offers play.
    QDRadioManager::sharedManager().setPaused(false);
    bar->updatePlayPauseButton();
    EXPECT_EQ(bar->playPauseImageName(), "play_btn_n");
    // A fake player stands in for the stream, and the factory is removed again right after the
    // start so later code gets none.
    QDRadioManager::setStreamerFactory([](const std::string& address) -> std::shared_ptr<LiveStreamPlayer> {
        return std::make_shared<FakeStreamPlayer>(address);
    });
    QDRadioManager::sharedManager().setStationUrl("http://127.0.0.1:9/p1.aac", "P1");
    QDRadioManager::sharedManager().playRadioStreamWithAlarmFallback(nullptr, 1);
    bar->updatePlayPauseButton();
    QDRadioManager::setStreamerFactory(nullptr);
    EXPECT_EQ(bar->playPauseImageName(), "pause_btn_n");
    EXPECT_TRUE(log.contains("Updating miniplayer state: Podcast = 0  Paused = 0"));

    // A tap stops web audio before the toggle callback runs, and the recorded order pins that.
    std::vector<std::string> calls;
    bar->shouldStopWebAudio = [&] { calls.push_back("stop web audio"); };
    bar->onPauseButtonToggle = [&] { calls.push_back("toggled"); };
    bar->playPauseButton()->sendTap();
    EXPECT_EQ(calls, (std::vector<std::string>{"stop web audio", "toggled"}));
}

} // namespace
