// The classic screen with its real toolbar and Speak Up button, against the demo broadcaster
// in-process, on the virtual clock, touched through its views: the toolbar waits below the band and
// opens over it, follows the page in view, goes to the podcasts from the network alert and goes
// away with the screen; the Speak Up button presents the Speak Up screen once, and its close
// button takes it away. The live stream is a stand-in player; everything else is real.

#include "../../radio/store/TempAppRoot.hpp"
#include "ClassicScreenSupport.hpp"
#include "FakeStreamPlayer.hpp"
#include "demo/DemoServer.hpp"
#include "mainscreen/classic/KRClassicAdSpace.hpp"
#include "mainscreen/classic/KRDragToolbar.hpp"
#include "mainscreen/classic/KRViewController.hpp"
#include "net/NetworkMonitor.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/images/KRImageCache.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/onair/QDMetadataManager.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "toolbar/KRDragContainer.hpp"
#include "toolbar/KRFollowView.hpp"
#include "toolbar/KRToolbarButtonView.hpp"
#include "toolbar/KRToolbarSpeakUpHost.hpp"
#include "toolbar/KRToolbarView.hpp"
#include "ui/AlertView.hpp"
#include "ui/Animation.hpp"
#include "ui/Screen.hpp"
#include "ui/TouchDriver.hpp"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace {

struct Device {
    const char* name;
    ui::Size screen;
    double closedStrip; // the closed container's height
    double bar;         // the tab bar's height
};

void PrintTo(const Device& device, std::ostream* out) {
    *out << device.name;
}

class ClassicToolbarTest : public ::testing::TestWithParam<Device> {
protected:
    static constexpr double Start = 1797235200; // 2026-12-14 08:00:00 GMT
    // Real time a test waits at most for the network and the image threads.
    static constexpr auto Patience = std::chrono::seconds(20);

    ClassicToolbarTest() {
        loop->setNow(Start);
        demo::DemoConfig config;
        config.clock = [] { return Start; };
        server = std::make_unique<demo::DemoServer>(config);
        EXPECT_TRUE(server->start(0));
        classictest::useBroadcaster(server->baseUrl());
        resetShared();
        QDRadioManager::setStreamerFactory(
            [](const std::string& address) { return std::make_shared<FakeStreamPlayer>(address); });
        net::NetworkMonitor::setFactory([this](const std::string&) { return network; });
    }
    ~ClassicToolbarTest() override {
        // The screen goes with its last owner, the toolbar in its views included, so that none of
        // its work goes on after the test.
        std::weak_ptr<KRViewController> gone = screen;
        touches.reset();
        toolbar.reset();
        screen.reset();
        KRInAppBrowser::resetSharedBrowser();
        KRAdManager::resetSharedManager();
        EXPECT_TRUE(gone.expired()) << "the screen outlives its owners";
        classictest::tearDown(*loop);
        server->stop();
        platform::Settings::shared().reload();
    }
    static void resetShared() { classictest::resetShared(); }

    bool settle(const std::function<bool()>& pred) { return classictest::settle(*loop, pred, Patience); }
    // Lets animations end and their completions run.
    void animationsEnd() {
        for (int i = 0; i < 10; ++i)
            loop->advance(0.1);
    }
    // The screen has shown its first timeline.
    void startScreen() {
        screen = std::make_shared<KRViewController>();
        screen->view();
        screen->viewDidAppear(false);
        ASSERT_TRUE(settle([&] {
            return !screen->contentViews().empty() && !screen->loadingIndicator() &&
                   screen->timelineUpdateCount() > 0;
        }));
        touches = std::make_unique<ui::TouchDriver>(screen->view(), &*loop);
        toolbar = std::dynamic_pointer_cast<KRDragToolbar>(screen->toolbar());
        ASSERT_TRUE(toolbar) << "the screen builds the real toolbar";
    }
    // The band takes touches once it shows: a track change fades it out and back in, and while it
    // is faded a touch goes to the panel beneath (the first answers bring such changes at moments
    // the test does not choose).
    bool bandShown() {
        return settle([&] {
            double alpha = 1;
            for (const ui::View* view = screen->bandImageScroller().get(); view; view = view->superview())
                alpha *= view->alpha();
            return alpha == 1;
        });
    }
    ui::Point centreOf(const ui::View& view) {
        return view.convertPointTo(view.bounds().center(), screen->view().get());
    }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen device{GetParam().screen};
    std::unique_ptr<demo::DemoServer> server;
    std::shared_ptr<net::ManualNetworkMonitor> network = std::make_shared<net::ManualNetworkMonitor>();
    std::shared_ptr<KRViewController> screen;
    std::shared_ptr<KRDragToolbar> toolbar;
    std::unique_ptr<ui::TouchDriver> touches;
};

TEST_P(ClassicToolbarTest, TheToolbarWaitsBelowTheBandAndATapOnTheBandOpensItOverTheBand) {
    startScreen();
    const Device& d = GetParam();
    const auto& outlets = screen->outlets();
    const ui::Rect panel = outlets.contentPanel->frame();
    auto container = toolbar->dragContainer();
    auto bar = toolbar->toolbarView();

    // Closed: a strip between the band and the thumbnails, the bar hidden below the band's edge.
    EXPECT_EQ(container->superview(), screen->view().get());
    EXPECT_EQ(container->frame(), ui::Rect(0, panel.maxY(), d.screen.width, d.closedStrip));
    EXPECT_EQ(container->alpha(), 1);
    EXPECT_EQ(container->frame().maxY(), outlets.timelinePanel->frame().y());
    EXPECT_EQ(container->followView()->superview(), outlets.contentPanel.get());
    EXPECT_TRUE(outlets.contentPanel->clipsToBounds());
    EXPECT_EQ(bar->frame().size, ui::Size(d.screen.width, d.bar));
    EXPECT_EQ(bar->buttons().size(), size_t(KRToolbarView::TabCount));
    EXPECT_EQ(bar->selectedIndex(), KRToolbarView::RadioTab);
    EXPECT_EQ(toolbar->cover()->frame(),
              ui::Rect(0, -KRDragToolbar::CoverHeight, d.screen.width, KRDragToolbar::CoverHeight));
    // The Speak Up button has a row of its own.
    const ui::Rect button = outlets.speakUpButton->frame();
    EXPECT_FALSE(button.intersects(panel));
    EXPECT_FALSE(button.intersects(outlets.onAirPanel->frame()));
    EXPECT_LE(button.maxX(), d.screen.width);

    // The info panel follows the page in view: paging back to an older one shows that one.
    const auto& pages = screen->contentViews();
    ASSERT_GE(pages.size(), 2u);
    const ui::Rect band = screen->bandImageScroller()->frame();
    const double y = panel.y() + band.height() / 4; // the upper half only pages
    ASSERT_TRUE(bandShown());
    touches->drag({d.screen.width * 0.2, y}, {d.screen.width * 0.8, y}, 1.0);
    // Early refreshes of the first cycle may rebuild the pages meanwhile, and a track change shows
    // the programme until the next refresh: judge the page in view once both have settled.
    EXPECT_TRUE(settle([&] {
        const ui::Point offset = screen->bandImageScroller()->contentOffset();
        auto inView = std::find_if(pages.begin(), pages.end(),
                                   [&](const auto& page) { return page->frame().contains(offset); });
        return inView != pages.end() && *inView != pages.back() &&
               screen->currentContext() == (*inView)->context() && bar->context() == screen->currentContext();
    }));

    ASSERT_TRUE(bandShown());
    touches->tap(centreOf(*screen->bandImageScroller()));
    EXPECT_TRUE(settle([&] { return container->dragMode(); }));
    EXPECT_TRUE(bar->panelOpen());
    EXPECT_TRUE(bar->infoPanel());
    EXPECT_EQ(container->followView()->frame().y(), 0); // the bar at the band's top

    // A tab in the open bar shows its panel.
    touches->tap(centreOf(*bar->buttons()[KRToolbarView::AboutTab]));
    EXPECT_EQ(bar->selectedIndex(), KRToolbarView::AboutTab);
    EXPECT_TRUE(bar->aboutPanel());

    // A channel change puts the toolbar away.
    auto picker = screen->channelPicker();
    auto tile = picker->channelItems().at(1);
    picker->tileTapped(tile, tile->channelInfo()); // opens the strip
    loop->advance(1);
    picker->tileTapped(tile, tile->channelInfo()); // picks
    EXPECT_TRUE(settle([&] { return !container->dragMode(); }));

    // Pulling the strip up beside its grip opens it again, once the new channel shows.
    ASSERT_TRUE(settle([&] { return !screen->loadingIndicator(); }));
    const ui::Point grip{d.screen.width / 4, container->frame().midY()};
    touches->drag(grip, {grip.x, grip.y - panel.height() / 2});
    EXPECT_TRUE(settle([&] { return container->dragMode(); }));
}

TEST_P(ClassicToolbarTest, APullUpFromTheBandsLowerHalfDragsTheToolbarAlongAndOpensIt) {
    startScreen();
    const ui::Rect panel = screen->outlets().contentPanel->frame();
    auto container = toolbar->dragContainer();
    const double closedY = container->frame().y();
    const double x = GetParam().screen.width / 2;

    // From the upper half the finger only pages the band.
    ASSERT_TRUE(bandShown());
    touches->down({x, panel.y() + panel.height() / 4});
    touches->move({x, panel.y() + panel.height() / 4 - 40});
    EXPECT_EQ(container->frame().y(), closedY);
    touches->up();
    animationsEnd();

    // From the lower half the strip follows the finger, and a pull far enough opens it.
    const ui::Point from{x, panel.y() + panel.height() * 3 / 4};
    ASSERT_TRUE(bandShown());
    touches->down(from);
    for (int step = 1; step <= 5; ++step)
        touches->move({x, from.y - step * panel.height() / 10});
    EXPECT_LT(container->frame().y(), closedY - panel.height() / 4);
    EXPECT_FALSE(screen->bandImageScroller()->isScrollEnabled()); // the band holds still meanwhile
    touches->up();
    EXPECT_TRUE(screen->bandImageScroller()->isScrollEnabled());
    EXPECT_TRUE(settle([&] { return container->dragMode(); }));
    EXPECT_TRUE(toolbar->toolbarView()->panelOpen());
}

TEST_P(ClassicToolbarTest, GoingToThePodcastsFromTheNetworkAlertOpensThePodcastTab) {
    startScreen();
    network->setReachable(false);
    auto alert = ui::AlertView::visibleAlert("Leter etter nettverk");
    ASSERT_TRUE(alert);
    alert->dismissWithButtonIndex(1);
    EXPECT_TRUE(settle([&] { return toolbar->dragContainer()->dragMode(); }));
    EXPECT_EQ(toolbar->toolbarView()->selectedIndex(), KRToolbarView::PodcastTab);
    EXPECT_TRUE(toolbar->toolbarView()->podcastView());
}

TEST_P(ClassicToolbarTest, TheSpeakUpButtonPresentsTheSpeakUpScreenOnceAndItsCloseButtonTakesItAway) {
    startScreen();
    touches->tap(centreOf(*screen->outlets().speakUpButton));
    auto presented = screen->speakUpController();
    ASSERT_TRUE(presented);
    ASSERT_TRUE(presented->view()->superview());
    ui::ViewPtr backing = presented->view()->superview()->sharedPtr();
    EXPECT_EQ(backing->superview(), screen->view().get());
    EXPECT_LE(presented->view()->frame().maxX(), GetParam().screen.width);
    ASSERT_TRUE(presented->context());
    EXPECT_EQ(presented->context()->channelName, screen->channelPicker()->selectedChannel()->channelName);
    animationsEnd();

    // The screen covers this one: a second press does not reach the button.
    touches->tap(centreOf(*screen->outlets().speakUpButton));
    EXPECT_EQ(screen->speakUpController(), presented);

    auto close = std::dynamic_pointer_cast<ui::Button>(backing->subviews().back());
    ASSERT_TRUE(close);
    touches->tap(centreOf(*close));
    animationsEnd();
    EXPECT_FALSE(backing->superview()); // the backing view left the screen

    touches->tap(centreOf(*screen->outlets().speakUpButton));
    ASSERT_TRUE(screen->speakUpController());
    EXPECT_NE(screen->speakUpController(), presented);
}

TEST_P(ClassicToolbarTest, TheSpeakUpTabPresentsOverTheScreenWithoutKeepingItAlive) {
    startScreen();
    auto bar = toolbar->toolbarView();
    EXPECT_EQ(bar->ownerViewController(), screen);
    bar->selectButtonIndex(KRToolbarView::SpeakUpTab);
    auto host = std::dynamic_pointer_cast<KRToolbarSpeakUpHost>(bar->speakUpPanel());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->panel()->ownerViewController(), screen);
    // The fixture checks that the screen goes with its last owner.
}

// Ads keep away for a while after every touch of the listener in the open toolbar, and a banner
// that comes as a finger goes down lets that touch through to what lay there before it.
TEST_P(ClassicToolbarTest, TouchesInTheOpenToolbarKeepAdsAwayAndANewBannerLetsThemThrough) {
    startScreen();
    auto& ads = KRAdManager::sharedManager();
    ASSERT_TRUE(settle([&] { return ads.adHeader().has_value(); })); // the settings document answered
    ASSERT_GT(ads.timeAfterAction(), 0);
    ASSERT_TRUE(bandShown());
    touches->tap(centreOf(*screen->bandImageScroller()));
    ASSERT_TRUE(settle([&] { return toolbar->dragContainer()->dragMode(); }));
    animationsEnd();

    // A touch on the open panel, away from the tabs, postpones the next ad as a tab's tap does.
    const auto& follow = toolbar->dragContainer()->followView();
    const ui::Rect panel = follow->convertRectTo(follow->bounds(), screen->view().get());
    const ui::Point onPanel{panel.midX(), panel.maxY() - 40};
    const ui::View* hit = screen->view()->hitTest(onPanel);
    ASSERT_TRUE(hit && hit->isDescendantOf(follow.get()) &&
                !hit->isDescendantOf(toolbar->toolbarView().get()));
    // Late enough for the pause after the touch to end after the first ad's time (not yet due).
    const double before = ads.showAdAtTime().value_or(0);
    loop->advance(std::max(0.0, before - ads.timeAfterAction() - loop->now()) + 1);
    ASSERT_LT(before, loop->now() + ads.timeAfterAction());
    ASSERT_FALSE(screen->adContainerView());
    const double touched = loop->now();
    touches->tap(onPanel);
    EXPECT_EQ(ads.showAdAtTime().value_or(0) - before, touched + ads.timeAfterAction() - before);

    // A banner arrives over the panel: the tap aimed at the panel is the panel's, not the ad's.
    int adTaps = 0;
    auto banner = ui::make<ui::View>();
    banner->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& tap) {
        if (tap.state() == ui::GestureState::Ended) ++adTaps;
    }));
    screen->showAdView(banner, {320, 320});
    ASSERT_TRUE(screen->adContainerView());
    const ui::Point onBanner = centreOf(*banner);
    ASSERT_TRUE(panel.contains(onBanner));
    loop->advance(KRClassicAdSpace::TouchDelay / 5);
    const double tapped = loop->now();
    touches->tap(onBanner);
    EXPECT_EQ(adTaps, 0);
    EXPECT_EQ(ads.showAdAtTime().value_or(0) - before, tapped + ads.timeAfterAction() - before);
    // Once the listener has had time to see it, the banner is the one tapped.
    loop->advance(KRClassicAdSpace::TouchDelay);
    touches->tap(onBanner);
    EXPECT_EQ(adTaps, 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, ClassicToolbarTest,
                         ::testing::Values(Device{"Phone", {320, 568}, 16.5, 64},
                                           Device{"Tablet", {768, 1024}, 33, 128}),
                         [](const auto& device) { return std::string(device.param.name); });

} // namespace
