#pragma once
// A view that shows web pages. The page engine is pluggable (the window host brings one); headless
// there is none, and the view records what it was asked to load while navigations can be played
// through it. Every navigation, the first load included, asks the delegate first. Main thread only.

#include "ui/ImageView.hpp"
#include "ui/View.hpp"
#include "ui/WebNavigation.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoad(WebView&, const std::string& /*url*/, NavigationType) { return true; }
    // The policy hook with everything known of the navigation; by default the plain question.
    virtual bool shouldStartNavigation(WebView& view, const NavigationRequest& request) {
        return shouldStartLoad(view, request.url, request.type);
    }
    virtual void didStartLoad(WebView&) {}
    virtual void didFinishLoad(WebView&) {}
    virtual void didFailLoad(WebView&, const std::string& /*error*/) {}
    // A video of the page went full screen, or came back.
    virtual void didEnterFullScreen(WebView&) {}
    virtual void didExitFullScreen(WebView&) {}
};

// What draws pages, one engine per view. Calls come back through the view's navigate/finish/fail
// and full-screen reports.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    // The view that owns this engine, once, from its constructor; the view outlives the engine.
    virtual void attach(WebView&) {}
    virtual void load(WebView& view, const std::string& url) = 0;
    virtual void loadHtml(WebView& view, const std::string& html, const std::string& baseUrl) = 0;
    virtual void stop(WebView&) {}
    // Synchronous evaluation, where the engine can answer at once (empty otherwise).
    virtual std::string evaluateScript(WebView&, const std::string&) { return {}; }
    // Evaluation whose result may come later; done runs on the main loop, exactly once.
    virtual void evaluateScript(WebView& view, const std::string& script, ScriptCompletion done) {
        done(evaluateScript(view, script));
    }
};

class WebView : public View {
public:
    explicit WebView(const Rect& frame = {});
    std::string className() const override { return "WebView"; }

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    // Engine for every web view that loads its first page from now on (nullptr: none). A view
    // makes its engine with its first load, not before.
    static void setEngineFactory(std::function<std::shared_ptr<WebEngine>()> factory);

    void loadUrl(const std::string& url);
    void loadHtmlString(const std::string& html, const std::string& baseUrl = {});
    void stopLoading();
    void reload();
    std::string evaluateScript(const std::string& script);
    // Runs done with the result (nullopt without an engine, or when the script fails); a done that is
    // not set is not run.
    void evaluateScript(const std::string& script, ScriptCompletion done);
    // nullptr until the first load.
    WebEngine* engine() const { return engine_.get(); }
    const std::string& url() const { return url_; }
    bool isLoading() const { return loading_; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

    // A navigation the page starts (or the engine reports): asks the delegate; true when it goes on.
    bool navigate(const std::string& url, NavigationType type = NavigationType::LinkClicked);
    // The same with where it comes from. A bridge address is only put to the delegate: it never
    // loads, and the view keeps its address.
    bool navigate(const NavigationRequest& request);
    // Schemes whose addresses are messages of a page to the app rather than pages (lower case).
    // A page sends one by navigating to the address, or, so that messages sent one after another
    // are not cut short by the next, from its main frame as the text of this event:
    //   window.dispatchEvent(new CustomEvent('appbridge', {detail: 'scheme://command?a=1'}))
    // Both reach the delegate as navigations to the address.
    static constexpr std::string_view BridgeMessageEvent = ui::BridgeMessageEvent;
    static void registerBridgeScheme(const std::string& scheme);
    static bool isBridgeAddress(std::string_view url);
    static std::vector<std::string> bridgeSchemes();
    void finishLoad();
    void failLoad(const std::string& error);
    // The engine reports the address of the page it shows and whether that page loads; a
    // navigation that only an inner frame makes asks the delegate but changes neither.
    void setPageState(const std::string& url, bool loading) {
        url_ = url;
        loading_ = loading;
    }
    // The engine reports a video going full screen and back; repeated reports are ignored.
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const { return fullScreen_; }
    void describe(std::string& out) const override;
    void layoutSubviews() override;

    // The page as it last showed, drawn in its place (at its own size, from the top left) while the
    // host takes the page itself away: pages lie above everything drawn, and a screen presented
    // over it would let it show through; a fade of the page's own is drawn with the tree. nullptr
    // removes it.
    void setStandInPicture(ImagePtr picture);
    bool hasStandInPicture() const { return standIn_ != nullptr; }

private:
    WebEngine* startEngine();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<WebEngine> engine_;
    std::string url_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    bool fullScreen_ = false;
    std::shared_ptr<ImageView> standIn_;
};

} // namespace ui
