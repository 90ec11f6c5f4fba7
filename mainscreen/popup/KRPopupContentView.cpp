/*
 * Builds the popup panel from the "popup" layout file, finds its scrollers, web view and bottom
 * bar by tag, and carries traffic between page and app. Before each showing, updateBeforeDisplay()
 * blanks the page and then shows either the attached native view or the address with the platform
 * and version query added. Navigations to the bridge scheme are caught in shouldStartNavigation(),
 * checked against the broadcaster's origins, and run by runCommand(), which calls the host's
 * blocks or acts itself. Calls into the page go through evaluateScript, and pagePodcast_ records
 * what the page shows, so showPodcastStateInPage() sends only the toggles that differ. Blocks kept
 * by subviews and timers hold the panel weakly.
 */
#include "mainscreen/popup/KRPopupContentView.hpp"

#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/popup/KRMetadataScrollModel.hpp"
#include "mainscreen/popup/KRPopupContentCollectionView.hpp"
#include "mainscreen/popup/KRPopupTitleCollectionView.hpp"
#include "mainscreen/popup/KRShareSheet.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Settings.hpp"
#include "platform/Url.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "radio/app/AppInfo.hpp"
#include "radio/shell/KRAppDelegate.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "ui/Animation.hpp"
#include "ui/Application.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/Screen.hpp"
#include "ui/WebBrowserViewController.hpp"

namespace {
// The bar's shadow falls upwards onto the page.
constexpr double ShadowOpacity = 0.3, ShadowRadius = 3;
constexpr ui::Size ShadowOffset{0, -2};

// Returns the raw, still escaped value; a missing key and an empty value both give "".
std::string parameter(const KRBridgeParameters& parameters, const std::string& key) {
    auto found = parameters.find(key);
    return found == parameters.end() ? std::string() : found->second;
}

// Unescaped as UTF-8; "" when missing or badly escaped.
std::string unescaped(const KRBridgeParameters& parameters, const std::string& key) {
    return platform::unescapePercent(parameter(parameters, key)).value_or("");
}

// Only http and https addresses are shown in the app's own browser; every other scheme goes to
// openOutside.
bool isWebAddress(const std::string& url) {
    const std::string scheme = ui::urlScheme(url);
    return scheme == "http" || scheme == "https";
}
} // namespace

std::shared_ptr<KRPopupContentView> KRPopupContentView::fromLayout(const ui::Rect& frame) {
    ui::WebView::registerBridgeScheme(KRPopupBridge::Scheme);
    auto panel = ui::make<KRPopupContentView>(frame);
    ui::LayoutBindings bindings;
    // If the load fails, the panel has no content: setUp() then finds no tagged views, logs the
    // missing parts, and leaves the scrollers uncoupled.
    if (auto loaded = ui::LayoutLoader::load("popup", bindings)) {
        // Laid out at its drawn size; it follows the panel's size from the first layout on.
        if (!frame.isEmpty()) loaded.root->setFrame(ui::Rect({0, 0}, frame.size));
        panel->content_ = loaded.root;
        panel->addSubview(loaded.root);
    }
    // Must follow the load, because setUp() finds its parts by tag among the loaded tree.
    panel->setUp();
    return panel;
}

KRPopupContentView::KRPopupContentView(const ui::Rect& frame)
    : View(frame) {
    ui::WebView::registerBridgeScheme(KRPopupBridge::Scheme);
}

KRPopupContentView::~KRPopupContentView() {
    if (webView_) webView_->stopLoading();
}

void KRPopupContentView::setUp() {
    // dynamic_pointer_cast yields null when a tag is missing or names a view of another class, and
    // each later use checks for that. The scrollers and the bar are held weakly because the
    // content tree owns them.
    titleScroller_ = std::dynamic_pointer_cast<KRPopupTitleCollectionView>(viewWithTag(TitleScrollerTag));
    contentScroller_ =
        std::dynamic_pointer_cast<KRPopupContentCollectionView>(viewWithTag(ContentScrollerTag));
    webView_ = std::dynamic_pointer_cast<ui::WebView>(viewWithTag(WebViewTag));
    bottomBar_ = std::dynamic_pointer_cast<KRMetadataBottomView>(viewWithTag(BottomBarTag));
    if (!webView_ || !bottomBar_.lock())
        platform::log("KRPopupContentView: the popup layout lacks its web view or bottom bar");
    std::weak_ptr<KRPopupContentView> weak = std::static_pointer_cast<KRPopupContentView>(sharedPtr());
    if (webView_) {
        // Same aliasing pattern as the scrollers: the web view's delegate pointer shares the
        // panel's ownership without a second owner.
        webView_->setDelegate(
            std::shared_ptr<ui::WebViewDelegate>(sharedPtr(), static_cast<ui::WebViewDelegate*>(this)));
        webView_->setBackgroundColor(ui::Color::clear());
        webView_->setOpaque(false);
    }
    if (auto bar = bottomBar_.lock()) {
        // The bar's margins, gaps and button double on a tablet, and so does the bar itself; its
        // lines would have no height left otherwise.
        if (ui::isTablet()) {
            // Example: a phone bar at y 600 and 50 high becomes y 550 and 100 high, keeping its
            // bottom edge at 650, and the web view gives up the same 50 at its bottom.
            const ui::Rect phone = bar->frame();
            bar->setFrame({phone.x(), phone.y() - phone.height(), phone.width(), 2 * phone.height()});
            if (webView_) {
                const ui::Rect page = webView_->frame();
                webView_->setFrame({page.x(), page.y(), page.width(), page.height() - phone.height()});
            }
        }
        bar->setShadow(ui::Color::black(), ShadowOffset, ShadowOpacity, ShadowRadius);
        bar->setUserInteractionEnabled(true);
        // Stored in closeTap_; the recognizer reaches the panel only through the weak pointer.
        closeTap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            if (auto self = weak.lock()) self->bottomBarTapped(tap);
        });
        if (auto close = bar->closeButton()) {
            close->setUserInteractionEnabled(true);
            close->addGestureRecognizer(closeTap_);
        }
        // The bar lives in this panel: its blocks hold the panel weakly.
        bar->onPauseButtonToggle = [weak] {
            if (auto self = weak.lock()) self->showPodcastStateInPage();
        };
        bar->shouldStopWebAudio = [weak] {
            if (auto self = weak.lock()) self->stopWebAudio();
        };
    }
    // The panel owns the model and the scroll manager, while each scroller holds them weakly, so
    // they live as long as the panel does.
    model_ = std::make_shared<KRMetadataScrollModel>();
    scrollManager_ = std::make_shared<KRSynchronizedScrollManager>();
    // The model is set before configure() because configure() reloads data and counts the model's
    // items. Capturing this is fine here because the lambda runs only inside setUp().
    auto couple = [this](const std::shared_ptr<KRPopupCollectionView>& scroller) {
        if (!scroller) return;
        scroller->setModel(model_);
        scroller->configure();
        scroller->setSynchonizedScrollDelegate(scrollManager_);
        scrollManager_->addScroller(scroller);
    };
    couple(titleScroller_.lock());
    couple(contentScroller_.lock());
    // Added after the layout tree so that it lies above it; layoutSubviews() centres it.
    activityIndicator_ = ui::make<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::Gray);
    activityIndicator_->setHidesWhenStopped(true);
    addSubview(activityIndicator_);
    setNeedsLayout();
}

void KRPopupContentView::layoutSubviews() {
    if (content_) content_->setFrame(bounds()); // the layout file's content follows the panel
    if (activityIndicator_) {
        // Centred at its natural size: bounds of 320×480 and a 20×20 spinner give an origin of
        // (150, 230).
        const ui::Size size = activityIndicator_->sizeThatFits({});
        activityIndicator_->setFrame({(bounds().width() - size.width) / 2,
                                      (bounds().height() - size.height) / 2, size.width, size.height});
    }
    // An attached native view keeps the web view's frame, so it follows any relayout of the panel.
    if (attachView_ && webView_) attachView_->setFrame(webView_->frame());
}

void KRPopupContentView::updateBeforeDisplay() {
    updateBottomBarState();
    if (!webView_) return;
    // A blank page clears the page shown before. A view that has shown none has no engine yet, which
    // the blank page would start (its libraries and processes) for nothing.
    if (webView_->engine()) webView_->loadUrl("about:blank");
    // Stops a spinner left running by the previous page.
    activityIndicator_->stopAnimating();
    if (attachView_) {
        // Pages lie above everything drawn: the page steps aside for the native view, which takes
        // its place in the panel.
        webView_->setHidden(true);
        attachView_->setFrame(webView_->frame());
        // Inserted into the web view's own parent just above it, so it takes the page's place in
        // the stacking order.
        if (auto* parent = webView_->superview()) parent->insertSubviewAbove(attachView_, webView_.get());
        // While a view is attached, any address set is not loaded.
        return;
    }
    webView_->setHidden(false);
    // With neither an attached view nor an address, the blank page stays.
    if (!url_) return;
    webView_->loadUrl(KRPopupBridge::pageAddress(*url_, appinfo::shortVersion()));
    // Runs until the page says otherwise; finishing or failing to load leaves it.
    activityIndicator_->startAnimating();
}

// Removal happens at once, but the new view joins the hierarchy only at the next
// updateBeforeDisplay(). An empty pointer clears the attachment, so the next display shows the
// page again.
void KRPopupContentView::attachContentView(ui::ViewPtr view) {
    if (attachView_) attachView_->removeFromSuperview();
    attachView_ = std::move(view);
}

void KRPopupContentView::stopWebAudio() {
    if (!webView_) return;
    webView_->evaluateScript(KRPopupBridge::StopMediaCall, [](std::optional<std::string> result) {
        platform::logf("stopWebAudio = %s", result ? result->c_str() : "(failed)");
    });
}

void KRPopupContentView::showPodcastStateInPage() {
    // playing holds the bundle's podcast id only when the shared offline player exists and plays.
    // Otherwise it stays nullopt, and togglesToShow compares this with what the page was last
    // known to show.
    std::optional<std::string> playing;
    if (podcastBundle_ && KROfflinePlayer::exists() && KROfflinePlayer::sharedPlayer().isPlaying())
        playing = podcastBundle_->podcastId;
    for (const std::string& id : pagePodcast_.togglesToShow(playing)) {
        // The state is recorded as toggled before the script is sent, even when no web view
        // exists.
        pagePodcast_.toggled(id);
        platform::logf("Toggle podcast %s", id.c_str());
        const std::string call = KRPopupBridge::togglePodcastCall(id);
        platform::logf("Calling JS -> %s", call.c_str());
        if (!webView_) continue;
        webView_->evaluateScript(call, [](std::optional<std::string> result) {
            platform::logf("Result = %s", result ? result->c_str() : "(failed)");
        });
    }
}

void KRPopupContentView::updateBottomBarState() {
    if (auto bar = bottomBar_.lock()) bar->updatePlayPauseButton();
}

void KRPopupContentView::updateBottomBarWithPodcastTitle(const std::string& title) {
    auto bar = bottomBar_.lock();
    if (!bar) return;
    // The bar slides down by its own height (y 600, height 50 moves to y 650), takes the title in
    // the completion, and slides back to the saved frame.
    const ui::Rect before = bar->frame();
    std::weak_ptr<KRMetadataBottomView> weakBar = bar;
    ui::animate(
        TitleSlideDuration,
        [&] {
            bar->setFrame({before.x(), before.y() + before.height(), before.width(), before.height()});
        },
        [weakBar, before, title](bool) {
            auto shown = weakBar.lock();
            if (!shown) return;
            shown->updateWithPodcastTitle(title);
            ui::animate(TitleSlideDuration, [&] { shown->setFrame(before); });
        });
}

void KRPopupContentView::enableRotation(bool enable) {
    platform::logf("--->Enable Rotation: %d", enable ? 1 : 0);
    KRAppDelegate* app = KRAppDelegate::current();
    if (enable) {
        if (app) app->setIsVideoInFullScreenMode(true);
        return;
    }
    if (app) app->setIsVideoInFullScreenMode(false);
    // A controller that comes and goes makes the window apply the portrait-only rule again.
    if (auto root = rootViewController(); root && !root->presentedViewController()) {
        root->presentViewController(std::make_shared<ui::ViewController>(), false);
        root->dismissViewController(false);
    }
    std::weak_ptr<KRPopupContentView> weak = std::static_pointer_cast<KRPopupContentView>(sharedPtr());
    // The relayout request waits RelayoutDelay on the main run loop and holds the panel weakly, so
    // a panel freed meanwhile does nothing.
    platform::RunLoop::main().after(RelayoutDelay, [weak] {
        auto self = weak.lock();
        if (self && self->onRelayoutRequired) self->onRelayoutRequired();
    });
}

void KRPopupContentView::videoWillEnterFullScreen() {
    platform::log("Received notification: video did enter full screen");
    // Landscape is allowed only while the panel is fully opaque (alpha exactly 1); leaving full
    // screen always restores portrait.
    if (alpha() == 1) enableRotation(true);
}

void KRPopupContentView::videoWillExitFullScreen() {
    platform::log("Received notification: video will exit full screen");
    enableRotation(false);
}

void KRPopupContentView::bottomBarTapped(ui::GestureRecognizer& recognizer) {
    // Only a tap that has ended counts. Portrait is restored before the host's close block runs.
    if (recognizer.state() != ui::GestureState::Ended) return;
    enableRotation(false);
    if (onCloseButttonTapped) onCloseButttonTapped();
}

void KRPopupContentView::showShareSheet(const std::string& message, const std::optional<std::string>& url) {
    auto root = rootViewController();
    if (!root) {
        platform::log("KRPopupContentView: no view controller to show the share sheet");
        return;
    }
    root->presentViewController(std::make_shared<KRShareSheet>(message, url), true);
}

bool KRPopupContentView::shouldStartNavigation(ui::WebView& view, const ui::NavigationRequest& request) {
    // Navigations of other web views proceed untouched.
    if (&view != webView_.get()) return true;
    auto command = KRPopupBridge::parseCommand(request.url);
    // Any address outside the bridge scheme loads normally.
    if (!command) return true;
    // What the panel was given to show is no reason to obey it: only the broadcaster's own origins.
    std::vector<std::string> trusted = trustedPageAddresses_;
    // The web host setting is read on every request, so a changed setting applies at once.
    trusted.push_back(platform::Settings::shared().get(platform::setting::WebHost));
    if (auto why = KRPopupBridge::refusal(request, trusted)) {
        platform::logf("Popup bridge: dropped \"%s\": %s", command->name.c_str(), why->c_str());
        // A bridge address never loads: whether refused or run, the navigation is cancelled.
        return false;
    }
    runCommand(command->name, command->parameters);
    return false;
}

void KRPopupContentView::runCommand(const std::string& name, const KRBridgeParameters& parameters) {
    // Commands are matched by the address's host part; an unknown name is only logged.
    if (name == "pausePodcast") {
        pagePodcast_.pagePaused();
        if (onPodcastPaused) onPodcastPaused(std::nullopt);
    } else if (name == "playPodcast") {
        // podcastId is recorded still escaped, and the host's block gets every parameter as the
        // page wrote it.
        pagePodcast_.pagePlayed(parameter(parameters, "podcastId"));
        if (onPodcastPlayed) onPodcastPlayed(parameters);
    } else if (name == "pauseStream" || name == "stopStream") {
        if (onPauseStream) onPauseStream();
    } else if (name == "openExternalUrl") {
        // A badly escaped or empty address is dropped without a log line.
        auto url = platform::unescapePercent(parameter(parameters, "url"));
        if (!url || url->empty()) return;
        auto root = rootViewController();
        // A web address opens in the in-app browser only when a presenter is set; otherwise, like
        // any other scheme, it goes to openOutside.
        if (isWebAddress(*url) && root)
            root->presentViewController(std::make_shared<ui::WebBrowserViewController>(*url), true);
        else
            KRInAppBrowser::openOutside(*url); // only the allowed schemes leave the app
    } else if (name == "openShareDialog") {
        const std::string message = unescaped(parameters, "message");
        const std::string text = unescaped(parameters, "url");
        std::optional<std::string> url;
        // The address is shared only if it parses and its scheme is in the application's allowed
        // list; otherwise the message is shared alone.
        if (auto parsed = platform::Url::parse(text);
            parsed && ui::Application::allowedSchemes().count(parsed->scheme))
            url = text;
        else if (!text.empty())
            platform::log(
                "Popup bridge: the shared address is not one the app opens; sharing the message alone");
        showShareSheet(message, url);
    } else if (name == "spinner") {
        // Only the exact text "true" shows the spinner; any other value, a missing one included,
        // hides it.
        if (parameter(parameters, "show") == "true")
            activityIndicator_->startAnimating();
        else
            activityIndicator_->stopAnimating();
    } else if (name == "enableVideoRotation") {
        // As with the spinner, only "true" enables rotation; anything else restores portrait.
        enableRotation(parameter(parameters, "enable") == "true");
    } else {
        platform::logf("Popup bridge: unknown command \"%s\"", name.c_str());
    }
}

void KRPopupContentView::didFinishLoad(ui::WebView&) {
    platform::log("webViewDidFinishLoad");
    // Tells the page podcast state that a new document has loaded, so later toggles are worked out
    // against it.
    pagePodcast_.pageLoaded();
}

void KRPopupContentView::didFailLoad(ui::WebView&, const std::string& error) {
    platform::logf("webDidError: %s", error.c_str());
}

void KRPopupContentView::didEnterFullScreen(ui::WebView& view) {
    // Full-screen events from other web views are ignored.
    if (&view == webView_.get()) videoWillEnterFullScreen();
}

void KRPopupContentView::didExitFullScreen(ui::WebView& view) {
    if (&view == webView_.get()) videoWillExitFullScreen();
}
