// The drawer main screen against the demo broadcaster in-process, on the virtual clock: start-up,
// picks in the drawer, track changes, older entries and the lock-screen artwork.

#include "../../playback/radio/FakeStreamPlayer.hpp"
#include "../../radio/store/TempAppRoot.hpp"
#include "demo/DemoServer.hpp"
#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "mainscreen/timeline/KRNowPlayingArtwork.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/NowPlayingCenter.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/images/KRImageCache.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/onair/QDMetadataManager.hpp"
#include "radio/store/RNPersistentDataCache.hpp"
#include "render/Renderer.hpp"
#include "ui/Screen.hpp"
#include "ui/TouchDriver.hpp"
#include "ui/Window.hpp"

#include <atomic>
#include <cairo.h>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace std::chrono_literals;

// Runs the screen in-process against the demo server on a manual run loop. The fixture's own clock
// `now` is the server's clock, and advance() moves it together with the loop, so server time and
// screen timers stay in step.
class DrawerScreenTest : public ::testing::Test {
protected:
    static constexpr double Start = 1797235200; // 2026-12-14 08:00:00 GMT

    // Each test starts from a fresh demo server, freshly reset shared managers, a fake stream
    // factory and a newly opened persistent cache, and only then gets the screen into the window.
    void SetUp() override {
        // The loop's clock is set before the server starts, so both begin at Start.
        loop->setNow(Start);
        demo::DemoConfig config;
        // The server asks this lambda for the time, so only advance() moves it and demo elements
        // change only when a test lets time pass.
        config.clock = [this] { return now.load(); };
        server = std::make_unique<demo::DemoServer>(config);
        ASSERT_TRUE(server->start(0));
        auto& settings = platform::Settings::shared();
        // Every host setting points at the demo server, so each request the screen makes lands
        // there and can be counted through server->requests().
        for (auto key : {platform::setting::WebHost, platform::setting::ArtistHost, platform::setting::AdHost,
                         platform::setting::AnalyticsHost, platform::setting::AttributionHost})
            settings.set(key, server->baseUrl());
        resetShared();
        // Each stream start is recorded and gets a fake player, so tests count starts through
        // `streams` and no audio plays.
        QDRadioManager::setStreamerFactory(
            [this](const std::string& address) -> std::shared_ptr<LiveStreamPlayer> {
                streams.push_back(address);
                auto player = std::make_shared<FakeStreamPlayer>(address);
                return player;
            });
        // The cache is installed as the shared one before the screen is attached, so what the
        // screen stores goes into it.
        cache = std::make_shared<RNPersistentDataCache>();
        cache->openWithFileName(RNPersistentDataCache::FileName);
        RNPersistentDataCache::setSharedCache(cache);
        window = ui::make<ui::Window>(ui::Rect(0, 0, 320, 568));
        // Attaching the root view controller is what starts the screen, so it comes last, after
        // everything the screen reads is in place.
        window->setRootViewController(screen);
    }
    // The screen leaves the window and is dropped first. The loop then runs until idle so queued
    // callbacks finish before the singletons they use are reset. Finally the hosts changed in
    // SetUp are undone by reloading the settings.
    void TearDown() override {
        window->setRootViewController(nullptr);
        screen.reset();
        QDMetadataManager::sharedManager()->clearMetadata();
        loop->runUntilIdle();
        resetShared();
        QDRadioManager::setStreamerFactory(nullptr);
        RNPersistentDataCache::setSharedCache(nullptr);
        server->stop();
        platform::Settings::shared().reload();
    }

    // Called at both ends of a test, so neither an earlier test nor this one leaves a shared
    // manager, provider, cache or now-playing centre behind.
    static void resetShared() {
        KRChannelProvider::setSharedProvider(nullptr);
        QDMetadataManager::setSharedManager(nullptr);
        QDRadioManager::resetSharedManager();
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        KRImageCache::resetSharedCache();
        KRNowPlayingManager::resetSharedManager();
        KRAdManager::resetSharedManager();
        KRBackgroundSkinManager::resetSharedManager();
        media::NowPlayingCenter::setDefaultCenter(nullptr);
    }

    // Moves the server's clock and the run loop's by the same amount; advance(30) from Start gives
    // Start + 30 on both.
    void advance(double seconds) {
        now = now.load() + seconds;
        loop->advance(seconds);
    }
    // Returns false when the limit passes without the condition, which the callers' ASSERT_TRUE
    // turns into a failure.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
        return loop->runUntil(condition, limit);
    }
    // Lets answers already on their way arrive.
    void settle() {
        // The condition is never true, so this always runs the loop for the whole 300 ms.
        loop->runUntil([] { return false; }, 300ms);
    }
    long shown() const { return screen->stage().timelineModel()->numberOfTimelineElements(); }
    const KRTimelineItemList& shownItems() const { return *screen->stage().timelineModel()->timelineItems(); }
    // Counts only server requests whose "method" parameter is "PastElements"; requests without a
    // method are skipped.
    size_t pastRequests() const {
        size_t count = 0;
        for (const auto& request : server->requests()) {
            auto method = request.params.find("method");
            if (method != request.params.end() && method->second == "PastElements") ++count;
        }
        return count;
    }
    // The second wait starts only after a channel is selected; if that first wait times out, &&
    // skips the second.
    bool started() {
        return waitFor([&] {
                   return screen->stage().channelPicker() &&
                          screen->stage().channelPicker()->selectedChannel();
               }) &&
               waitFor([&] { return shown() > 0; });
    }
    // As a drag of the thumbnail strip past its first element does.
    void pull() {
        // The strip is held weakly, so a pull does nothing once it is gone.
        if (auto strip = screen->timelineContainer.lock()) strip->requestNewContent();
    }
    // A null view is ignored; otherwise the view's centre is converted to window coordinates and
    // tapped through the touch driver on the fixture's loop.
    void tap(const std::shared_ptr<ui::View>& view) {
        if (!view) return;
        ui::TouchDriver touch(window, &*loop);
        touch.tap(view->convertPointTo(view->bounds().center(), nullptr));
    }

    // Declared first, so it is destroyed last, after the screen, window and server that post work
    // to it.
    platform::ScopedManualRunLoop loop;
    TempAppRoot root;
    ui::ScopedScreen phone{ui::Size{320, 568}, 2};
    std::atomic<double> now{Start};
    std::unique_ptr<demo::DemoServer> server;
    std::shared_ptr<RNPersistentDataCache> cache;
    std::vector<std::string> streams;
    std::shared_ptr<ui::Window> window;
    // Created with the fixture, before SetUp, and attached to the window at the end of SetUp.
    std::shared_ptr<KRUI3ViewController> screen = std::make_shared<KRUI3ViewController>();
};

TEST_F(DrawerScreenTest, StartUpPlaysTheFirstChannelAndShowsItsTimelineAtItsFirstOnAirUpdate) {
    // Before the loop first runs, the loading indicator is up and the pause button is fully
    // transparent.
    ASSERT_NE(screen->stage().loadingIndicator(), nullptr);
    auto button = screen->pauseButton.lock();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->alpha(), 0);
    ASSERT_TRUE(waitFor([&] {
        return screen->stage().channelPicker() && screen->stage().channelPicker()->selectedChannel();
    }));
    auto first = screen->stage().channelPicker()->selectedChannel();
    EXPECT_EQ(first, screen->stage().channelPicker()->channelItems().front()->channelInfo());
    ASSERT_EQ(streams.size(), 1u);
    // rfind with position 0 is a prefix test, so the stream address must begin with the channel's
    // stream URL and may carry more after it.
    EXPECT_EQ(streams[0].rfind(first->streamUrl, 0), 0u);
    EXPECT_EQ(screen->currentStationName(), first->channelName);

    ASSERT_TRUE(waitFor([&] { return shown() > 0; }));
    // Once the timeline shows entries, the indicator is gone and the pause button is fully opaque.
    EXPECT_EQ(screen->stage().loadingIndicator(), nullptr);
    EXPECT_EQ(button->alpha(), 1);
    EXPECT_TRUE(screen->stage().ads());
    for (const auto& item : shownItems())
        EXPECT_EQ(item->channelId, first->channelId);
    // The channel keeps what was fetched, so the list survives a later merge.
    ASSERT_NE(first->timeLine, nullptr);
    // The channel holds the list that was fetched, with as many entries as the screen shows.
    EXPECT_EQ(first->timeLine->items.size(), size_t(shown()));
    auto content = screen->contentContainer.lock();
    ASSERT_NE(content, nullptr);
    // Section 0 of the content collection has one cell per shown element.
    EXPECT_EQ(content->collectionView()->numberOfItems(0), shown());
}

// Tapping the channel picture opens the drawer and tapping a row closes it at once. The pick
// switches the stream, but the new channel's timeline arrives only later through the loop.
TEST_F(DrawerScreenTest, APickInTheDrawerChangesStreamLogoWallpaperAndTimeline) {
    ASSERT_TRUE(started());
    auto picker = screen->stage().channelPicker();
    ASSERT_GE(picker->channelItems().size(), 2u);
    tap(screen->channelImageView.lock());
    ASSERT_TRUE(screen->stage().isChannelPickerOpen());
    auto second = picker->channelItems()[1];
    tap(second);
    EXPECT_FALSE(screen->stage().isChannelPickerOpen());
    auto channel = second->channelInfo();
    EXPECT_EQ(picker->selectedChannel(), channel);
    EXPECT_EQ(QDRadioManager::sharedManager().streamUrl(), channel->streamUrl);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].rfind(channel->streamUrl, 0), 0u);
    // Right after the pick no timeline update has been counted yet.
    EXPECT_EQ(screen->timelineUpdateCount(), 0);
    ASSERT_TRUE(
        waitFor([&] { return shown() > 0 && shownItems().front()->channelId == channel->channelId; }));
    EXPECT_EQ(screen->stage().loadingIndicator(), nullptr);
    for (const auto& item : shownItems())
        EXPECT_EQ(item->channelId, channel->channelId);
}

TEST_F(DrawerScreenTest, EveryDrawerRowShowsItsChannelsOwnPictureFittingTheRow) {
    ASSERT_TRUE(started());
    const auto& rows = screen->stage().channelPicker()->channelItems();
    ASSERT_GE(rows.size(), 2u);
    // Waits until every row's icon has an image, since icons load over the network.
    auto loaded = [&] {
        for (const auto& row : rows)
            if (!row->channelIcon() || !row->channelIcon()->image()) return false;
        return true;
    };
    ASSERT_TRUE(waitFor(loaded));
    std::set<std::string> addresses;
    for (const auto& row : rows) {
        EXPECT_EQ(row->channelIcon()->frame(), row->bounds()) << row->channelInfo()->channelName;
        const auto image = row->channelIcon()->image();
        // The phone screen has scale 2, so a row 100 by 50 points needs a 200 by 100 pixel
        // picture.
        EXPECT_EQ(image->pixelWidth(), int(row->bounds().width() * 2));
        EXPECT_EQ(image->pixelHeight(), int(row->bounds().height() * 2));
        addresses.insert(row->channelInfo()->appDrawerUrl);
    }
    // Distinct drawer addresses, one per row, show that no two rows share a picture.
    EXPECT_EQ(addresses.size(), rows.size()) << "each channel has a picture of its own";
}

TEST_F(DrawerScreenTest, ATrackChangeUpdatesTheTimelineAndTheNowPlayingBar) {
    ASSERT_TRUE(started());
    auto channel = screen->stage().channelPicker()->selectedChannel();
    ASSERT_NE(channel, nullptr);
    auto before = channel->currentProgram;
    std::string newestBefore = shownItems().back()->key();
    // The demo's elements last 3.5 minutes; the poller asks again within 180 s.
    for (int i = 0; i < 12 && channel->currentProgram == before; ++i) {
        advance(30);
        settle();
    }
    ASSERT_NE(channel->currentProgram, before);
    ASSERT_TRUE(waitFor([&] { return shownItems().back()->key() != newestBefore; }));
    auto bar = screen->bottomBar();
    ASSERT_NE(bar, nullptr);
    const auto& program = *channel->currentProgram;
    // An empty artist gives no expectation, so the bar's artist text is checked only when the
    // programme has one.
    std::string expected = program.artist.empty() ? "" : program.artist;
    if (!expected.empty()) {
        EXPECT_EQ(bar->trackArtist()->text(), expected);
    }
}

// The screen lays itself out again with the entries it shows as a popup closes: its pages keep the
// cells they have, and a list that differs builds them anew.
TEST_F(DrawerScreenTest, TheEntriesItShowsAlreadyKeepTheirCellsAndOthersBuildThemAnew) {
    ASSERT_TRUE(started());
    window->layoutIfNeeded();
    // Held, so that a part built anew cannot take the place of one that went.
    auto cellParts = [&] {
        std::vector<ui::ViewPtr> parts;
        for (std::shared_ptr<KRTimelineScroller> scroller :
             {std::shared_ptr<KRTimelineScroller>(screen->timelineContainer.lock()),
              std::shared_ptr<KRTimelineScroller>(screen->contentContainer.lock())})
            if (scroller && scroller->collectionView())
                for (const auto& cell : scroller->collectionView()->visibleCells())
                    for (const auto& part : cell->subviews())
                        parts.push_back(part);
        return parts;
    };
    const auto before = cellParts();
    ASSERT_FALSE(before.empty());
    // A copy of the list still holds the same item pointers, so the screen sees the same entries.
    const KRTimelineItemList same = shownItems();
    screen->updateTimelineModel(same);
    window->layoutIfNeeded();
    EXPECT_EQ(cellParts(), before);

    KRTimelineItemList copies;
    // Each item is copied into a new object: equal content but a different identity, so the screen
    // must treat the list as different.
    for (const auto& item : same)
        copies.push_back(std::make_shared<KRTimelineItem>(*item));
    screen->updateTimelineModel(copies);
    window->layoutIfNeeded();
    EXPECT_NE(cellParts(), before);
    // The vectors compare their shared pointers, so this proves the model now holds the new
    // objects.
    EXPECT_EQ(shownItems(), copies);
}

TEST_F(DrawerScreenTest, PullingPastTheStartFetchesOlderEntriesOnceAndKeepsTheLiveOnes) {
    ASSERT_TRUE(started());
    auto channel = screen->stage().channelPicker()->selectedChannel();
    KRTimelineItemList live = shownItems();
    pull();
    // The second pull comes while the first request is still running and must not send another.
    pull();
    EXPECT_TRUE(screen->historyRequestInFlight());
    ASSERT_TRUE(waitFor([&] { return size_t(shown()) > live.size(); }));
    EXPECT_EQ(pastRequests(), 1u);
    EXPECT_FALSE(screen->historyRequestInFlight());
    ASSERT_TRUE(channel->pastElements());
    for (const auto& item : live)
        EXPECT_GE(screen->stage().timelineModel()->indexForKey(item->key()), 0) << item->key();
    // The live entries keep their own order at the end (the on-air programme just before the newest);
    // the older ones come before them, in order.
    const auto& items = shownItems();
    ASSERT_GT(items.size(), live.size());
    const size_t older = items.size() - live.size();
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(items[older + i]->key(), live[i]->key());
    // Checks the older entries and the boundary with the first live one; with 3 older entries it
    // compares (0, 1), (1, 2) and (2, 3), skipping pairs where either has no start time.
    for (size_t i = 1; i <= older; ++i)
        if (items[i - 1]->startTime && items[i]->startTime) {
            EXPECT_LE(*items[i - 1]->startTime, *items[i]->startTime);
        }

    // Pulling again asks from before the oldest entry shown.
    long count = shown();
    pull();
    ASSERT_TRUE(waitFor([&] { return shown() > count; }));
    // The third pull is the second request, because the first finished before it.
    EXPECT_EQ(pastRequests(), 2u);
}

TEST_F(DrawerScreenTest, AFailedOlderEntriesRequestStopsItsSpinnerAtOnceAndTheNextPullAsksAgain) {
    ASSERT_TRUE(started());
    auto strip = screen->timelineContainer.lock();
    ASSERT_NE(strip, nullptr);
    // Captures log lines from here on, so the failure and both request messages can be counted.
    platform::LogCapture log;
    // With the server down, the next request fails on its own.
    server->stop();
    pull();
    ASSERT_TRUE(screen->historyRequestInFlight());
    ASSERT_NE(strip->activityIndicator(), nullptr);
    EXPECT_TRUE(strip->activityIndicator()->isAnimating());
    // The clock stands still: the failure itself ends the request.
    ASSERT_TRUE(waitFor([&] { return !screen->historyRequestInFlight(); }));
    EXPECT_TRUE(log.contains("Metadata operation failed"));
    EXPECT_FALSE(strip->activityIndicator()->isAnimating());
    pull();
    // Both pulls logged a request, so the failed one did not block the next.
    EXPECT_EQ(log.count("Requesting past elements from"), 2u);
}

TEST_F(DrawerScreenTest, TheLockScreenArtworkFollowsTheNewestPage) {
    ASSERT_TRUE(started());
    // The published picture and its file address. The picture is held, not just its address: a
    // freed one's address may come back for the next.
    using Shown = std::pair<std::shared_ptr<const KRNowPlayingArtwork>, std::string>;
    // When nothing is published the pair is (null, "unset"); with values but no artwork address
    // the address is "none".
    auto artwork = [] {
        const auto& values = KRNowPlayingManager::sharedManager().values();
        Shown shownNow{nullptr, "unset"};
        if (!values) return shownNow;
        if (auto found = values->find(media::nowplaying::Artwork); found != values->end())
            shownNow.first = std::static_pointer_cast<const KRNowPlayingArtwork>(found->second.object());
        auto url = values->find(media::nowplaying::ArtworkUrl);
        shownNow.second = url == values->end() ? std::string("none") : url->second.stringOr();
        return shownNow;
    };
    // The newest page's picture loads over the network: give it the time a busy machine needs.
    auto publishOtherThan = [&](const ui::ImagePtr& before, const std::string& beforeUrl) {
        // Counts as published only when the image differs from the one given, compared by pointer.
        auto published = [&] { return artwork().first && artwork().first->image != before; };
        settle();
        advance(KRUI3ViewController::ArtworkDelay);
        // Retries up to 20 times, asking the screen to publish again after each delay.
        for (int i = 0; i < 20 && !published(); ++i) {
            screen->updateNowPlayingManager();
            settle();
            advance(KRUI3ViewController::ArtworkDelay);
        }
        // The file is written off the main thread; its address follows.
        EXPECT_TRUE(waitFor([&] { return artwork().second != beforeUrl; })) << beforeUrl;
    };
    publishOtherThan(nullptr, "none");
    const Shown first = artwork();
    ASSERT_NE(first.first, nullptr);
    EXPECT_EQ(first.second.rfind("file://", 0), 0u) << first.second;
    // The same picture again is the same file, not written again.
    {
        const std::string file = first.second.substr(7);
        // Overwrites the file with a marker; if publishing the same picture rewrote it, the marker
        // would be gone.
        std::ofstream(file, std::ios::trunc) << "kept";
        KRNowPlayingArtwork::publish(first.first->image);
        EXPECT_EQ(artwork().second, first.second);
        std::ifstream in(file);
        std::string bytes;
        std::getline(in, bytes);
        EXPECT_EQ(bytes, "kept");
    }
    // A picture still being written when the one before comes back does not take its address.
    KRNowPlayingArtwork::publish(ui::Image::create(40, 30));
    KRNowPlayingArtwork::publish(first.first->image);
    settle();
    EXPECT_EQ(artwork().second, first.second);

    // Picks the second channel, whose newest page must publish a different picture at a different
    // address.
    tap(screen->channelImageView.lock());
    tap(screen->stage().channelPicker()->channelItems()[1]);
    auto channel = screen->stage().channelPicker()->channelItems()[1]->channelInfo();
    ASSERT_TRUE(
        waitFor([&] { return shown() > 0 && shownItems().front()->channelId == channel->channelId; }));
    publishOtherThan(first.first->image, first.second);
    const Shown next = artwork();
    ASSERT_NE(next.first, nullptr);
    EXPECT_NE(next.first->image, first.first->image);
    EXPECT_NE(next.second, first.second);
}

TEST_F(DrawerScreenTest, EveryChannelShowsItsOwnScreenAndOlderEntriesScrollIn) {
    ASSERT_TRUE(started());
    // SKORA_RENDER_OUT names a folder that keeps the pictures for a person to look at.
    const char* out = std::getenv("SKORA_RENDER_OUT");
    std::vector<std::string> pictures;
    // Returns the window's raw pixels as a string of stride × height bytes, or an empty string
    // when rendering fails. When the folder variable is set, it also writes a PNG.
    auto picture = [&](const std::string& name) {
        settle();
        window->layoutIfNeeded();
        auto image = render::renderToImage(*window);
        if (!image) return std::string();
        if (out) render::renderToPng(*window, std::string(out) + "/" + name + ".png");
        cairo_surface_t* surface = image->surface();
        // Cairo requires a flush before its image data is read directly, or pending drawing may be
        // missing.
        cairo_surface_flush(surface);
        const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(surface));
        return std::string(data, size_t(cairo_image_surface_get_stride(surface)) *
                                     size_t(cairo_image_surface_get_height(surface)));
    };
    auto picker = screen->stage().channelPicker();
    // Opens the drawer for one picture and taps the picture again to close it.
    tap(screen->channelImageView.lock());
    picture("drawer");
    tap(screen->channelImageView.lock());
    for (size_t i = 0; i < picker->channelItems().size(); ++i) {
        auto row = picker->channelItems()[i];
        // Each channel is picked the way a user does, opening the drawer first and then tapping
        // its row.
        tap(screen->channelImageView.lock());
        tap(row);
        auto id = row->channelInfo()->channelId;
        ASSERT_TRUE(waitFor([&] { return shown() > 0 && shownItems().front()->channelId == id; })) << id;
        pictures.push_back(picture("channel-" + std::to_string(i)));
    }
    // Only neighbours are compared, so two channels that look alike but are not adjacent still
    // pass.
    for (size_t i = 1; i < pictures.size(); ++i)
        EXPECT_NE(pictures[i], pictures[i - 1]) << "channel " << i << " looks like the one before";

    long count = shown();
    pull();
    ASSERT_TRUE(waitFor([&] { return shown() > count; }));
    // Scrolls the strip to its first element, where the older entries now sit, before the last
    // picture.
    if (auto strip = screen->timelineContainer.lock()) strip->scrollToIndex(0);
    advance(1);
    picture("older");
}

} // namespace
