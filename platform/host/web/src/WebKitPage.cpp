// The web engine's module: pages on WebKitGTK 6, behind host::WebPage (see WebPage.hpp). It is
// loaded by the window when its first page is made and exports only its two entry points.
//
// One WebKit page per view. Navigations the page starts (links, scripts, redirects, new windows)
// ask the view first, so a bridge can take a custom-scheme address and cancel it. Addresses of the
// views' bridge schemes go on to an empty handler of ours and reach the view at the response, where
// the engine knows whether the main frame or an inner frame loads them; they never load, and the
// page stays. An inner frame can also send the main frame itself to a bridge address (a link with
// target=_top, top.location), which the engine does not tell from the page's own: the engine lets
// an inner frame of another site do that once the user has touched it or any frame inside it, for
// as long as its document lives, with no new input. So the main frame's load counts as the page's
// own only when what the user last did was seen landing in the page's own document, or, without
// input, when no inner frame has had any since the document came; else it may be an inner frame's
// (ui::NavigationFrame::MainOrInner). The main frame can also send bridge addresses as messages
// (ui::WebView::BridgeMessageEvent), which reach the view as the main frame's. Load
// start/finish/failure and full-screen video come back through the client. Scripts are evaluated
// asynchronously.

#include "host/WebPage.hpp"
#include "host/WidgetTexture.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <webkit/webkit.h>

namespace host {

namespace {

ui::NavigationType navigationType(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return ui::NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return ui::NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return ui::NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return ui::NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return ui::NavigationType::FormResubmitted;
    default:
        return ui::NavigationType::Other;
    }
}

// WebKit writes an address it was given in its own canonical form ("http://host" gains a "/").
bool sameAddress(const std::string& asked, const std::string& seen) {
    return seen == asked || seen == asked + "/" || (asked.empty() && seen == "about:blank");
}

std::string scriptResultText(JSCValue* value) {
    if (jsc_value_is_undefined(value) || jsc_value_is_null(value)) return {};
    char* text = jsc_value_is_string(value) || jsc_value_is_number(value) || jsc_value_is_boolean(value)
                     ? jsc_value_to_string(value)
                     : jsc_value_to_json(value, 0);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Bridge addresses reach our own scheme handler, which answers with nothing: the response decision
// (which knows the frame) puts them to the view and drops them.
void answerBridgeRequest(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* empty = g_memory_input_stream_new();
    webkit_uri_scheme_request_finish(request, empty, 0, "text/plain");
    g_object_unref(empty);
}

void registerBridgeSchemes(WebKitWebContext* context, const WebPageClient& client) {
    static std::set<std::pair<WebKitWebContext*, std::string>> registered;
    for (const auto& scheme : client.bridgeSchemes())
        if (registered.insert({context, scheme}).second)
            webkit_web_context_register_uri_scheme(context, scheme.c_str(), answerBridgeRequest, nullptr,
                                                   nullptr);
}

std::string headerValue(WebKitURIRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

// The message channel of a page's main frame: a script of ours, in a world of its own that the
// page cannot reach, runs in the top frame only and hands each bridge message the page dispatches
// to the app. Unlike a navigation to a bridge address, a message is never cut short by the next one.
constexpr const char* MessageWorld = "app-bridge";
constexpr const char* MessageChannel = "bridge";

// Tells the app which frame the user's input goes to: the top frame or an inner one. Only input of
// the user counts; events a page makes up do not. Frames whose scripts are off run none of ours
// either: input that lands there goes untold, which the widget's own count of presses shows.
constexpr const char* InputChannel = "input";

std::string inputReporter() {
    return std::string("(function () {"
                       "  var where = window === window.top ? 'top' : 'inner';"
                       "  function tell(event) {"
                       "    if (event.isTrusted) window.webkit.messageHandlers.") +
           InputChannel +
           ".postMessage(where);"
           "  }"
           "  ['pointerdown', 'mousedown', 'touchstart', 'keydown'].forEach(function (type) {"
           "    window.addEventListener(type, tell, true);"
           "  });"
           "})();";
}

std::string messageForwarder() {
    return "window.addEventListener('" + std::string(ui::BridgeMessageEvent) +
           "', function (event) {"
           "  if (typeof event.detail === 'string')"
           "    window.webkit.messageHandlers." +
           MessageChannel +
           ".postMessage(event.detail);"
           "});";
}

// A video that is not playing when it leaves full screen comes back to its page without a picture
// (the engine draws nothing in its place until it plays again). A script of ours, in a world of its
// own, loads the video that was full screen again once it is back, if it does not play: that gives it
// its picture, at the time it stood (the start, for one that had ended).
constexpr const char* VideoWorld = "app-video";
constexpr const char* VideoPictureAfterFullScreen = R"js(
(function () {
  var shown = null;
  function pictureAgain(left) {
    var videos = left.tagName === 'VIDEO' ? [left] : Array.prototype.slice.call(left.querySelectorAll('video'));
    videos.forEach(function (video) {
      if (!video.paused || video.readyState < 2) return;
      var at = video.ended ? 0 : video.currentTime;
      video.addEventListener('loadedmetadata', function () { if (at > 0) video.currentTime = at; },
                             {once: true});
      video.load();
    });
  }
  document.addEventListener('fullscreenchange', function () {
    var element = document.fullscreenElement || document.webkitFullscreenElement;
    var left = shown;
    shown = element || null;
    if (!element && left) setTimeout(function () { pictureAgain(left); }, 0);
  });
})();
)js";

// Resolves once the page has been through three frames of its own: the first has by then been drawn
// and handed to the widget. Run in a world of ours, which the page cannot reach.
constexpr const char* PaintWorld = "app-paint";
constexpr const char* PaintedFrames =
    "return new Promise(function (done) {"
    "  var left = 3;"
    "  function frame() { if (--left > 0) requestAnimationFrame(frame); else done(true); }"
    "  requestAnimationFrame(frame);"
    "});";
// Tells the app once a document's content has been through frames of its own, from the end of its
// parsing on: the page shows then, not at the end of its load, which a page's media elements can
// hold back by seconds (the engine counts a clip that waits for a tap as loading until it stalls) and
// its pictures by as long as they take.
constexpr const char* PaintedChannel = "painted";
std::string paintedReporter() {
    return std::string("document.addEventListener('DOMContentLoaded', function () {"
                       "  var left = 3;"
                       "  function frame() {"
                       "    if (--left > 0) { requestAnimationFrame(frame); return; }"
                       "    window.webkit.messageHandlers.") +
           PaintedChannel +
           ".postMessage('');"
           "  }"
           "  requestAnimationFrame(frame);"
           "});";
}

// A veiled page is drawn, so that the engine hands it its frames (it hands a page the next only once
// the last was drawn), but too faint to see: the toolkit keeps a widget's opacity in 255 steps and
// draws nothing at all of one at the step 0. It lies out of the window meanwhile, wholly left of it
// at its own size (VeiledMargin points beyond): in place, the toolkit's Cairo renderer would
// composite the whole page through a group of its own at every frame the engine hands it, and the
// window would redraw what lies under it, the cost of a frame at scale 2 while a popup opens.
constexpr double VeiledOpacity = 1.0 / 255;
constexpr int VeiledMargin = 16;
// A page that draws no frames (never shown, or its process busy) shows after this all the same.
constexpr guint PaintBoundMs = 1500;

// The folder of what the engine loads into its page processes, beside this module.
constexpr const char* PageProcessFolder = "skora-web-extensions";

// Names the folder to the engine before its first page process starts; a missing folder is said once.
void usePageProcessExtensions(WebPageClient& client) {
    static bool named = false;
    if (named) return;
    named = true;
    Dl_info self{};
    std::string folder;
    if (::dladdr(reinterpret_cast<void*>(&usePageProcessExtensions), &self) && self.dli_fname) {
        char* dir = g_path_get_dirname(self.dli_fname);
        char* path = g_build_filename(dir, PageProcessFolder, nullptr);
        folder = path;
        g_free(path);
        g_free(dir);
    }
    if (folder.empty() || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
        client.log("Web engine: no " + std::string(PageProcessFolder) +
                   " beside the module; the media of pages show on the desktop as players of their own");
        return;
    }
    webkit_web_context_set_web_process_extensions_directory(webkit_web_context_get_default(), folder.c_str());
}

// The shared objects the process has loaded, by their paths.
std::set<std::string> loadedObjects() {
    std::set<std::string> names;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// The engine's context starts a GL display as it is made, which loads the system's GL driver: a
// hundred megabytes of libraries (a compiler among them) whose relocation and start take a tenth of a
// second. Another thread may load them before: a display of the same driver, which needs no window
// system, is started and ended there, and what it loaded is kept for the engine's own.
void loadGlDriver() {
    const std::set<std::string> before = loadedObjects();
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return;
    // Ending the display unloads its driver, unless something else holds it.
    for (const std::string& name : loadedObjects())
        if (!before.contains(name)) ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    eglTerminate(display);
    eglReleaseThread();
}

// The mouse's back button, as the desktop numbers it.
constexpr guint BackButton = 8;

// The width, in the page's points, that the engine's full-screen media controls take.
constexpr double FullScreenControlsWidth = 480;

class WebKitPage;

struct ScriptCall {
    std::weak_ptr<WebKitPage> page;
    ui::ScriptCompletion done;
};

class WebKitPage final : public WebPage, public std::enable_shared_from_this<WebKitPage> {
public:
    WebKitPage(GtkFixed* layer, WebPageClient& client);
    ~WebKitPage() override;
    WebKitPage(const WebKitPage&) = delete;
    WebKitPage& operator=(const WebKitPage&) = delete;

    void load(const std::string& url) override;
    void loadHtml(const std::string& html, const std::string& baseUrl) override;
    void stop() override;
    void evaluateScript(const std::string& script, ui::ScriptCompletion done) override;
    void place(const ui::Rect& frame, double opacity, bool visible) override;
    void picture(PictureDone done) override;
    GtkWidget* widget() const override { return GTK_WIDGET(page_); }

private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void onScriptMessage(WebKitUserContentManager*, JSCValue*, gpointer);
    static void onInputMessage(WebKitUserContentManager*, JSCValue*, gpointer);
    static void onPaintedMessage(WebKitUserContentManager*, JSCValue*, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer);
    static gboolean onEnterFullScreen(WebKitWebView*, gpointer);
    static gboolean onLeaveFullScreen(WebKitWebView*, gpointer);
    static void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    static gboolean onInputEvent(GtkEventControllerLegacy*, GdkEvent*, gpointer);
    static gboolean onKeyPressed(GtkEventControllerKey*, guint, guint, GdkModifierType, gpointer);
    static void onButtonPressed(GtkGestureClick*, int, double, double, gpointer);

    bool decideNavigation(WebKitNavigationPolicyDecision* decision, bool newWindow);
    bool decideResponse(WebKitResponsePolicyDecision* decision);
    void addUserScript(const std::string& source, WebKitUserContentInjectedFrames frames, const char* world);
    // Moves and sizes the page: over the whole layer while it shows an element in full screen,
    // else where its view is, or out of the window at its size while veiled. The engine lays a page out and
    // draws it afresh at every new size: one whose view changes size every frame (its panel's bar sliding in
    // as the panel fades, a whole page's work a frame at scale 2) takes a new size at most every
    // ResizeEveryMicroseconds, the last as it stops; it moves at once.
    void applyGeometry();
    static gboolean onResizeLater(gpointer data);
    static constexpr gint64 ResizeEveryMicroseconds = 50000;
    gint64 resizedAt_ = 0;
    guint resizeLater_ = 0;

    GtkFixed* layer_;
    WebPageClient& client_;
    WebKitWebView* page_;
    GCancellable* cancellable_;
    // The address of a load we started ourselves: its navigation was already put to the view.
    std::string ownLoad_;
    bool ownLoadPending_ = false;
    bool failed_ = false;
    // The address of the document the main frame shows (what bridge messages are checked against).
    std::string committedUrl_;
    // A bridge address the main frame was asked to load: its load ends without a page of its own.
    bool bridgeInterrupted_ = false;
    // What the navigation decision knew of a bridge address, for its response.
    struct BridgeNavigation {
        ui::NavigationType type = ui::NavigationType::Other;
        bool redirect = false;
        // Were it the main frame's: no inner frame can have started it.
        bool pageOwn = false;
    };
    // The navigations to one bridge address whose response has not come, oldest first. Only the
    // response tells the frame, and nothing ties it to its decision but the address: once two were
    // under way at once, none of them is told as the page's own.
    struct BridgeNavigations {
        std::vector<BridgeNavigation> pending;
        bool overlapped = false;
    };
    std::map<std::string, BridgeNavigations> bridgeNavigations_;
    // What the decision of a bridge navigation that would be the main frame's knows of its origin.
    bool pageOwnNavigation(bool userGesture);
    // The user's presses and keys since the main frame's document came, as the widget gets them,
    // and where the page's frames said the last one landed.
    struct Input {
        bool any = false;
        bool inTop = false;   // the top document told of the last press
        bool inInner = false; // an inner frame told of the last press
        bool untold = false;  // no frame has told of the last press yet
        bool mixed = false;   // a touch began while another was down
    } input_;
    int touchesDown_ = 0;
    // An inner frame has had the user's input since the main frame's document came, or input went
    // where nothing of ours could see it.
    bool innerFrameTouched_ = false;
    ui::Rect placed_{};
    double opacity_ = -1;
    bool visible_ = false;
    // Until a load of ours has finished the widget still shows the page before it (the engine
    // keeps its last frame until the new page paints): it stays mapped, so that the new page
    // paints, but transparent.
    bool veiled_ = false;
    void veil(bool veiled);
    // Pictures asked for while veiled.
    std::vector<PictureDone> heldPictures_;
    void unveilOncePainted();
    // Counts veils and the page's answers awaited, so that an answer for a load replaced since lifts
    // nothing.
    unsigned veiledLoads_ = 0;
    bool unveiling_ = false;
    // A document has come since the veil went up.
    bool committedSinceVeil_ = false;
    void showWidget();
    // Loads of ours that a later one replaced before they ended: their end lifts no veil, as the
    // page that the later one asks for has not painted yet.
    std::vector<std::string> supersededLoads_;
    void ownLoadStarts(const std::string& url);
    void loadEnded(const std::string& uri);
    // The document the load of ours that the page shows now brought: the desktop's back gestures go
    // back through what the page opened after it, never past it to what a view showed before.
    WebKitBackForwardListItem* openedItem_ = nullptr;
    // Owned by the widget, which may outlive the page: their handlers go with the page.
    GtkEventController* inputEvents_ = nullptr;
    GtkEventController* backKeys_ = nullptr;
    GtkEventController* backButton_ = nullptr;
    bool ownLoadCommitPending_ = false;
    void ownLoadCommitted();
    // Back to the page before, when the page has opened one since our load; false when it has not.
    bool goBack();
    // The page shows an element in full screen (between enter-fullscreen and leave-fullscreen).
    bool fullScreen_ = false;
    // The page's zoom before it went full screen.
    double zoomBefore_ = 1;
};

WebKitPage::WebKitPage(GtkFixed* layer, WebPageClient& client)
    : layer_(GTK_FIXED(g_object_ref(layer)))
    , client_(client)
    , page_(WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new())))
    , cancellable_(g_cancellable_new()) {
    WebKitSettings* settings = webkit_web_view_get_settings(page_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // A page the engine keeps for going back comes back with inner frames that did what we no longer
    // know (the frames' input is told per document): going back loads the page again.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    g_signal_connect(page_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(page_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(page_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(page_, "enter-fullscreen", G_CALLBACK(onEnterFullScreen), this);
    g_signal_connect(page_, "leave-fullscreen", G_CALLBACK(onLeaveFullScreen), this);
    g_signal_connect(page_, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
    // Sees every press before the engine does, without taking it.
    inputEvents_ = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(inputEvents_, GTK_PHASE_CAPTURE);
    g_signal_connect(inputEvents_, "event", G_CALLBACK(onInputEvent), this);
    gtk_widget_add_controller(widget(), inputEvents_);
    gtk_widget_set_visible(widget(), FALSE);
    gtk_fixed_put(layer_, widget(), 0, 0);
    registerBridgeSchemes(webkit_web_view_get_context(page_), client_);

    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(page_);
    g_signal_connect(content, (std::string("script-message-received::") + MessageChannel).c_str(),
                     G_CALLBACK(onScriptMessage), this);
    g_signal_connect(content, (std::string("script-message-received::") + InputChannel).c_str(),
                     G_CALLBACK(onInputMessage), this);
    webkit_user_content_manager_register_script_message_handler(content, MessageChannel, MessageWorld);
    webkit_user_content_manager_register_script_message_handler(content, InputChannel, MessageWorld);
    g_signal_connect(content, (std::string("script-message-received::") + PaintedChannel).c_str(),
                     G_CALLBACK(onPaintedMessage), this);
    webkit_user_content_manager_register_script_message_handler(content, PaintedChannel, PaintWorld);
    addUserScript(paintedReporter(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, PaintWorld);
    addUserScript(messageForwarder(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, MessageWorld);
    addUserScript(inputReporter(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, MessageWorld);
    addUserScript(VideoPictureAfterFullScreen, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, VideoWorld);

    // The desktop's back gestures: Alt+Left (and a keyboard's Back key) and the mouse's back button.
    // They go to the page before they reach the page itself, as a browser's do.
    backKeys_ = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(backKeys_, GTK_PHASE_CAPTURE);
    g_signal_connect(backKeys_, "key-pressed", G_CALLBACK(onKeyPressed), this);
    gtk_widget_add_controller(widget(), backKeys_);
    GtkGesture* back = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(back), BackButton);
    backButton_ = GTK_EVENT_CONTROLLER(back);
    gtk_event_controller_set_propagation_phase(backButton_, GTK_PHASE_CAPTURE);
    g_signal_connect(backButton_, "pressed", G_CALLBACK(onButtonPressed), this);
    gtk_widget_add_controller(widget(), backButton_);
}

void WebKitPage::addUserScript(const std::string& source, WebKitUserContentInjectedFrames frames,
                               const char* world) {
    WebKitUserScript* script = webkit_user_script_new_for_world(
        source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(page_), script);
    webkit_user_script_unref(script);
}

WebKitPage::~WebKitPage() {
    if (resizeLater_) g_source_remove(resizeLater_);
    if (openedItem_) g_object_unref(openedItem_);
    g_signal_handlers_disconnect_by_data(inputEvents_, this);
    g_signal_handlers_disconnect_by_data(backKeys_, this);
    g_signal_handlers_disconnect_by_data(backButton_, this);
    g_signal_handlers_disconnect_by_data(page_, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(page_), this);
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    webkit_web_view_stop_loading(page_);
    if (gtk_widget_get_parent(widget()) == GTK_WIDGET(layer_)) gtk_fixed_remove(layer_, widget());
    g_object_unref(page_);
    g_object_unref(layer_);
}

void WebKitPage::load(const std::string& url) {
    registerBridgeSchemes(webkit_web_view_get_context(page_), client_);
    ownLoadStarts(url);
    webkit_web_view_load_uri(page_, url.c_str());
}

void WebKitPage::loadHtml(const std::string& html, const std::string& baseUrl) {
    registerBridgeSchemes(webkit_web_view_get_context(page_), client_);
    ownLoadStarts(baseUrl);
    webkit_web_view_load_html(page_, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void WebKitPage::ownLoadStarts(const std::string& url) {
    if (veiled_) supersededLoads_.push_back(ownLoad_);
    ownLoad_ = url;
    ownLoadPending_ = true;
    ownLoadCommitPending_ = true;
    veil(true);
}

void WebKitPage::ownLoadCommitted() {
    ownLoadCommitPending_ = false;
    if (openedItem_) g_object_unref(openedItem_);
    openedItem_ = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(page_));
    if (openedItem_) g_object_ref(openedItem_);
}

bool WebKitPage::goBack() {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(page_);
    WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(list);
    if (!webkit_web_view_can_go_back(page_) || !current || current == openedItem_ || fullScreen_)
        return false;
    webkit_web_view_go_back(page_);
    return true;
}

gboolean WebKitPage::onKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                                  gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    const GdkModifierType held =
        GdkModifierType(state & (GDK_ALT_MASK | GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_SUPER_MASK));
    const bool back = (held == GDK_ALT_MASK && (keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left)) ||
                      (held == 0 && keyval == GDK_KEY_Back);
    return back && self->goBack();
}

void WebKitPage::onButtonPressed(GtkGestureClick* gesture, int, double, double, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    if (self->goBack()) gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
}

void WebKitPage::loadEnded(const std::string& uri) {
    auto superseded = std::find_if(supersededLoads_.begin(), supersededLoads_.end(),
                                   [&](const std::string& asked) { return sameAddress(asked, uri); });
    if (superseded != supersededLoads_.end() && !sameAddress(ownLoad_, uri)) {
        supersededLoads_.erase(superseded);
        return;
    }
    // A load that failed or was cut short painted nothing new: the frame before would show.
    if (failed_ && !bridgeInterrupted_) return;
    supersededLoads_.clear();
    unveilOncePainted();
}

// The engine hands the widget a page's first picture a few frames after the page has loaded (on a
// large page, a good part of a second later): until then the widget shows the picture it kept of the
// page before. At the end of a load the veil goes once the page has been through frames of its own,
// asked of the page in a world of ours, or after a bound, for a page that draws no frames (one never
// shown). Most pages have lifted it before, when their parsed content had drawn (PaintedChannel).
void WebKitPage::unveilOncePainted() {
    if (!veiled_ || unveiling_) return;
    unveiling_ = true;
    const unsigned load = ++veiledLoads_;
    auto lift = [](std::weak_ptr<WebKitPage> weak, unsigned asked) {
        auto self = weak.lock();
        if (!self || self->veiledLoads_ != asked || !self->unveiling_) return;
        self->unveiling_ = false;
        self->veil(false);
    };
    struct Asked {
        std::weak_ptr<WebKitPage> page;
        unsigned load;
        decltype(lift) done;
    };
    webkit_web_view_call_async_javascript_function(
        page_, PaintedFrames, -1, nullptr, PaintWorld, nullptr, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
            GError* error = nullptr;
            if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(source), result, &error))
                g_object_unref(value);
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_clear_error(&error);
            if (!cancelled) asked->done(asked->page, asked->load);
        },
        new Asked{weak_from_this(), load, lift});
    auto* bound = new Asked{weak_from_this(), load, lift};
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, PaintBoundMs,
        [](gpointer data) -> gboolean {
            auto* asked = static_cast<Asked*>(data);
            asked->done(asked->page, asked->load);
            return G_SOURCE_REMOVE;
        },
        bound, [](gpointer data) { delete static_cast<Asked*>(data); });
}

void WebKitPage::stop() {
    webkit_web_view_stop_loading(page_);
}

void WebKitPage::evaluateScript(const std::string& script, ui::ScriptCompletion done) {
    auto* call = new ScriptCall{weak_from_this(), std::move(done)};
    webkit_web_view_evaluate_javascript(
        page_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<ScriptCall> pending(static_cast<ScriptCall*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            // A page that is gone (cancelled with it) answers no one.
            auto page = pending->page.lock();
            std::optional<std::string> text;
            if (value) {
                text = scriptResultText(value);
                g_object_unref(value);
            } else {
                bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                if (!cancelled && page)
                    page->client_.log(std::string("WebView: script failed: ") +
                                      (error ? error->message : "?"));
                g_clear_error(&error);
                if (cancelled) return;
            }
            if (page) pending->done(std::move(text));
        },
        call);
}

gboolean WebKitPage::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return self->decideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), false);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return self->decideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), true);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return self->decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    return FALSE;
}

bool WebKitPage::decideNavigation(WebKitNavigationPolicyDecision* decision, bool newWindow) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    const bool redirect = webkit_navigation_action_is_redirect(action);
    if (!newWindow && !redirect && ownLoadPending_) {
        ownLoadPending_ = false;
        if (sameAddress(ownLoad_, url)) {
            webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
            return TRUE;
        }
    }
    auto type = navigationType(webkit_navigation_action_get_navigation_type(action));
    if (client_.isBridgeAddress(url)) {
        if (newWindow) {
            client_.navigate(
                ui::NavigationRequest{url, type, ui::NavigationFrame::NewWindow, committedUrl_, {}});
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
            return TRUE;
        }
        const bool pageOwn = pageOwnNavigation(webkit_navigation_action_is_user_gesture(action));
        // Only the response tells which frame loads it: let it reach our scheme handler.
        auto& known = bridgeNavigations_[url];
        known.overlapped = known.overlapped || !known.pending.empty();
        known.pending.push_back({type, redirect, pageOwn});
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    const std::string shown = client_.url();
    const bool loading = client_.isLoading();
    const auto frame = newWindow ? ui::NavigationFrame::NewWindow : ui::NavigationFrame::Unknown;
    if (!client_.navigate(ui::NavigationRequest{url, type, frame, committedUrl_, {}})) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    // The navigation may be an inner frame's: the page's address changes when a load starts.
    client_.setPageState(shown, loading);
    if (newWindow) {
        // Pages open no windows of their own: what a page opens it shows in place.
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        load(url);
        return TRUE;
    }
    webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
}

bool WebKitPage::decideResponse(WebKitResponsePolicyDecision* decision) {
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
    const char* uri = webkit_uri_request_get_uri(request);
    if (uri && client_.isBridgeAddress(uri)) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        const bool mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
        // The main frame's load of the address is cut short; the page it shows stays.
        if (mainFrame) bridgeInterrupted_ = true;
        // A main frame's load whose decision cannot be told from another's is no one's we know.
        BridgeNavigation known;
        auto frame = mainFrame ? ui::NavigationFrame::Unknown : ui::NavigationFrame::Inner;
        if (auto found = bridgeNavigations_.find(uri); found != bridgeNavigations_.end()) {
            known = found->second.pending.front();
            if (mainFrame && !found->second.overlapped)
                frame = known.pageOwn ? ui::NavigationFrame::Main : ui::NavigationFrame::MainOrInner;
            found->second.pending.erase(found->second.pending.begin());
            if (found->second.pending.empty()) bridgeNavigations_.erase(found);
        }
        ui::NavigationRequest asked{uri, known.type, frame, committedUrl_, headerValue(request, "Referer")};
        asked.redirect = known.redirect;
        client_.navigate(asked);
        return TRUE;
    }
    if (webkit_response_policy_decision_is_mime_type_supported(decision)) {
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    // Nothing is ever downloaded from a page.
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
        WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
        const char* mime = webkit_uri_response_get_mime_type(response);
        const std::string why = std::string("cannot show content of type ") + (mime ? mime : "?");
        client_.log("WebView: " + why);
        failed_ = true;
        client_.failLoad(why);
    }
    return TRUE;
}

void WebKitPage::onScriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    const std::string message = jsc_value_is_string(value) ? scriptResultText(value) : std::string();
    if (!self->client_.isBridgeAddress(message)) {
        self->client_.log("WebView: a page's message is not a bridge address; dropped");
        return;
    }
    // Only the main frame's document can send: it asked, from the page it shows.
    self->client_.navigate(ui::NavigationRequest{message, ui::NavigationType::Other,
                                                 ui::NavigationFrame::Main, self->committedUrl_,
                                                 self->committedUrl_});
}

void WebKitPage::onPaintedMessage(WebKitUserContentManager*, JSCValue*, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    // Only a document that came after the veil: the one before it may still finish its own parsing.
    if (!self->veiled_ || !self->committedSinceVeil_) return;
    self->unveiling_ = false;
    self->veil(false);
}

void WebKitPage::onInputMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    const std::string where = jsc_value_is_string(value) ? scriptResultText(value) : std::string();
    self->input_.untold = false;
    if (where == "top")
        self->input_.inTop = true;
    else
        self->input_.inInner = self->innerFrameTouched_ = true;
}

gboolean WebKitPage::onInputEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_TOUCH_END || type == GDK_TOUCH_CANCEL)
        self->touchesDown_ = std::max(0, self->touchesDown_ - 1);
    if (type != GDK_BUTTON_PRESS && type != GDK_TOUCH_BEGIN && type != GDK_KEY_PRESS) return FALSE;
    // A press no frame told of went where no script of ours runs.
    if (self->input_.untold) self->innerFrameTouched_ = true;
    // Two fingers down at once: what the frames tell cannot be put to either.
    const bool mixed = self->touchesDown_ > 0;
    if (type == GDK_TOUCH_BEGIN) ++self->touchesDown_;
    self->input_ = {.any = true, .untold = true, .mixed = mixed};
    return FALSE;
}

bool WebKitPage::pageOwnNavigation(bool userGesture) {
    if (input_.untold) {
        // Input whose landing nobody told of that then moved a frame went to a frame without our
        // script; later input may not have landed yet.
        if (userGesture) innerFrameTouched_ = true;
        return false;
    }
    // The input that started it was seen landing in the page's own document, and only there. The
    // engine also counts the scripts the app runs in the page's own frame as the user's: without any
    // input since the document came, that is where such a navigation comes from.
    if (userGesture && input_.any) return input_.inTop && !input_.inInner && !input_.mixed;
    return !innerFrameTouched_;
}

void WebKitPage::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    if (event == WEBKIT_LOAD_STARTED) self->failed_ = false;
    const char* uri = webkit_web_view_get_uri(self->page_);
    if (event == WEBKIT_LOAD_COMMITTED) {
        self->committedUrl_ = uri ? uri : "";
        self->committedSinceVeil_ = true;
        // The first document after a load of ours (a blank page it replaced before its end is not).
        const bool superseded =
            std::any_of(self->supersededLoads_.begin(), self->supersededLoads_.end(),
                        [&](const std::string& asked) { return sameAddress(asked, self->committedUrl_); });
        if (self->ownLoadCommitPending_ && !superseded) self->ownLoadCommitted();
        // A new document: its inner frames are new too, and navigations of the frames before
        // it that never answered never will.
        self->innerFrameTouched_ = false;
        self->input_ = {};
        self->bridgeNavigations_.clear();
    }
    if (event == WEBKIT_LOAD_FINISHED) self->loadEnded(uri ? uri : "");
    if (event == WEBKIT_LOAD_FINISHED && self->bridgeInterrupted_) {
        self->bridgeInterrupted_ = false;
        self->client_.setPageState(self->committedUrl_, false);
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED) {
        if (uri) self->client_.setPageState(uri, true);
        return;
    }
    if (self->failed_) return;
    self->client_.finishLoad();
}

gboolean WebKitPage::onLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    self->failed_ = true;
    // The main frame's load of a bridge address that another cut short before its response will not
    // answer; one of the address's is gone.
    if (uri && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        if (auto found = self->bridgeNavigations_.find(uri); found != self->bridgeNavigations_.end()) {
            found->second.pending.pop_back();
            if (found->second.pending.empty()) self->bridgeNavigations_.erase(found);
        }
    // A load replaced by another, or stopped, or cancelled by our own policy, is no failure.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return TRUE;
    std::string message = error ? error->message : "load failed";
    self->client_.log("WebView: load failed: " + message);
    // The address may carry a query string with a key: not logged.
    self->client_.failLoad(message);
    return TRUE; // the view reports it; no error page of the engine's own
}

// The engine's own handler goes on to make the toplevel window full screen; the page, which lies
// where its view is, is laid over the whole window meanwhile, so that the element covers it.
gboolean WebKitPage::onEnterFullScreen(WebKitWebView*, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    self->fullScreen_ = true;
    self->applyGeometry();
    // The engine's full-screen controls keep their own width, wider than a phone's window: the page
    // is zoomed out meanwhile, so that they fit, the way out of full screen among them.
    const double width = gtk_widget_get_width(GTK_WIDGET(self->layer_));
    self->zoomBefore_ = webkit_web_view_get_zoom_level(self->page_);
    if (width > 0 && width < FullScreenControlsWidth)
        webkit_web_view_set_zoom_level(self->page_, self->zoomBefore_ * width / FullScreenControlsWidth);
    self->client_.setFullScreen(true);
    return FALSE;
}

gboolean WebKitPage::onLeaveFullScreen(WebKitWebView*, gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    self->fullScreen_ = false;
    webkit_web_view_set_zoom_level(self->page_, self->zoomBefore_);
    self->applyGeometry();
    self->client_.setFullScreen(false);
    return FALSE;
}

void WebKitPage::onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                     gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    self->client_.log("WebView: the page's process ended (" + std::to_string(static_cast<int>(reason)) + ")");
    self->failed_ = true;
    self->veil(false);
    self->client_.failLoad("the page's process ended");
}

void WebKitPage::place(const ui::Rect& frame, double opacity, bool visible) {
    if (visible && frame != placed_) {
        placed_ = frame;
        applyGeometry();
    }
    if (visible && opacity != opacity_) {
        opacity_ = opacity;
        if (!veiled_) gtk_widget_set_opacity(widget(), opacity);
    }
    if (visible != visible_) {
        visible_ = visible;
        showWidget();
    }
}

namespace {
// The texture's pixels in a new Cairo surface (its format is the toolkit's default memory layout in
// the machine's byte order); nullptr when there is none.
cairo_surface_t* textureSurface(GdkTexture* texture) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gdk_texture_get_width(texture),
                                                          gdk_texture_get_height(texture));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    gdk_texture_download(texture, cairo_image_surface_get_data(surface),
                         size_t(cairo_image_surface_get_stride(surface)));
    cairo_surface_mark_dirty(surface);
    return surface;
}
} // namespace

void WebKitPage::picture(PictureDone done) {
    // A page veiled while a load of ours goes on is drawn once that load has painted.
    if (veiled_) return heldPictures_.push_back(std::move(done));
    if (!gtk_widget_get_mapped(widget())) return done(nullptr, 1);
    const double scale = gtk_widget_get_scale_factor(widget());
    // The frame the widget holds, drawn at once, as the page shows at rest: not at the opacity it
    // is faded to, nor at the veil's. Between two of the engine's frames it may hold none to draw,
    // and the engine then draws the page anew.
    cairo_surface_t* drawn = drawWidget(widget(), scale);
    if (drawn) return done(drawn, scale);
    struct Asked {
        std::weak_ptr<WebKitPage> page;
        double scale;
        PictureDone done;
    };
    webkit_web_view_get_snapshot(
        page_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
            GError* error = nullptr;
            GdkTexture* texture =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_clear_error(&error);
            if (cancelled || !asked->page.lock()) {
                if (texture) g_object_unref(texture);
                return;
            }
            cairo_surface_t* shot = texture ? textureSurface(texture) : nullptr;
            if (texture) g_object_unref(texture);
            asked->done(shot, asked->scale);
        },
        new Asked{weak_from_this(), scale, std::move(done)});
}

void WebKitPage::veil(bool veiled) {
    // A load of ours that starts anew waits for its own frames.
    if (veiled) {
        unveiling_ = false;
        committedSinceVeil_ = false;
        ++veiledLoads_;
    }
    if (veiled == veiled_) return;
    veiled_ = veiled;
    // Pictures asked for meanwhile are of the page that has now drawn, taken while it is mapped.
    for (PictureDone& done : std::exchange(heldPictures_, {}))
        picture(std::move(done));
    gtk_widget_set_opacity(widget(), veiled ? VeiledOpacity : (opacity_ < 0 ? 1 : opacity_));
    if (!placed_.isEmpty()) applyGeometry();
    showWidget();
}

// A hidden page stays mapped, unseen and untouchable, while a load of ours goes on: the engine paints
// only mapped pages and keeps their last frame, which would show when the view shows again. A page
// never placed has no frame to keep, and one mapped before it has a size never draws.
void WebKitPage::showWidget() {
    gtk_widget_set_visible(widget(), visible_ || (veiled_ && !placed_.isEmpty()));
    gtk_widget_set_can_target(widget(), visible_);
}

void WebKitPage::applyGeometry() {
    ui::Rect frame = placed_;
    if (fullScreen_) {
        GtkWidget* layer = GTK_WIDGET(layer_);
        frame = {0, 0, double(gtk_widget_get_width(layer)), double(gtk_widget_get_height(layer))};
    }
    const int width = static_cast<int>(std::lround(frame.width()));
    const int height = static_cast<int>(std::lround(frame.height()));
    int shownWidth = 0, shownHeight = 0;
    gtk_widget_get_size_request(widget(), &shownWidth, &shownHeight);
    const bool outOfWindow = veiled_ && !fullScreen_;
    const int widest = std::max({width, shownWidth, gtk_widget_get_width(widget())});
    gtk_fixed_move(layer_, widget(), outOfWindow ? -widest - VeiledMargin : std::round(frame.x()),
                   std::round(frame.y()));
    if (width == shownWidth && height == shownHeight) return;
    const gint64 now = g_get_monotonic_time();
    const gint64 wait = resizedAt_ + ResizeEveryMicroseconds - now;
    if (wait > 0 && !fullScreen_) {
        // The latest size goes with the next resize.
        if (!resizeLater_)
            resizeLater_ = g_timeout_add(guint(wait / 1000 + 1), &WebKitPage::onResizeLater, this);
        return;
    }
    if (resizeLater_) g_source_remove(std::exchange(resizeLater_, 0));
    resizedAt_ = now;
    gtk_widget_set_size_request(widget(), width, height);
}

gboolean WebKitPage::onResizeLater(gpointer data) {
    auto* self = static_cast<WebKitPage*>(data);
    self->resizeLater_ = 0;
    self->applyGeometry();
    return G_SOURCE_REMOVE;
}

} // namespace

} // namespace host

extern "C" {

__attribute__((visibility("default"))) void skora_web_make_page(GtkFixed* layer, host::WebPageClient* client,
                                                                std::shared_ptr<host::WebPage>* page) {
    host::usePageProcessExtensions(*client);
    *page = std::make_shared<host::WebKitPage>(layer, *client);
}

__attribute__((visibility("default"))) void skora_web_prepare() {
    host::loadGlDriver();
}

__attribute__((visibility("default"))) void skora_web_user_agent(std::string* agent) {
    WebKitSettings* settings = webkit_settings_new();
    const char* text = webkit_settings_get_user_agent(settings);
    *agent = text ? text : "";
    g_object_unref(settings);
}
}
