/*
 * Tests the popup panel that the drawer layout file builds. They cover outlet and action binding,
 * how an address is loaded, native views taking the page's place, the page bridge's commands and
 * who may send them, full-screen reporting, external addresses, share sheets, the bottom bar's
 * blocks and the paired scrollers. Most tests use the fixture's panel, laid out at 320x568 on a
 * root controller, whose blocks count into the shared record. The fixture's pageNavigates feeds
 * one link-clicked navigation into the web view. Its result says whether the web view would follow
 * it: false for a bridge command, true for an ordinary page.
 */
#include "PopupFixture.hpp"
#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/popup/KRMetadataScrollModel.hpp"
#include "mainscreen/popup/KRPopupContentCollectionView.hpp"
#include "mainscreen/popup/KRPopupTitleCollectionView.hpp"
#include "mainscreen/popup/KRShareSheet.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "mainscreen/timeline/KRContentTitleView.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"
#include "mainscreen/timeline/KRTimelineContainerView.hpp"
#include "radio/app/AppInfo.hpp"
#include "ui/AlertView.hpp"
#include "ui/BlurView.hpp"
#include "ui/Button.hpp"
#include "ui/ImageView.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/TouchDriver.hpp"
#include "ui/WebBrowserViewController.hpp"

#include <cmath>

namespace {

using Frame = ui::NavigationFrame;

// The drawer screen binds every view its code names; the popup inside comes with its own content.
TEST(PopupLayoutTest, TheDrawerScreensFileNamesEveryOutletAndHoldsThePopup) {
    platform::ScopedManualRunLoop loop;
    // Called before loading so the loader can build the screen's own view classes by the names the
    // layout file uses.
    registerMainScreenLayoutClasses();
    // Outlets are held weakly, so lock() succeeds only for views that the loaded hierarchy keeps
    // alive.
    std::weak_ptr<KRWallpaperView> wallpaper;
    std::weak_ptr<ui::ImageView> logo, handle, overlay;
    std::weak_ptr<ui::View> buttons, controller;
    std::weak_ptr<KRContentTitleView> titles;
    std::weak_ptr<KRContentContainerView> content;
    std::weak_ptr<KRTimelineContainerView> timeline;
    std::weak_ptr<ui::Button> pause;
    std::weak_ptr<KRPopupContentView> popup;
    std::weak_ptr<ui::BlurView> blur;
    int opened = 0, pressed = 0;
    ui::LayoutBindings b;
    b.outlet("wallpaperView", wallpaper);
    b.outlet("channelImageView", logo);
    b.outlet("drawerOpenImage", handle);
    b.outlet("overlayImage", overlay);
    b.outlet("channelButtonContainer", buttons);
    b.outlet("channelControllerView", controller);
    b.outlet("channelTitleView", titles);
    b.outlet("contentContainer", content);
    b.outlet("timelineContainer", timeline);
    b.outlet("pauseButton", pause);
    b.outlet("popupContentView", popup);
    b.outlet("blurView", blur);
    b.action("drawerOpenPressed", [&](ui::Control&) { ++opened; });
    b.action("pauseButtonPressed", [&](ui::Control&) { ++pressed; });
    // The result converts to false on failure and carries the loader's error text for the
    // assertion message.
    auto loaded = ui::LayoutLoader::load("drawer", b);
    ASSERT_TRUE(loaded) << loaded.error;
    auto panel = popup.lock();
    ASSERT_TRUE(panel);
    // The panel starts hidden and fully transparent, so showing it is left to the drawer.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->alpha(), 0);
    ASSERT_TRUE(panel->webView());
    ASSERT_TRUE(panel->bottomBar());
    auto title = panel->titleScroller();
    auto pages = panel->contentScroller();
    ASSERT_TRUE(title && pages);
    EXPECT_TRUE(title->isHidden() && pages->isHidden()); // stand-ins, not shown
    // Both scrollers are registered with one manager, which is what makes them move together.
    EXPECT_EQ(panel->scrollManager()->scrollers().size(), 2u);
    auto blurView = blur.lock();
    auto pauseButton = pause.lock();
    ASSERT_TRUE(blurView && pauseButton);
    EXPECT_EQ(blurView->alpha(), 0);
    // Sending TouchUpInside runs the action bound to "pauseButtonPressed" exactly once, without
    // any touch handling.
    pauseButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(pressed, 1);

    // A taller screen: the panel's content follows, the bar stays at the bottom.
    panel->setFrame({0, 0, 768, 1024});
    panel->layoutIfNeeded();
    EXPECT_EQ(panel->bottomBar()->frame().maxY(), 1024);
    EXPECT_EQ(panel->webView()->frame().width(), 768);
    EXPECT_EQ(panel->activityIndicator()->center(), ui::Point(384, 512));
}

class PopupContentViewTest : public PopupFixture {};

TEST_F(PopupContentViewTest, AnAddressLoadsWithPlatformAndVersionAndTheSpinnerRuns) {
    // The address already has a query, so updateBeforeDisplay appends the platform and app version
    // with "&" rather than "?".
    popup->setUrl("http://127.0.0.1:8642/podcast?channel=p1");
    popup->updateBeforeDisplay();
    EXPECT_EQ(popup->webView()->url(),
              "http://127.0.0.1:8642/podcast?channel=p1&platform=ios&appversion=" + appinfo::shortVersion());
    EXPECT_FALSE(popup->webView()->isHidden());
    EXPECT_TRUE(popup->activityIndicator()->isAnimating());
    // Neither a finished nor a failed load stops the spinner; a failure is only logged with its
    // reason.
    popup->webView()->finishLoad();
    popup->webView()->failLoad("gone");
    EXPECT_TRUE(popup->activityIndicator()->isAnimating()); // only the page stops it
    EXPECT_TRUE(log.contains("webDidError: gone"));
}

// The engine's loads, as the window's would make them.
struct LoadRecorder : ui::WebEngine {
    // This refers to the test's vector, so the recorder must not outlive the test body.
    std::vector<std::string>& loads;
    explicit LoadRecorder(std::vector<std::string>& l)
        : loads(l) {}
    void load(ui::WebView&, const std::string& url) override { loads.push_back(url); }
    void loadHtml(ui::WebView&, const std::string&, const std::string& baseUrl) override {
        loads.push_back(baseUrl);
    }
};

// A native view takes the page's place, and the page it showed goes with a blank one; a view that
// has shown none starts no engine for a blank page.
TEST_F(PopupContentViewTest, AnAttachedViewTakesThePagesPlace) {
    std::vector<std::string> loads;
    ui::WebView::setEngineFactory([&] { return std::make_shared<LoadRecorder>(loads); });
    // The guard clears the factory even when an ASSERT returns early, so later tests never get a
    // recorder that points at a destroyed vector.
    struct Uninstall {
        ~Uninstall() { ui::WebView::setEngineFactory(nullptr); }
    } uninstall;
    auto first = ui::make<ui::View>();
    popup->attachContentView(first);
    popup->updateBeforeDisplay();
    // The attached view takes the web view's frame, and the web view stays hidden with no engine
    // created, no load and no spinner.
    EXPECT_EQ(first->frame(), popup->webView()->frame());
    EXPECT_TRUE(popup->webView()->isHidden());
    EXPECT_EQ(popup->webView()->engine(), nullptr) << "the engine started for a blank page";
    EXPECT_TRUE(loads.empty());
    EXPECT_FALSE(popup->activityIndicator()->isAnimating());
    auto second = ui::make<ui::View>();
    // Attaching a second view removes the first from its superview, so at most one view is
    // attached at a time.
    popup->attachContentView(second);
    EXPECT_EQ(first->superview(), nullptr);
    // Passing nullptr detaches, and the next address shows the web view again and makes exactly
    // one load.
    popup->attachContentView(nullptr);
    popup->setUrl("http://127.0.0.1:8642/news");
    popup->updateBeforeDisplay();
    EXPECT_FALSE(popup->webView()->isHidden());
    ASSERT_EQ(loads.size(), 1u);

    // The web view has shown a page by now, so attaching replaces that page with "about:blank".
    popup->attachContentView(second);
    popup->updateBeforeDisplay();
    EXPECT_TRUE(popup->webView()->isHidden());
    EXPECT_EQ(loads.back(), "about:blank");
    EXPECT_EQ(popup->webView()->url(), "about:blank");
}

TEST_F(PopupContentViewTest, EachCommandReachesItsBlockAndNeverLoads) {
    popup->setUrl("http://127.0.0.1:8642/podcast?channel=p1");
    popup->updateBeforeDisplay();
    const std::string shown = popup->webView()->url();
    EXPECT_FALSE(
        pageNavigates("rorurudade://playPodcast?podcastId=7&title=A%20B&path=http%3A%2F%2Fx%2Fe.mp3"));
    ASSERT_EQ(record->played.size(), 1u);
    // The bridge hands on each parameter still percent-encoded, so "A%20B" arrives unchanged.
    EXPECT_EQ(record->played[0].at("title"), "A%20B"); // the host unescapes
    EXPECT_EQ(record->played[0].at("podcastId"), "7");
    EXPECT_FALSE(pageNavigates("rorurudade://pausePodcast"));
    ASSERT_EQ(record->paused.size(), 1u);
    // A command without a query gives the pause block an empty optional.
    EXPECT_FALSE(record->paused[0]);
    EXPECT_FALSE(pageNavigates("rorurudade://pauseStream"));
    EXPECT_FALSE(pageNavigates("rorurudade://stopStream"));
    // pauseStream and stopStream both reach onPauseStream, hence two counts from two commands.
    EXPECT_EQ(record->pausedStream, 2);
    EXPECT_FALSE(pageNavigates("rorurudade://launchRockets?now=1"));
    EXPECT_TRUE(log.contains("unknown command \"launchRockets\""));
    // No command, not even an unknown one, changes the shown address.
    EXPECT_EQ(popup->webView()->url(), shown);
    EXPECT_TRUE(pageNavigates("http://127.0.0.1:8642/episode/7"));
}

TEST_F(PopupContentViewTest, CommandsFromInnerFramesAndOtherOriginsAreDropped) {
    // Three refusals, each logged once: an inner frame, a main frame whose page is on another
    // origin, and a new window.
    EXPECT_FALSE(pageNavigates("rorurudade://stopStream", Frame::Inner));
    EXPECT_FALSE(pageNavigates("rorurudade://stopStream", Frame::Main, "http://ads.example/frame"));
    EXPECT_FALSE(pageNavigates("rorurudade://playPodcast?podcastId=1", Frame::NewWindow));
    EXPECT_EQ(record->pausedStream, 0);
    EXPECT_TRUE(record->played.empty());
    EXPECT_EQ(log.count("Popup bridge: dropped"), 3u);
}

TEST_F(PopupContentViewTest, PagesOfTheOriginsTheHostNamesCommandTheAppAndPagesItWasMerelyGivenDoNot) {
    const std::string pages = "http://127.0.0.1:8700/pages/podcast.html?channel=1";
    const std::string episode = "http://127.0.0.1:8700/pages/episode/7.html";
    const std::string sponsor = "http://127.0.0.1:8701/sponsor.html";
    // The origin is refused until setTrustedPageAddresses names it. Refusals: here, the sponsor
    // page below (other port) and the inner frame, three in all.
    EXPECT_FALSE(pageNavigates("rorurudade://stopStream", Frame::Main, pages)) << "not named yet";
    popup->setTrustedPageAddresses({pages});
    // Loading an address into the panel trusts nothing: the sponsor's site stays refused.
    popup->setUrl(sponsor);
    popup->updateBeforeDisplay();
    EXPECT_FALSE(pageNavigates("rorurudade://stopStream", Frame::Main, popup->webView()->url()));
    // A page of the named origin counts whatever the panel was given, an episode page there too.
    EXPECT_FALSE(pageNavigates("rorurudade://spinner?show=false", Frame::Main, episode));
    EXPECT_FALSE(popup->activityIndicator()->isAnimating());
    EXPECT_FALSE(pageNavigates("rorurudade://stopStream", Frame::Inner, pages));
    EXPECT_EQ(record->pausedStream, 0);
    EXPECT_FALSE(pageNavigates("rorurudade://stopStream", Frame::Main, pages));
    EXPECT_EQ(record->pausedStream, 1);
    EXPECT_EQ(log.count("Popup bridge: dropped"), 3u);
    EXPECT_TRUE(log.contains("Popup bridge: dropped \"stopStream\": sent by a page of another origin"));
}

// Rows alternate a "true" with a non-matching value, so every row changes the state. Only
// lowercase "true" shows the spinner; "TRUE", a missing value and "1" hide it.
TEST_F(PopupContentViewTest, TheSpinnerFollowsTheExactWordTrue) {
    const struct {
        std::string url;
        bool spinning;
    } cases[] = {{"rorurudade://spinner?show=true", true}, {"rorurudade://spinner?show=TRUE", false},
                 {"rorurudade://spinner?show=true", true}, {"rorurudade://spinner", false},
                 {"rorurudade://spinner?show=true", true}, {"rorurudade://spinner?show=1", false}};
    for (const auto& c : cases) {
        pageNavigates(c.url);
        EXPECT_EQ(popup->activityIndicator()->isAnimating(), c.spinning) << c.url;
        // Hiding follows stopping, so the indicator is visible only while it spins.
        EXPECT_EQ(popup->activityIndicator()->isHidden(), !c.spinning) << c.url;
    }
}

TEST_F(PopupContentViewTest, RotationFollowsThePageAndFullScreenVideoOfAFullyShownPopup) {
    pageNavigates("rorurudade://enableVideoRotation?enable=true");
    EXPECT_TRUE(app.isVideoInFullScreenMode());
    // Anything but "true" turns the mode off, "yes" included.
    pageNavigates("rorurudade://enableVideoRotation?enable=yes");
    EXPECT_FALSE(app.isVideoInFullScreenMode());
    EXPECT_EQ(root->presentedViewController(), nullptr); // the portrait step came and went
    // The relayout block fires only once RelayoutDelay has passed: 0.01 s short gives 0, and 0.02
    // s more gives 1.
    loop->advance(KRPopupContentView::RelayoutDelay - 0.01);
    EXPECT_EQ(record->relayouts, 0);
    loop->advance(0.02);
    EXPECT_EQ(record->relayouts, 1);

    // Full screen is passed on to the app only while the panel is fully opaque; at alpha 0.5 it is
    // ignored.
    popup->setAlpha(0.5); // fading in
    popup->webView()->setFullScreen(true);
    EXPECT_FALSE(app.isVideoInFullScreenMode());
    popup->webView()->setFullScreen(false);
    popup->setAlpha(1);
    popup->webView()->setFullScreen(true);
    EXPECT_TRUE(app.isVideoInFullScreenMode());
    popup->webView()->setFullScreen(false);
    EXPECT_FALSE(app.isVideoInFullScreenMode());

    // Another web view's full screen is not the popup's, even with the popup as its delegate.
    auto other = ui::make<ui::WebView>();
    // The aliasing constructor shares the popup's ownership while pointing at its delegate base.
    // The popup still ignores full screen from a web view that is not its own.
    other->setDelegate(
        std::shared_ptr<ui::WebViewDelegate>(popup, static_cast<ui::WebViewDelegate*>(popup.get())));
    other->setFullScreen(true);
    EXPECT_FALSE(app.isVideoInFullScreenMode());
}

TEST_F(PopupContentViewTest, ExternalAddressesGoThroughTheAllowList) {
    // An https address is decoded and shown in an in-app browser, not handed to the opener.
    pageNavigates("rorurudade://openExternalUrl?url=https%3A%2F%2Fradio.example%2Fa%3Fb%3D1");
    auto browser = std::dynamic_pointer_cast<ui::WebBrowserViewController>(root->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->url(), "https://radio.example/a?b=1");
    root->dismissViewController(false);
    pageNavigates("rorurudade://openExternalUrl?url=javascript%3Aalert(1)");
    pageNavigates("rorurudade://openExternalUrl?url=file%3A%2F%2F%2Fetc%2Fpasswd");
    pageNavigates("rorurudade://openExternalUrl?url=mailto%3Aredaksjon%40radio.example");
    pageNavigates("rorurudade://openExternalUrl");
    pageNavigates("rorurudade://openExternalUrl?url=%zz");
    // Only the mailto address reaches the opener and nothing stays presented. Across the four
    // refused requests (script, file, missing and badly encoded address), the log line appears
    // twice.
    EXPECT_EQ(opener->opened, std::vector<std::string>{"mailto:redaksjon@radio.example"});
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(log.count("not opening an address"), 2u);
}

// A page's mail link on a desktop without a mail program, and the share sheet's mail and browser
// choices without theirs: the listener is told, with the address to write to, and nothing is started.
TEST_F(PopupContentViewTest, AnAddressNoProgramOpensIsToldInAnAlert) {
    // canOpenScheme returns false for these schemes, so no program is found for mail or web links.
    opener->unhandled = {"mailto", "http"};
    const struct {
        std::function<void()> ask;
        std::string told;
    } cases[] = {
        {[&] { pageNavigates("rorurudade://openExternalUrl?url=mailto%3Atips%40skora.example"); },
         "Skriv til tips@skora.example fra e-posten din."},
        {[&] { std::make_shared<KRShareSheet>("Hør dette", "http://127.0.0.1:8642/e/1")->sendByEmail(); },
         "Det finnes ikke noe e-postprogram på maskinen."},
        {[&] { std::make_shared<KRShareSheet>("Hør dette", "http://127.0.0.1:8642/e/1")->openInBrowser(); },
         "Ingen app på maskinen kan åpne lenken."},
    };
    for (const auto& c : cases) {
        c.ask();
        auto alert = ui::AlertView::visibleAlert("Kan ikke åpne lenken");
        ASSERT_TRUE(alert) << c.told;
        EXPECT_NE(alert->message().find(c.told), std::string::npos) << alert->message();
        // Each alert is dismissed before the next case, so visibleAlert always finds the current
        // one.
        alert->dismissWithButtonIndex(0);
    }
    EXPECT_TRUE(opener->opened.empty());
    // The page's mailto link and the share sheet's mail choice each log once; the browser choice
    // logs nothing under this text.
    EXPECT_EQ(log.count("no program opens mailto addresses"), 2u);
    // A scheme the app never hands on is no listener's business: a log line, no alert.
    pageNavigates("rorurudade://openExternalUrl?url=file%3A%2F%2F%2Fetc%2Fpasswd");
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// The message is decoded, and an empty query gives an empty message. The address is kept only when
// it is one the app opens: the file address and the non-address become nullopt.
TEST_F(PopupContentViewTest, TheShareDialogSharesTheMessageAndAnAddressTheAppOpens) {
    const struct {
        std::string query, message;
        std::optional<std::string> url;
    } cases[] = {
        {"?message=Hør%20dette&url=http%3A%2F%2F127.0.0.1%3A8642%2Fe%2F1", "Hør dette",
         "http://127.0.0.1:8642/e/1"},
        {"?message=Only%20words", "Only words", std::nullopt},
        {"", "", std::nullopt},
        {"?message=m&url=file%3A%2F%2F%2Fetc%2Fpasswd", "m", std::nullopt},
        {"?message=m&url=not%20an%20address", "m", std::nullopt},
    };
    for (const auto& c : cases) {
        pageNavigates("rorurudade://openShareDialog" + c.query);
        auto sheet = std::dynamic_pointer_cast<KRShareSheet>(root->presentedViewController());
        ASSERT_TRUE(sheet) << c.query;
        EXPECT_EQ(sheet->message(), c.message) << c.query;
        EXPECT_EQ(sheet->url(), c.url) << c.query;
        // Dismissing without animation leaves the root free to present the next case's sheet.
        root->dismissViewController(false);
    }
}

// The bar tells the page of the episode's state where the page shows otherwise: here the page
// shows the episode it started playing, which no longer plays.
TEST_F(PopupContentViewTest, TheBarsBlocksTalkToThePageAndHoldThePanelWeakly) {
    auto bundle = std::make_shared<KRPodcastBundle>();
    bundle->podcastId = "9";
    popup->setPodcastBundle(bundle);
    popup->setUrl("http://127.0.0.1:8642/podcast?channel=p1");
    popup->updateBeforeDisplay();
    popup->webView()->finishLoad();
    auto bar = popup->bottomBar();
    ASSERT_TRUE(bar && bar->onPauseButtonToggle && bar->shouldStopWebAudio);
    // Three toggles make one call. The first finds the page showing nothing playing. After
    // playPodcast for "9", the page shows it playing while it does not, so the next toggle tells
    // the page. The third finds them agreeing again.
    bar->onPauseButtonToggle();
    EXPECT_FALSE(log.contains("Calling JS -> ")) << "the page shows nothing playing already";
    EXPECT_FALSE(pageNavigates("rorurudade://playPodcast?podcastId=9&path=x"));
    bar->onPauseButtonToggle();
    bar->onPauseButtonToggle();
    EXPECT_EQ(log.count(R"(Calling JS -> zemu.togglePodcastButtonState("9"))"), 1u);
    bar->shouldStopWebAudio();
    EXPECT_TRUE(log.contains("stopWebAudio = "));

    // Rotation is enabled so the close tap can be seen to clear full-screen mode as well as run
    // the close block.
    popup->enableRotation(true);
    const ui::Rect close =
        bar->closeButton()->convertRectTo(bar->closeButton()->bounds(), root->view().get());
    ui::TouchDriver(root->view(), &*loop).tap(close.center());
    EXPECT_EQ(record->closed, 1);
    EXPECT_FALSE(app.isVideoInFullScreenMode());

    // After the last strong reference goes, the panel is freed. This shows the bar's blocks do not
    // own it, and a later toggle must do nothing.
    std::weak_ptr<KRPopupContentView> weak = popup;
    root->view()->removeFromSuperview();
    popup->removeFromSuperview();
    popup.reset();
    EXPECT_TRUE(weak.expired());
    bar->onPauseButtonToggle(); // the panel is gone: nothing happens
}

TEST_F(PopupContentViewTest, ANewTitleSlidesTheBarOutAndBack) {
    auto bar = popup->bottomBar();
    const ui::Rect before = bar->frame();
    popup->updateBottomBarWithPodcastTitle("Morgensending");
    // Just after one slide duration, the title and podcast mode are set. One more duration brings
    // the bar back to its original frame.
    loop->advance(KRPopupContentView::TitleSlideDuration + 0.01);
    EXPECT_EQ(bar->trackTitle()->text(), "Morgensending");
    EXPECT_TRUE(bar->podcastMode());
    loop->advance(KRPopupContentView::TitleSlideDuration + 0.01);
    EXPECT_EQ(bar->frame(), before);
}

} // namespace

namespace {

// The stand-in scrollers move together by item and page at the end of a drag, within their items.
TEST_F(PopupContentViewTest, TheStandInScrollersMoveTogetherAndPageWithinTheirItems) {
    auto pages = popup->contentScroller();
    auto titles = popup->titleScroller();
    ASSERT_TRUE(pages && titles);
    // Both are unhidden before layout so they get real widths.
    pages->setHidden(false);
    titles->setHidden(false);
    popup->layoutIfNeeded();
    // The title scroller moves half its width per content page: content offset 2*page puts titles
    // at 2*title.
    const double page = pages->bounds().width(), title = titles->bounds().width() / 2;
    ASSERT_GT(page, 0);
    EXPECT_EQ(pages->numberOfItems(*pages, 0), KRMetadataScrollModel::ElementCount);
    pages->setContentOffset({2 * page, 0});
    EXPECT_DOUBLE_EQ(titles->contentOffset().x, 2 * title);

    const struct {
        double offset, velocity, target;
    } drags[] = {
        {2.3 * page, 0.5, 2 * page},  // rests on the nearest page
        {2.3 * page, 1.5, 3 * page},  // a flick goes one on
        {2.3 * page, -0.1, 1 * page}, // any move back goes one back
        {0.2 * page, -3, 0},          // never before the first
        {5 * page, 4, 5 * page},      // nor after the last
    };
    for (const auto& d : drags) {
        pages->setContentOffset({d.offset, 0});
        ui::Point target = pages->contentOffset();
        // The target depends on velocity. 2.3 pages at 0.5 rests on page 2, at 1.5 goes to page 3,
        // and any negative velocity goes to page 1. Targets are clamped to the first and last
        // page.
        pages->scrollViewWillEndDragging(*pages, {d.velocity, 0}, target);
        EXPECT_DOUBLE_EQ(target.x, d.target) << d.offset << " " << d.velocity;
    }
    auto empty = ui::make<KRPopupContentCollectionView>();
    // A freshly made view has no width, so the normalised position is NaN rather than a division
    // result.
    EXPECT_TRUE(std::isnan(empty->normalisedScrollPosition(10))); // no width, no position
}

} // namespace
