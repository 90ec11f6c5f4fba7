#pragma once
// One WebKit page behind one ui::WebView. Navigations the page starts (links, scripts, redirects,
// new windows) ask the view's delegate first, so a bridge can take a custom-scheme address and
// cancel it. Addresses of the views' bridge schemes go on to an empty handler of ours and reach
// the delegate at the response, where the engine knows whether the main frame or an inner frame
// asked; they never load, and the page stays. The main frame can also send bridge addresses as
// messages (ui::WebView::BridgeMessageEvent), which reach the delegate as the main frame's. Load
// start/finish/failure and full-screen video come back through the view. Scripts are evaluated asynchronously
// (the completion form); the synchronous form answers empty. Made by WebLayer; main thread only.

#include "ui/Geometry.hpp"
#include "ui/WebView.hpp"

#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <string>
#include <webkit/webkit.h>

namespace host {

class WebKitEngine : public ui::WebEngine, public std::enable_shared_from_this<WebKitEngine> {
public:
    explicit WebKitEngine(GtkFixed* layer);
    ~WebKitEngine() override;
    WebKitEngine(const WebKitEngine&) = delete;
    WebKitEngine& operator=(const WebKitEngine&) = delete;

    // What the engine's pages send as their User-Agent (and see in navigator.userAgent).
    static std::string userAgent();

    void attach(ui::WebView& view) override;
    void load(ui::WebView& view, const std::string& url) override;
    void loadHtml(ui::WebView& view, const std::string& html, const std::string& baseUrl) override;
    void stop(ui::WebView& view) override;
    std::string evaluateScript(ui::WebView& view, const std::string& script) override;
    void evaluateScript(ui::WebView& view, const std::string& script, ui::ScriptCompletion done) override;

    // Places the page where its view is in root's tree, or hides it (see WebLayer).
    void follow(const ui::View& root);
    GtkWidget* widget() const { return GTK_WIDGET(page_); }

private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void onScriptMessage(WebKitUserContentManager*, JSCValue*, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer);
    static gboolean onEnterFullScreen(WebKitWebView*, gpointer);
    static gboolean onLeaveFullScreen(WebKitWebView*, gpointer);
    static void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);

    bool decideNavigation(WebKitNavigationPolicyDecision* decision, bool newWindow);
    bool decideResponse(WebKitResponsePolicyDecision* decision);
    void place(const ui::Rect& frame, double opacity, bool visible);
    // Moves and sizes the page: over the whole layer while it shows an element in full screen,
    // else where its view is.
    void applyGeometry();
    static bool coveredByLaterScreen(const ui::View& root, const ui::View* branch);

    GtkFixed* layer_;
    WebKitWebView* page_;
    GCancellable* cancellable_;
    ui::WebView* view_ = nullptr;
    // The address of a load we started ourselves: its navigation was already put to the delegate.
    std::string ownLoad_;
    bool ownLoadPending_ = false;
    bool failed_ = false;
    // The address of the document the main frame shows (what bridge messages are checked against).
    std::string committedUrl_;
    // A bridge address the main frame was asked to load: its load ends without a page of its own.
    bool bridgeInterrupted_ = false;
    std::map<std::string, ui::NavigationType> bridgeTypes_;
    ui::Rect placed_{};
    double opacity_ = -1;
    bool visible_ = false;
    // The page shows an element in full screen (between enter-fullscreen and leave-fullscreen).
    bool fullScreen_ = false;
};

} // namespace host
