#pragma once
// The seam between the window and its web engine. The engine lives in a module of its own
// (libskora-web.so beside the programs), which WebLayer loads when the first page is made: a window
// that shows no page maps no web engine. The module knows nothing of the view tree: it draws one
// page and tells its WebPageClient (the window's side, which holds the ui::WebView) what the page
// does. Everything here is inline, so that the module needs no symbol of the programs that load it.
// Main thread only.

#include "ui/Geometry.hpp"
#include "ui/WebNavigation.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The view a page shows in, as the page sees it: the ui::WebView's calls of the same names.
class WebPageClient {
public:
    virtual ~WebPageClient() = default;
    virtual bool navigate(const ui::NavigationRequest& request) = 0;
    virtual std::string url() const = 0;
    virtual bool isLoading() const = 0;
    virtual void setPageState(const std::string& url, bool loading) = 0;
    virtual void finishLoad() = 0;
    virtual void failLoad(const std::string& error) = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isBridgeAddress(std::string_view url) const = 0;
    virtual std::vector<std::string> bridgeSchemes() const = 0;
    virtual void log(const std::string& line) = 0;
};

// One page of the engine, a native widget in the window's native layer.
class WebPage {
public:
    virtual ~WebPage() = default;
    virtual void load(const std::string& url) = 0;
    virtual void loadHtml(const std::string& html, const std::string& baseUrl) = 0;
    virtual void stop() = 0;
    // done runs on the main loop, once, unless the page went away first.
    virtual void evaluateScript(const std::string& script, ui::ScriptCompletion done) = 0;
    // Moves, sizes and fades the page (in layer points), or hides it.
    virtual void place(const ui::Rect& frame, double opacity, bool visible) = 0;
    // The page as it shows now at full opacity, handed to done (on the main loop, at once or a little
    // later, unless the page went away first): an ARGB32 Cairo image surface, which done owns, of
    // scale pixels a point. While a load of ours is veiled, the page that load brings, once it has
    // drawn. nullptr when it shows nothing (hidden, or not drawn).
    using PictureDone = std::function<void(cairo_surface_t* picture, double scale)>;
    virtual void picture(PictureDone done) = 0;
    virtual GtkWidget* widget() const = 0;
};

} // namespace host

// The module's entry points, by these names. Each writes a C++ result of the same build.
extern "C" {
// Any thread, before the first page: loads what making the first page would load on the main thread.
using SkoraWebPrepare = void();
// A new page in layer (main thread; GTK initialised); client outlives it.
using SkoraWebMakePage = void(GtkFixed* layer, host::WebPageClient* client,
                              std::shared_ptr<host::WebPage>* page);
// What the engine's pages send as their User-Agent (and see in navigator.userAgent).
using SkoraWebUserAgent = void(std::string* agent);
SkoraWebPrepare skora_web_prepare;
SkoraWebMakePage skora_web_make_page;
SkoraWebUserAgent skora_web_user_agent;
}
