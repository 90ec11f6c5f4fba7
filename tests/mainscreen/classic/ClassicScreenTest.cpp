// The classic main screen against the demo broadcaster in-process, on the virtual clock: start-up,
// channel picks, network loss and return, past entries from a failing then recovering host, podcast
// mode, a banner ad and remote events. The live stream is a stand-in player; everything else is real.

#include "../../radio/store/TempAppRoot.hpp"
#include "ClassicScreenSupport.hpp"
#include "FakeStreamPlayer.hpp"
#include "StandInToolbar.hpp"
#include "demo/DemoServer.hpp"
#include "mainscreen/classic/KRClassicBandPager.hpp"
#include "mainscreen/classic/KRPodcastPlayer.hpp"
#include "mainscreen/classic/KRViewController.hpp"
#include "net/NetworkMonitor.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/NowPlayingCenter.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/catalogue/KRSkoraChannelProvider.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/images/KRImageCache.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/onair/QDMetadataManager.hpp"
#include "radio/store/RNPersistentDataCache.hpp"
#include "render/Renderer.hpp"
#include "ui/AlertView.hpp"
#include "ui/Animation.hpp"
#include "ui/AppEvents.hpp"
#include "ui/Button.hpp"
#include "ui/Label.hpp"
#include "ui/Screen.hpp"
#include "ui/Window.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

namespace {

using platform::setting::WebHost;

// The ad header strip: the title "Annonse", then its "Close".
bool isAdHeader(const ui::ViewPtr& view) {
    if (!view || view->subviews().size() != 2) return false;
    auto* title = dynamic_cast<ui::Label*>(view->subviews()[0].get());
    auto* close = dynamic_cast<ui::Button*>(view->subviews()[1].get());
    return title && close && title->text() == "Annonse" && close->titleForState(ui::StateNormal) == "Close";
}

class ClassicScreenTest : public ::testing::Test {
protected:
    static constexpr double Start = 1797235200; // 2026-12-14 08:00:00 GMT
    // Real time a test waits at most for the network and the image threads.
    static constexpr auto Patience = std::chrono::seconds(20);

    ClassicScreenTest() {
        loop->setNow(Start);
        demo::DemoConfig config;
        config.clock = [this] { return now.load(); };
        server = std::make_unique<demo::DemoServer>(config);
        EXPECT_TRUE(server->start(0));
        classictest::useBroadcaster(server->baseUrl());
        resetShared();
        QDRadioManager::setStreamerFactory([this](const std::string& address) {
            auto player = std::make_shared<FakeStreamPlayer>(address);
            players.push_back(player);
            return player;
        });
        net::NetworkMonitor::setFactory([this](const std::string&) { return network; });
    }
    ~ClassicScreenTest() override {
        screen.reset();
        classictest::tearDown(*loop);
        server->stop();
        platform::Settings::shared().reload();
    }
    static void resetShared() { classictest::resetShared(); }

    // Runs the loop, moving the virtual clock in small steps (animations, the image queue's hand-
    // overs), until pred holds.
    bool settle(const std::function<bool()>& pred) { return classictest::settle(*loop, pred, Patience); }
    void startScreen() {
        screen = std::make_shared<KRViewController>();
        screen->setToolbar(std::make_shared<StandInToolbar>());
        screen->view();
        screen->viewDidAppear(false);
        ASSERT_TRUE(
            settle([&] { return screen->channelPicker() && screen->channelPicker()->selectedChannel(); }));
    }
    // The first cycle has shown the timeline with its pictures.
    bool timelineShown() {
        return settle([&] {
            return !screen->contentViews().empty() &&
                   !screen->outlets().timelineContainer->timelineViews().empty() &&
                   !screen->loadingIndicator() && screen->timelineUpdateCount() > 0;
        });
    }
    StandInToolbar& toolbar() { return static_cast<StandInToolbar&>(*screen->toolbar()); }
    FakeStreamPlayer& latestPlayer() {
        if (players.empty()) throw std::logic_error("no stream player was made");
        return *players.back();
    }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone{{320, 568}};
    std::atomic<double> now{Start};
    std::unique_ptr<demo::DemoServer> server;
    std::vector<std::shared_ptr<FakeStreamPlayer>> players;
    std::shared_ptr<net::ManualNetworkMonitor> network = std::make_shared<net::ManualNetworkMonitor>();
    std::shared_ptr<KRViewController> screen;
};

TEST_F(ClassicScreenTest, StartUpPlaysTheFirstChannelAndShowsItsTimelineFromTheNewestEnd) {
    platform::LogCapture log;
    startScreen();
    EXPECT_TRUE(log.contains("channels provided"));
    EXPECT_TRUE(network->isNotifying());
    ASSERT_EQ(players.size(), 1u); // the first channel plays at once
    EXPECT_TRUE(screen->loadingIndicator() != nullptr || screen->timelineUpdateCount() > 0);
    ASSERT_TRUE(timelineShown());

    auto& band = *screen->bandImageScroller();
    const size_t pages = screen->contentViews().size();
    EXPECT_EQ(band.contentSize().width, pages * 360.0 - 40);
    EXPECT_EQ(band.contentOffset().x, (pages - 1) * 360.0); // the newest page in view
    auto& strip = *screen->outlets().timelineScrollView;
    EXPECT_EQ(strip.contentOffset().x, strip.contentSize().width - 320); // the strip follows the band
    ASSERT_TRUE(screen->currentContext());
    EXPECT_EQ(toolbar().context(), screen->currentContext());
    EXPECT_EQ(screen->currentStationName(), screen->channelPicker()->selectedChannel()->channelName);
    EXPECT_TRUE(screen->adsStarted());
    // The newest picture may still be on its way over the network when the timeline shows; the band
    // looks again on the loop's clock until it arrives.
    settle([&] {
        loop->advance(0.5);
        const auto& values = KRNowPlayingManager::sharedManager().values();
        return values && values->count(media::nowplaying::Artwork);
    });
    // Its file is written off the main thread; the address follows.
    EXPECT_TRUE(loop->runUntil(
        [] {
            const auto& values = KRNowPlayingManager::sharedManager().values();
            return values && values->count(media::nowplaying::ArtworkUrl);
        },
        Patience));
    const auto& lockScreen = KRNowPlayingManager::sharedManager().values();
    ASSERT_TRUE(lockScreen);
    EXPECT_TRUE(lockScreen->count("title"));
    // The newest page is the lock screen's picture, and a file the desktop's media controls show.
    EXPECT_TRUE(lockScreen->count(media::nowplaying::Artwork));
    const auto artUrl = lockScreen->find(media::nowplaying::ArtworkUrl);
    ASSERT_NE(artUrl, lockScreen->end());
    EXPECT_EQ(artUrl->second.stringOr().rfind("file://", 0), 0u) << artUrl->second.stringOr();
    EXPECT_EQ(screen->outlets().contentPanel->alpha(), 1);

    // The band keeps the newest page in view when a cycle brings more pages.
    const double distance = band.contentSize().width - band.contentOffset().x;
    screen->updateTimelineView(
        screen->channelPicker()->selectedChannel()->timeLine,
        screen->channelPicker()->selectedChannel()->pastElements().value_or(KRTimelineItemList{}));
    EXPECT_EQ(band.contentSize().width - band.contentOffset().x, distance);
}

// How opaque a view shows on the screen: its own alpha times that of every view it lies in.
double shownAlpha(const ui::View* view) {
    double alpha = 1;
    for (; view; view = view->superview())
        alpha *= view->alpha();
    return alpha;
}

TEST_F(ClassicScreenTest, ATrackChangeFadesTheBandOutAndBackIn) {
    startScreen();
    ASSERT_TRUE(timelineShown());
    // The first answers' own track changes end with the band shown.
    ASSERT_TRUE(settle([&] { return shownAlpha(screen->bandImageScroller().get()) == 1; }));
    auto channel = screen->channelPicker()->selectedChannel();
    screen->contentViewUpdateForTrackChange(channel);
    EXPECT_EQ(shownAlpha(screen->bandImageScroller().get()), 0); // the band itself fades
    loop->advance(2 * KRViewController::ChangeDuration + 0.1);
    EXPECT_EQ(shownAlpha(screen->bandImageScroller().get()), 1);

    // A second change while the first fades (two updates in one answer) still ends with the band shown.
    screen->contentViewUpdateForTrackChange(channel);
    loop->advance(0.1);
    screen->contentViewUpdateForTrackChange(channel);
    for (int i = 0; i < 10; ++i)
        loop->advance(0.1);
    EXPECT_EQ(shownAlpha(screen->bandImageScroller().get()), 1);
}

TEST_F(ClassicScreenTest, APickOnTheStripShowsTheOtherChannelsTimeline) {
    startScreen();
    ASSERT_TRUE(timelineShown());
    auto picker = screen->channelPicker();
    ASSERT_GE(picker->channelItems().size(), 2u);
    auto tile = picker->channelItems()[1];
    auto other = tile->channelInfo();
    picker->tileTapped(tile, other); // opens the strip
    loop->advance(1);
    picker->tileTapped(tile, other); // picks
    EXPECT_EQ(picker->selectedChannel(), other);
    EXPECT_EQ(latestPlayer().address.find(other->streamUrl), 0u);
    EXPECT_TRUE(screen->loadingIndicator()); // until the other channel's first refresh
    ASSERT_TRUE(settle([&] {
        return !screen->loadingIndicator() && !screen->contentViews().empty() &&
               screen->contentViews().back()->context()->channelId == other->channelId &&
               screen->timelineUpdateCount() > 0;
    }));
    for (const auto& page : screen->contentViews())
        EXPECT_EQ(page->context()->channelId, other->channelId);
}

// An entry without a start counts as the oldest on this screen: the programme on air stays the newest
// page, and the undated entry is not taken for what plays now.
TEST_F(ClassicScreenTest, AnUndatedEntryIsTheOldestPageAndTheProgrammeOnAirStaysTheNewest) {
    startScreen();
    auto entry = [](std::string type, std::string title, std::string time, std::optional<double> start) {
        auto e = std::make_shared<KRTimelineItem>();
        e->elementType = std::move(type);
        (e->elementType == "Music" ? e->title : e->program) = std::move(title);
        e->time = std::move(time);
        if (start) e->startTime = platform::Moment{*start};
        return e;
    };
    const auto song1 = entry("Music", "song 1", "07:50", Start - 600);
    const auto song2 = entry("Music", "song 2", "07:55", Start - 300);
    auto programme = entry("Program", "morning show", "07:59 - 10:00", Start - 60); // began after the songs
    programme->onAir = true;
    const auto undated = entry("Weather", "weather", "00:00", std::nullopt);
    auto channel = screen->channelPicker()->selectedChannel();
    channel->timeLine = std::make_shared<KRTimeline>();
    channel->timeLine->items = {song1, song2, programme, undated};
    screen->createTimelineForChannel(channel);
    std::vector<std::string> pages;
    for (const auto& page : screen->contentViews())
        pages.push_back(page->key);
    EXPECT_EQ(pages,
              (std::vector<std::string>{undated->key(), song1->key(), song2->key(), programme->key()}));
}

TEST_F(ClassicScreenTest, NetworkLossPausesThePlayingStreamAndEveryReturnResumesIt) {
    startScreen();
    auto& radio = QDRadioManager::sharedManager();
    latestPlayer().announce(Vantor::State::Playing);
    ASSERT_TRUE(radio.isPlaying());

    network->setReachable(false);
    EXPECT_FALSE(radio.hasStream());
    EXPECT_FALSE(screen->pausedOnUnreachability());
    auto alert = ui::AlertView::visibleAlert("Leter etter nettverk");
    ASSERT_TRUE(alert);
    EXPECT_EQ(screen->channelPicker()->channelOverview()->currentTrackLabel()->srcText(),
              "Søker etter nettverk...");
    network->setReachable(false); // a second loss shows no second alert
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);

    const size_t made = players.size();
    network->setReachable(true);
    ASSERT_EQ(players.size(), made + 1); // resumed
    for (const auto& call : latestPlayer().calls)
        EXPECT_EQ(call.rfind("volume:", 0), std::string::npos) << "the volume is left as it was";
    latestPlayer().announce(Vantor::State::Playing);
    network->setReachable(true); // a second return without a loss restarts it again
    ASSERT_EQ(players.size(), made + 2);
    latestPlayer().announce(Vantor::State::Playing);

    // A loss while paused leaves the stream paused at the return.
    radio.pauseRadioStream();
    network->setReachable(false);
    EXPECT_TRUE(screen->pausedOnUnreachability());
    network->setReachable(true);
    EXPECT_FALSE(radio.hasStream());

    // "Gå til podcasts" opens the toolbar at the downloads.
    alert->dismissWithButtonIndex(1);
    EXPECT_FALSE(screen->reconnectAlert());
    EXPECT_EQ(toolbar().selectedIndex(), KRClassicToolbar::PodcastTab);
    EXPECT_EQ(toolbar().podcastPage(), KRClassicToolbar::DownloadsPage);
    EXPECT_TRUE(toolbar().isOpen());
    EXPECT_TRUE(screen->channelPicker()->offlineContentMode());
}

TEST_F(ClassicScreenTest, StartingWithoutNetworkRevealsTheScreenWithTheAlert) {
    network->setReachable(false);
    startScreen();
    ASSERT_TRUE(settle([&] { return ui::AlertView::visibleAlert("Leter etter nettverk") != nullptr; }));
    EXPECT_FALSE(screen->loadingIndicator());
    EXPECT_FALSE(screen->needsReconnect());
}

// A kept catalogue that names no pictures has nothing left to load: the provider answers within
// the call that asks, before the screen has made its network monitor.
TEST_F(ClassicScreenTest, AChannelListFromTheCacheAtStartUpIsNotTakenForANetworkLoss) {
    startScreen(); // the catalogue is downloaded and kept
    screen.reset();
    ui::cancelAllAnimations();
    loop->runUntilIdle();
    QDRadioManager::resetSharedManager();
    resetShared();
    auto cache = RNPersistentDataCache::sharedCache();
    auto kept = cache->dataForKey(KRSkoraChannelProvider::CacheKey);
    ASSERT_TRUE(kept);
    pugi::xml_document catalogue;
    ASSERT_TRUE(catalogue.load_buffer(kept->data(), kept->size()));
    for (const auto& images : catalogue.select_nodes("//Images"))
        images.node().parent().remove_child(images.node());
    std::ostringstream bare;
    catalogue.save(bare);
    const std::string text = bare.str();
    cache->cacheData(platform::Bytes(text.begin(), text.end()), KRSkoraChannelProvider::CacheKey);

    platform::LogCapture log;
    screen = std::make_shared<KRViewController>();
    screen->setToolbar(std::make_shared<StandInToolbar>());
    screen->view();
    ASSERT_TRUE(screen->channelPicker() && screen->channelPicker()->selectedChannel())
        << "the kept list was not answered at once";
    screen->viewDidAppear(false);
    loop->runUntilIdle();
    EXPECT_FALSE(log.contains("network unreachable"));
    EXPECT_FALSE(ui::AlertView::visibleAlert("Leter etter nettverk"));
    EXPECT_TRUE(QDRadioManager::sharedManager().hasStream());
}

TEST_F(ClassicScreenTest, PastEntriesAreFetchedOnceAtATimeAndAFailedFetchStopsItsSpinner) {
    platform::LogCapture log;
    startScreen();
    ASSERT_TRUE(timelineShown());
    auto channel = screen->channelPicker()->selectedChannel();
    auto spinner = screen->outlets().timelineContainer->activityIndicator();

    // The host stops answering: the request fails and answers with no timeline.
    platform::Settings::shared().set(WebHost, "http://127.0.0.1:1/");
    screen->requestMoreTimelineEntries();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_TRUE(screen->pastElementsInFlight());
    screen->requestMoreTimelineEntries(); // no second request while one is out
    EXPECT_EQ(log.count("Requesting past elements from"), 1u);
    // The clock stands still: the failure's own answer stops the spinner.
    ASSERT_TRUE(loop->runUntil([&] { return !screen->pastElementsInFlight(); }, Patience));
    EXPECT_TRUE(log.contains("Metadata operation failed"));
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(screen->pastElementsInFlight());

    // The host is back: the next scroll to the oldest end brings the entries before the oldest
    // one the channel holds (an hour back, so that the answer is all new).
    platform::Settings::shared().set(WebHost, server->baseUrl());
    auto oldest = channel->timeLine->items.front()->duplicate();
    oldest->startTime = platform::Moment{Start - 3600};
    oldest->title = "an hour ago";
    channel->addPastElement(oldest);
    const size_t before = channel->pastElements().value_or(KRTimelineItemList{}).size();
    screen->requestMoreTimelineEntries();
    ASSERT_TRUE(settle([&] {
        return !screen->pastElementsInFlight() && !spinner->isAnimating() &&
               channel->pastElements().value_or(KRTimelineItemList{}).size() > before;
    })) << log.text().substr(log.text().size() > 6000 ? log.text().size() - 6000 : 0);
    EXPECT_GT(screen->contentViews().size(), channel->timeLine->items.size());
}

// Holds each past-entries answer until the test lets it go.
struct HeldPastProvider : KRSkoraChannelProvider {
    void requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>& channel,
                                       std::optional<platform::Moment> from,
                                       TimelineBlock completion) override {
        KRSkoraChannelProvider::requestPastElementsForChannel(
            channel, from, [this, completion](const std::shared_ptr<KRTimeline>& timeline) {
                held = [completion, timeline] { completion(timeline); };
            });
    }
    std::function<void()> held;
};

TEST_F(ClassicScreenTest, PastEntriesThatArriveAfterAChannelChangeJoinTheirChannelWithoutBeingShown) {
    KRChannelProvider::sharedProvider(); // what the shared provider installs for the screens
    auto provider = std::make_shared<HeldPastProvider>();
    KRChannelProvider::setSharedProvider(provider);
    startScreen();
    ASSERT_TRUE(timelineShown());
    auto picker = screen->channelPicker();
    auto first = picker->selectedChannel();
    auto oldest = first->timeLine->items.front()->duplicate();
    oldest->startTime = platform::Moment{Start - 3600}; // an hour back: the answer is all new
    first->addPastElement(oldest);
    const size_t before = first->pastElements().value_or(KRTimelineItemList{}).size();
    screen->requestMoreTimelineEntries();
    ASSERT_TRUE(settle([&] { return bool(provider->held); }));

    auto tile = picker->channelItems()[1];
    auto other = tile->channelInfo();
    picker->tileTapped(tile, other);
    loop->advance(1);
    picker->tileTapped(tile, other);
    ASSERT_TRUE(settle([&] {
        return !screen->loadingIndicator() && !screen->contentViews().empty() &&
               screen->contentViews().back()->context()->channelId == other->channelId;
    }));
    provider->held();
    ASSERT_TRUE(settle([&] {
        return !screen->pastElementsInFlight() &&
               first->pastElements().value_or(KRTimelineItemList{}).size() > before;
    }));
    KRImageQ::sharedQ().opQ().waitUntilAllFinished();
    loop->advance(1);
    for (const auto& page : screen->contentViews())
        EXPECT_EQ(page->context()->channelId, other->channelId) << "a page of the channel left";
    EXPECT_FALSE(screen->outlets().timelineContainer->activityIndicator()->isAnimating());
}

TEST(ClassicBandPagerTest, ACommercialPageShowsOnlyItsChannelsPicture) {
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen phone{{320, 568}};
    KRBackgroundSkinManager::resetSharedManager();
    KRBackgroundSkinManager::sharedManager().setProperties(
        {{"commercialImageUrl", "http://127.0.0.1:9/ad.jpg"}}, 3);
    // What the image queue leaves on an entry: the stand-in, or a picture of the entry's own.
    for (const auto& stored : {ui::Image::named("placeholderCover"), ui::Image::named("bigPlay")}) {
        ASSERT_TRUE(stored);
        const struct {
            std::string type;
            std::int32_t channel;
            std::string pending;
            bool shownAtOnce;
        } cases[] = {{"Commercial", 3, "http://127.0.0.1:9/ad.jpg", false},
                     {"Commercial", 77, "", false}, // a channel without a commercial picture
                     {"Music", 3, "", true}};
        for (const auto& c : cases) {
            auto item = std::make_shared<KRTimelineItem>();
            item->elementType = c.type;
            item->channelId = c.channel;
            item->fullImage = stored;
            auto page = KRClassicBandPager::viewForTimelineItem(item, {0, 0, 320, 300}, nullptr);
            ASSERT_TRUE(page->imageView());
            EXPECT_EQ(page->imageView()->image(), c.shownAtOnce ? stored : nullptr) << c.type << c.channel;
            EXPECT_EQ(UIImageViewCached::pendingUrl(*page->imageView()), c.pending) << c.type << c.channel;
        }
    }
    KRBackgroundSkinManager::resetSharedManager();
}

TEST_F(ClassicScreenTest, PodcastModeShrinksTheBandOnceAndClosingRestoresIt) {
    startScreen();
    const ui::Rect original = screen->origContentFrame();
    screen->showPodcastPlayerWithSameChannel(false);
    ASSERT_TRUE(screen->podcastPlayer());
    // On screen, in the room the band gave up, just above the thumbnail strip.
    const double stripTop = screen->outlets().timelinePanel->frame().y();
    EXPECT_EQ(screen->podcastPlayer()->frame(), ui::Rect(0, stripTop - 57, 320, 57));
    EXPECT_GE(screen->podcastPlayer()->frame().y(), screen->outlets().contentPanel->frame().maxY());
    EXPECT_EQ(KRPlaybackManager::sharedManager().currentStream(), screen->podcastPlayer());
    screen->showPodcastPlayerWithSameChannel(false); // a second start replaces the bar, not the room
    EXPECT_EQ(screen->outlets().contentPanel->frame().height(), original.height() - 57);
    EXPECT_TRUE(screen->channelPicker()->offlineContentMode());
    screen->closePodcastPlayer();
    EXPECT_FALSE(screen->podcastPlayer());
    EXPECT_EQ(screen->outlets().contentPanel->frame(), original);
}

TEST_F(ClassicScreenTest, ABannerAdSitsCentredOverTheBandAndFadesOutOnClose) {
    startScreen();
    ASSERT_TRUE(timelineShown()); // the first cycle starts the ad scheduler
    // The scheduler has the banner's header only once the settings document has answered, and
    // the ad client calls showAdView only after that, so the test waits for the same moment.
    ASSERT_TRUE(settle([] { return KRAdManager::sharedManager().adHeader().has_value(); }));
    const ui::Rect panel = screen->outlets().contentPanel->frame();
    screen->showAdView(ui::make<ui::View>(), {320, 320});
    auto container = screen->adContainerView();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->frame(), ui::Rect(0, panel.y() + (panel.height() - 350) / 2, 320, 350));
    EXPECT_EQ(container->superview(), screen->view().get());
    ASSERT_TRUE(KRAdManager::sharedManager().adHeader());
    EXPECT_TRUE(isAdHeader(container->subviews().front()));
    // Taller than the band: bottom-aligned while that keeps it below the channel strip, else its
    // top at the strip's bottom, running past the band's (the strip's play button stays in reach).
    screen->showAdView(ui::make<ui::View>(), {320, panel.height() + 2});
    EXPECT_EQ(container->superview(), nullptr); // the earlier container is not left behind
    EXPECT_EQ(screen->adContainerView()->frame().maxY(), panel.maxY());
    const double stripBottom = screen->outlets().onAirPanel->frame().maxY();
    for (double height : {600.0, panel.height() + 40}) {
        screen->showAdView(ui::make<ui::View>(), {320, height});
        EXPECT_EQ(screen->adContainerView()->frame(), ui::Rect(0, stripBottom, 320, height + 30)) << height;
    }
    screen->hideAdView();
    loop->advance(KRViewController::AdFadeDuration + 0.01);
    EXPECT_FALSE(screen->adContainerView());
}

// On a phone a banner is taller than the room between the channel strip and a clip's bar: it runs
// past the band's bottom, and the bar stays over it, whole and in reach, whichever came first.
TEST_F(ClassicScreenTest, AClipBarStaysOverABannerThatRunsPastTheBand) {
    startScreen();
    ASSERT_TRUE(timelineShown());
    ASSERT_TRUE(settle([] { return KRAdManager::sharedManager().adHeader().has_value(); }));
    for (bool barFirst : {true, false}) {
        SCOPED_TRACE(barFirst ? "the bar, then the banner" : "the banner, then the bar");
        if (barFirst) screen->showPodcastPlayerWithSameChannel(false);
        screen->showAdView(ui::make<ui::View>(), {320, 320});
        if (!barFirst) screen->showPodcastPlayerWithSameChannel(false);
        const auto bar = screen->podcastPlayer();
        ASSERT_TRUE(bar && screen->adContainerView());
        const ui::Rect container = screen->adContainerView()->frame();
        ASSERT_GT(container.maxY(), bar->frame().y()) << "no overlap to test";
        for (double y : {bar->frame().y() + 1, container.maxY() - 1}) {
            ui::View* reached = screen->view()->hitTest({160, y});
            EXPECT_TRUE(reached && reached->isDescendantOf(bar.get())) << y;
        }
        screen->hideAdView();
        loop->advance(KRViewController::AdFadeDuration + 0.01);
        screen->closePodcastPlayer();
    }
}

TEST_F(ClassicScreenTest, ForceCloseStandsInTheSamePlaceOnATablet) {
    ui::ScopedScreen tablet{{768, 1024}};
    startScreen();
    screen->showAdView(ui::make<ui::View>(), {320, 320});
    ASSERT_TRUE(screen->adContainerView());
    std::shared_ptr<ui::Button> forceClose;
    for (const auto& view : screen->adContainerView()->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view);
            button && button->titleForState(ui::StateNormal) == "Force close")
            forceClose = button;
    ASSERT_TRUE(forceClose);
    EXPECT_EQ(forceClose->frame(), ui::Rect(0, 32, 320, 30));
    forceClose->sendTap();
    loop->advance(KRViewController::AdFadeDuration + 0.01);
    EXPECT_FALSE(screen->adContainerView());
}

// The demo's own ad service end to end: its settings document asks for the first ad 30 s after the
// scheduler starts and 120 s between ads; its ad server answers the unit with a 640 x 640 picture.
TEST_F(ClassicScreenTest, TheDemoBannerShowsUnderItsHeaderAndCloseKeepsAdsAwayForTheInterval) {
    startScreen();
    auto window = ui::make<ui::Window>(ui::Rect(0, 0, 320, 568)); // impressions count on screen only
    window->addSubview(screen->view());
    ASSERT_TRUE(timelineShown());
    auto& ads = KRAdManager::sharedManager();
    ASSERT_TRUE(settle([&] { return ads.adHeader().has_value(); })); // the settings document answered
    const double activated = loop->now();
    auto served = [&](std::string_view path) {
        size_t n = 0;
        for (const auto& request : server->requests())
            n += request.path == path;
        return n;
    };
    // Whole seconds on the virtual clock, each tick of the scheduler run and its requests sent.
    auto advanceTo = [&](double t) {
        while (loop->now() + 1 <= t) {
            loop->advance(1);
            loop->runUntilIdle();
        }
    };
    // Nothing is asked for or shown a second before `due`; at `due` the next ad is fetched and shown.
    auto expectAdAt = [&](double due, size_t requestsBefore) {
        advanceTo(due - 1);
        EXPECT_EQ(served("/ads/request"), requestsBefore);
        EXPECT_FALSE(screen->adContainerView());
        advanceTo(due);
        if (!settle([&] { return screen->adContainerView() != nullptr; })) return false;
        EXPECT_EQ(served("/ads/request"), requestsBefore + 1);
        EXPECT_TRUE(ads.googleShowing());
        return true;
    };

    ASSERT_TRUE(expectAdAt(activated + 30, 0));

    // Centred on the band's panel: the header strip, then the banner in its holder under it.
    auto container = screen->adContainerView();
    const ui::Rect panel = screen->outlets().contentPanel->frame();
    EXPECT_EQ(container->frame(), ui::Rect(0, panel.y() + (panel.height() - 350) / 2, 320, 350));
    EXPECT_TRUE(container->isDescendantOf(screen->view().get()));
    ASSERT_TRUE(isAdHeader(container->subviews().front()));
    const auto& header = container->subviews().front()->subviews();
    ASSERT_EQ(header.size(), 2u);
    auto* title = dynamic_cast<ui::Label*>(header[0].get());
    auto* close = dynamic_cast<ui::Button*>(header[1].get());
    ASSERT_TRUE(title && close);
    EXPECT_EQ(title->text(), "Annonse");
    EXPECT_EQ(close->titleForState(ui::StateNormal), "Close");
    EXPECT_EQ(close->frame(), ui::Rect(240, 0, 80, 30));
    const auto& holder = container->subviews().back();
    EXPECT_EQ(holder->frame(), ui::Rect(0, 30, 320, 320));
    ASSERT_EQ(holder->subviews().size(), 1u);
    EXPECT_EQ(holder->subviews().front(), ads.googleBannerView());
    ASSERT_TRUE(ads.googleBannerView()->hasAd());
    EXPECT_EQ(ads.googleBannerView()->ad().image->pixelWidth(), 640);
    EXPECT_TRUE(settle([&] { return served("/ads/impression") == 1; }));

    // Drawn: the white header strip over the band, and the advertiser's picture under it.
    ui::ImagePtr shot = render::renderToImage(*container, 1);
    ASSERT_TRUE(shot);
    auto pixel = [&](int x, int y) {
        cairo_surface_flush(shot->surface());
        const unsigned char* row = cairo_image_surface_get_data(shot->surface()) +
                                   y * cairo_image_surface_get_stride(shot->surface());
        return std::array<int, 4>{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    };
    EXPECT_EQ(pixel(5, 5), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(160, 190)[3], 255);

    // Close: the banner fades out, and the next request and show both wait the 120 s between ads.
    const double closedAt = loop->now();
    close->sendTap();
    EXPECT_FALSE(ads.googleShowing());
    EXPECT_EQ(ads.showAdAtTime(), closedAt + 120);
    EXPECT_EQ(ads.dftpRequestTime(), closedAt + 120);
    loop->advance(KRViewController::AdFadeDuration + 0.01);
    EXPECT_FALSE(screen->adContainerView());
    EXPECT_FALSE(container->superview());
    ASSERT_TRUE(expectAdAt(closedAt + 120, 1));
    EXPECT_TRUE(isAdHeader(screen->adContainerView()->subviews().front()));
}

TEST_F(ClassicScreenTest, RemotePlayAndPauseReachTheCurrentStream) {
    startScreen();
    auto& radio = QDRadioManager::sharedManager();
    latestPlayer().announce(Vantor::State::Playing);
    ui::postRemoteEvent(ui::RemoteEvent::Pause);
    loop->runUntilIdle();
    EXPECT_FALSE(radio.hasStream());
    ui::postRemoteEvent(ui::RemoteEvent::TogglePlayPause); // not answered
    loop->runUntilIdle();
    EXPECT_FALSE(radio.hasStream());
    ui::postRemoteEvent(ui::RemoteEvent::Play);
    loop->runUntilIdle();
    EXPECT_TRUE(radio.hasStream());
}

} // namespace
