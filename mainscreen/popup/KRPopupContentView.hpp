#pragma once
// The panel that the drawer screen slides up over its blurred page. It shows either a web page of
// the broadcaster (the channel's podcast, news and video pages, an episode's info page) or a native
// view (the Speak Up panel), above the popup's bottom bar. For pages it is the bridge between page
// and app: the page asks for things by navigating to "rorurudade://COMMAND?QUERY", and the app
// calls the page's "zemu" object. Main thread only.
//
// The host (the drawer screen) sets the blocks and the presenter before it shows a page, then for
// each opening attaches a view or sets an address and calls updateBeforeDisplay(); closing calls
// stopWebAudio(). The blocks must hold the host weakly.
//
// Bridge commands count only when the main frame of a page on one of the broadcaster's origins sent
// them itself: the web host setting's and those of the addresses the host names for its pages (the
// catalogue's navigation pages). A page the panel was merely given elsewhere (a sponsor's site, an
// address a page handed over) shows, but its commands, like those of inner frames and redirects,
// are logged and dropped.

#include "mainscreen/popup/KRPagePodcastState.hpp"
#include "mainscreen/popup/KRPodcastBundle.hpp"
#include "mainscreen/popup/KRPopupBridge.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/View.hpp"
#include "ui/ViewController.hpp"
#include "ui/WebView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KRMetadataBottomView;
class KRMetadataScrollModel;
class KRPopupContentCollectionView;
class KRPopupTitleCollectionView;
class KRSynchronizedScrollManager;

class KRPopupContentView : public ui::View, public ui::WebViewDelegate {
public:
    // Tags of the subviews the popup's layout file gives the panel.
    static constexpr int TitleScrollerTag = 1000, ContentScrollerTag = 2000, WebViewTag = 400,
                         BottomBarTag = 200;
    // How long the bottom bar takes to slide out and back for a new title.
    static constexpr double TitleSlideDuration = 0.3;
    // After leaving full-screen video the screen lays itself out again once the portrait rule holds.
    static constexpr double RelayoutDelay = 0.2;

    // The panel as the drawer screen's layout file makes it: its content from the "popup" layout
    // file, then set up. Registered for layout files by registerMainScreenLayoutClasses().
    static std::shared_ptr<KRPopupContentView> fromLayout(const ui::Rect& frame);
    // Only the view, without content (not used by the host).
    explicit KRPopupContentView(const ui::Rect& frame = {});
    ~KRPopupContentView() override;
    std::string className() const override { return "KRPopupContentView"; }
    void layoutSubviews() override;

    // Loads the content: a blank page, then the attached view or the address (with the spinner).
    void updateBeforeDisplay();
    // Removes the previous attached view and keeps this one for the next updateBeforeDisplay().
    void attachContentView(ui::ViewPtr view);
    // Asks the page to stop its media ("zemu.stopMedia()").
    void stopWebAudio();
    void updateBottomBarState();
    // Brings the page's episode buttons in step with the on-demand player, whatever changed it:
    // the page is told ("zemu.togglePodcastButtonState") only where it shows otherwise.
    void showPodcastStateInPage();
    // Slides the bottom bar out, gives it the title and slides it back.
    void updateBottomBarWithPodcastTitle(const std::string& title);
    // Allows landscape while a web video is full screen; NO restores portrait and relays out.
    void enableRotation(bool enable);
    void videoWillEnterFullScreen();
    void videoWillExitFullScreen();
    void bottomBarTapped(ui::GestureRecognizer& recognizer);
    static KRBridgeParameters parseQueryString(std::string_view query) {
        return KRPopupBridge::parseQueryString(query);
    }
    // The share sheet with the message and, when it is set, the address.
    void showShareSheet(const std::string& message, const std::optional<std::string>& url);

    // WebViewDelegate: the bridge and the log lines.
    bool shouldStartNavigation(ui::WebView& view, const ui::NavigationRequest& request) override;
    void didFinishLoad(ui::WebView& view) override;
    void didFailLoad(ui::WebView& view, const std::string& error) override;
    void didEnterFullScreen(ui::WebView& view) override;
    void didExitFullScreen(ui::WebView& view) override;

    std::shared_ptr<KRPopupTitleCollectionView> titleScroller() const { return titleScroller_.lock(); }
    std::shared_ptr<KRPopupContentCollectionView> contentScroller() const { return contentScroller_.lock(); }
    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    std::shared_ptr<KRMetadataBottomView> bottomBar() const { return bottomBar_.lock(); }
    const std::shared_ptr<KRSynchronizedScrollManager>& scrollManager() const { return scrollManager_; }
    const std::shared_ptr<KRMetadataScrollModel>& model() const { return model_; }
    const ui::ViewPtr& attachView() const { return attachView_; }
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    // The addresses the broadcaster names for its pages: pages of their origins command the app.
    void setTrustedPageAddresses(std::vector<std::string> addresses) {
        trustedPageAddresses_ = std::move(addresses);
    }
    const std::shared_ptr<KRPodcastBundle>& podcastBundle() const { return podcastBundle_; }
    void setPodcastBundle(std::shared_ptr<KRPodcastBundle> bundle) { podcastBundle_ = std::move(bundle); }
    const std::shared_ptr<ui::ActivityIndicator>& activityIndicator() const { return activityIndicator_; }
    std::shared_ptr<ui::ViewController> rootViewController() const { return rootViewController_.lock(); }
    void setRootViewController(std::weak_ptr<ui::ViewController> controller) {
        rootViewController_ = std::move(controller);
    }

    std::function<void()> onCloseButttonTapped;
    std::function<void(const KRBridgeParameters&)> onPodcastPlayed;
    // Always given nullopt: the page's pause carries nothing.
    std::function<void(const std::optional<KRBridgeParameters>&)> onPodcastPaused;
    std::function<void()> onPauseStream;
    std::function<void()> onRelayoutRequired;

private:
    void setUp();
    void runCommand(const std::string& command, const KRBridgeParameters& parameters);

    ui::ViewPtr content_; // the popup layout file's tree
    std::weak_ptr<KRPopupTitleCollectionView> titleScroller_;
    std::weak_ptr<KRPopupContentCollectionView> contentScroller_;
    std::shared_ptr<ui::WebView> webView_;
    std::weak_ptr<KRMetadataBottomView> bottomBar_;
    std::shared_ptr<KRSynchronizedScrollManager> scrollManager_;
    std::shared_ptr<KRMetadataScrollModel> model_;
    ui::ViewPtr attachView_;
    std::optional<std::string> url_;
    std::vector<std::string> trustedPageAddresses_;
    std::shared_ptr<KRPodcastBundle> podcastBundle_;
    KRPagePodcastState pagePodcast_;
    std::shared_ptr<ui::ActivityIndicator> activityIndicator_;
    std::weak_ptr<ui::ViewController> rootViewController_;
    std::shared_ptr<ui::TapGestureRecognizer> closeTap_;
};
