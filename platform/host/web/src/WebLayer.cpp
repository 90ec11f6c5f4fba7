#include "host/WebLayer.hpp"

#include "host/WebPage.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "ui/View.hpp"
#include "ui/WebView.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <dlfcn.h>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace host {

namespace {

constexpr const char* ModuleName = "libskora-web.so";
constexpr const char* AgentProgram = "skora-web-agent";
// The agent loads the engine and prints one line: well under a second; one that hangs is ended.
constexpr double AgentTimeout = 15;

std::string modulePath() {
    return platform::programModulePath(ModuleName, SKORA_WEB_MODULE, SKORA_BUILD_TREE);
}

struct WebModule {
    SkoraWebMakePage* makePage = nullptr;
    SkoraWebUserAgent* userAgent = nullptr;
};

// What loading the module came to: its entry points, or the line that says why there are none.
struct LoadedModule {
    WebModule module;
    std::string failure;
};

// Any thread: dlopen and dlsym are thread-safe, and the module's optional preparation is too.
LoadedModule loadModule(const std::string& path) {
    void* handle = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        return {{},
                "Web engine: cannot load " + (path.empty() ? std::string(ModuleName) : path) + ": " +
                    (error ? error : "the program's folder is unknown") + "; pages stay empty"};
    }
    WebModule module;
    module.makePage = reinterpret_cast<SkoraWebMakePage*>(::dlsym(handle, "skora_web_make_page"));
    module.userAgent = reinterpret_cast<SkoraWebUserAgent*>(::dlsym(handle, "skora_web_user_agent"));
    if (!module.makePage || !module.userAgent)
        return {{}, "Web engine: " + path + " lacks its entry points; pages stay empty"};
    if (auto* prepare = reinterpret_cast<SkoraWebPrepare*>(::dlsym(handle, "skora_web_prepare"))) prepare();
    return {module, {}};
}

// The module is loaded once, for the first page, and never unloaded (the GTK types it registers live
// as long as the program). It maps well over a hundred megabytes of libraries, which takes a tenth of
// a second or more: a thread of its own loads it, so that the screen that asked for the page goes on
// moving meanwhile, and the pages asked for are made on the main thread once it is there.
class ModuleLoader {
public:
    using Ready = std::function<void(const WebModule&)>;

    static ModuleLoader& shared() {
        static ModuleLoader loader;
        return loader;
    }
    // A process that ends while the module loads waits for it, rather than unload what it maps
    // under the loading thread.
    ~ModuleLoader() {
        if (thread_.joinable()) thread_.join();
    }

    // Main thread. Hands ready the module (without entry points when it did not load): at once when
    // it is known, else on the main loop once it has loaded.
    void whenLoaded(Ready ready) {
        if (state_ == State::Known) return ready(module_);
        waiting_.push_back(std::move(ready));
        if (state_ == State::Loading) return;
        state_ = State::Loading;
        thread_ = std::thread([path = modulePath()] {
            // The screen's frames come first on a busy processor; the loading fills the time
            // between them.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), LoadingNiceness);
            auto* loaded = new LoadedModule(loadModule(path));
            g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &ModuleLoader::arrived, loaded, nullptr);
        });
    }
    // Main thread: whether the module has loaded or failed to.
    bool known() const { return state_ == State::Known; }
    // Main thread: known to have failed, so that no view need wait for it.
    bool failed() const { return known() && !module_.makePage; }

private:
    static constexpr int LoadingNiceness = 10;
    enum class State { Unloaded, Loading, Known };

    static gboolean arrived(gpointer data) {
        std::unique_ptr<LoadedModule> loaded(static_cast<LoadedModule*>(data));
        ModuleLoader& self = shared();
        if (self.thread_.joinable()) self.thread_.join();
        if (!loaded->failure.empty()) platform::log(loaded->failure);
        self.module_ = loaded->module;
        self.state_ = State::Known;
        for (auto& ready : std::exchange(self.waiting_, {}))
            ready(self.module_);
        return G_SOURCE_REMOVE;
    }

    State state_ = State::Unloaded;
    WebModule module_;
    std::vector<Ready> waiting_;
    std::thread thread_;
};

// Views more transparent than this take no touches on the drawn side either; their pages are
// hidden so that they take no clicks.
constexpr double MinimumVisibleAlpha = 0.01;

bool covers(const ui::Rect& outer, const ui::Rect& inner) {
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

// Pages lie above everything drawn, so a screen presented over the page's own (a modal view
// controller's view fills the root) would otherwise show under it.
bool coveredByLaterScreen(const ui::View& root, const ui::View* branch) {
    bool later = false;
    for (const auto& sibling : root.subviews()) {
        if (sibling.get() == branch) {
            later = true;
            continue;
        }
        if (later && !sibling->isHidden() && sibling->alpha() >= MinimumVisibleAlpha &&
            covers(sibling->frame(), root.bounds()))
            return true;
    }
    return false;
}

} // namespace

// One view's page: the view's engine on this side, the page's client on the module's. The first
// page waits for the module: what its view asks of it meanwhile is done, in order, once it is made.
class LayerPage final : public ui::WebEngine,
                        public WebPageClient,
                        public std::enable_shared_from_this<LayerPage> {
public:
    explicit LayerPage(GtkFixed* layer)
        : layer_(GTK_FIXED(g_object_ref(layer))) {}
    ~LayerPage() override {
        page_.reset();
        g_object_unref(layer_);
    }
    LayerPage(const LayerPage&) = delete;
    LayerPage& operator=(const LayerPage&) = delete;

    // Makes the page: at once when the module is loaded, else once it is, and then runs later.
    void start(std::function<void()> later) {
        if (ModuleLoader::shared().known()) later = nullptr;
        ModuleLoader::shared().whenLoaded(
            [weak = weak_from_this(), later = std::move(later)](const WebModule& module) {
                auto self = weak.lock();
                if (!self) return;
                self->make(module);
                if (later) later();
            });
    }
    // Whether the page was made, or the module still loads and it will be.
    bool madeOrPending() const { return page_ != nullptr || !made_; }

    void attach(ui::WebView& view) override { view_ = &view; }
    void load(ui::WebView&, const std::string& url) override {
        forgetPicture();
        whenMade([url](WebPage* page) {
            if (page) page->load(url);
        });
    }
    void loadHtml(ui::WebView&, const std::string& html, const std::string& baseUrl) override {
        forgetPicture();
        whenMade([html, baseUrl](WebPage* page) {
            if (page) page->loadHtml(html, baseUrl);
        });
    }
    void stop(ui::WebView&) override {
        whenMade([](WebPage* page) {
            if (page) page->stop();
        });
    }
    std::string evaluateScript(ui::WebView&, const std::string&) override {
        platform::log("WebView: a page answers scripts later; evaluate with a completion");
        return {};
    }
    void evaluateScript(ui::WebView&, const std::string& script, ui::ScriptCompletion done) override {
        whenMade([script, done = std::move(done)](WebPage* page) mutable {
            if (page)
                page->evaluateScript(script, std::move(done));
            else
                done(std::nullopt);
        });
    }

    bool navigate(const ui::NavigationRequest& request) override { return view_ && view_->navigate(request); }
    std::string url() const override { return view_ ? view_->url() : std::string(); }
    bool isLoading() const override { return view_ && view_->isLoading(); }
    void setPageState(const std::string& url, bool loading) override {
        if (view_) view_->setPageState(url, loading);
    }
    void finishLoad() override {
        if (view_) view_->finishLoad();
    }
    void failLoad(const std::string& error) override {
        if (view_) view_->failLoad(error);
    }
    void setFullScreen(bool fullScreen) override {
        if (view_) view_->setFullScreen(fullScreen);
    }
    bool isBridgeAddress(std::string_view url) const override { return ui::WebView::isBridgeAddress(url); }
    std::vector<std::string> bridgeSchemes() const override { return ui::WebView::bridgeSchemes(); }
    void log(const std::string& line) override { platform::log(line); }

    // Places the page where its view is drawn in root's tree, or hides it.
    void follow(const ui::View& root);

private:
    // The page, or none when the module did not load.
    using Call = std::function<void(WebPage*)>;
    void whenMade(Call call) {
        // Calls that come while earlier ones are handed on wait their turn.
        if (made_ && waiting_.empty()) return call(page_.get());
        waiting_.push_back(std::move(call));
    }
    void make(const WebModule& module) {
        auto keep = shared_from_this();
        if (module.makePage) module.makePage(layer_, this, &page_);
        made_ = true;
        while (!waiting_.empty()) {
            Call call = std::move(waiting_.front());
            waiting_.erase(waiting_.begin());
            call(page_.get());
        }
        // The host places pages as the tree redraws: with its next drawing, as a view that starts its
        // engine asks.
        if (page_ && view_) view_->setNeedsDisplay();
    }
    // Gives the view the page's picture to draw in its place.
    void keepPicture();
    // The page's picture would stand in for it (see follow); a picture that comes later is kept
    // only while it still would.
    bool wantsPicture_ = false;
    bool covered_ = false;
    // Where the page was placed last while it was drawn (the size the engine laid it out at).
    ui::Rect drawnFrame_;
    bool pictureAsked_ = false;
    // A load of ours makes the picture of the page before stale: a view about to fade in would
    // show it. Under a screen over it, it stays until the next page has drawn.
    void forgetPicture() {
        if (view_ && !covered_) view_->setStandInPicture(nullptr);
    }

    GtkFixed* layer_;
    ui::WebView* view_ = nullptr;
    std::shared_ptr<WebPage> page_;
    bool made_ = false;
    std::vector<Call> waiting_;
};

void LayerPage::follow(const ui::View& root) {
    if (!page_) return;
    if (!view_) return page_->place({}, 0, false);
    bool shown = true;
    bool fading = false;
    double opacity = 1;
    const ui::View* top = view_;
    const ui::View* branch = view_; // the page's ancestor among the root's subviews
    // The page goes where its view is drawn: along a slide or a fade, not at once to where the
    // view is going.
    ui::Transform toRoot;
    for (const ui::View* v = view_; v; v = v->superview()) {
        const ui::Presentation p = v->presentation();
        shown = shown && !v->isHidden();
        opacity *= p.alpha;
        fading = fading || (v->isPresentingAnimation() && p.alpha != v->alpha());
        if (v->superview()) {
            branch = v;
            toRoot = toRoot.concat(p.toSuperview());
        }
        top = v;
    }
    shown = shown && top == &root;
    const bool visible = shown && opacity >= MinimumVisibleAlpha;
    const bool covered = covered_ = visible && coveredByLaterScreen(root, branch);
    const ui::Rect bounds = view_->presentation().bounds;
    const ui::Point a = toRoot.apply(bounds.origin), b = toRoot.apply({bounds.maxX(), bounds.maxY()});
    const ui::Rect frame{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    // The page's picture stands in for it, drawn with the tree, where the page itself cannot show
    // as drawn or would cost a frame's time: under a screen presented over it (a sheet, an alert,
    // which dims what lies under it, and which the page would lie over), and while its view fades,
    // which the toolkit would composite through a group of its own every frame while the engine
    // draws the page anew. A view that shows but is wholly transparent keeps the picture ready
    // for the fade that will show it; until there is one the page fades itself, as the picture
    // of a page is only taken from what it shows.
    const bool standIn = wantsPicture_ = covered || (shown && (fading || !visible));
    const bool standing = standIn && view_->hasStandInPicture();
    if (standIn && !standing) keepPicture();
    // A picture handed over now is drawn with the next frame: the page stays until then. Behind its
    // picture in a fade the page is not drawn at all, but stays where it was drawn last, at that
    // size, and takes its view's place once the fade ends: the engine lays a page out anew at each
    // size, and sizes a page that was taken away by the size it last had, which a view that
    // changed size meanwhile would find when the page came back.
    const bool fadedBehind = standing && !covered;
    const bool placed = visible && !covered && !frame.isEmpty();
    if (placed && (!fadedBehind || drawnFrame_.isEmpty())) drawnFrame_ = frame;
    page_->place(fadedBehind ? drawnFrame_ : frame, fadedBehind ? 0 : opacity, placed);
    if (!standIn && view_->hasStandInPicture()) view_->setStandInPicture(nullptr);
}

void LayerPage::keepPicture() {
    if (pictureAsked_) return;
    pictureAsked_ = true;
    std::weak_ptr<LayerPage> weak = weak_from_this();
    page_->picture([weak](cairo_surface_t* picture, double scale) {
        ui::ImagePtr image = ui::Image::adopt(picture, scale);
        auto self = weak.lock();
        if (!self) return;
        self->pictureAsked_ = false;
        // The screen over the page, or its fade, may have gone while the picture was drawn.
        if (self->wantsPicture_ && self->view_ && image) self->view_->setStandInPicture(std::move(image));
    });
}

WebLayer::WebLayer(GtkFixed* layer, const ui::View& root)
    : layer_(layer)
    , root_(root) {}

WebLayer::~WebLayer() {
    ui::WebView::setEngineFactory(nullptr);
}

void WebLayer::install() {
    ui::WebView::setEngineFactory([this]() -> std::shared_ptr<ui::WebEngine> {
        if (ModuleLoader::shared().failed()) return nullptr;
        auto page = std::make_shared<LayerPage>(layer_);
        // A page made later is placed at once, as the view may not change again for a while.
        page->start([layer = std::weak_ptr<WebLayer*>(self_)] {
            if (auto alive = layer.lock()) (*alive)->update();
        });
        if (!page->madeOrPending()) return nullptr;
        pages_.push_back(page);
        return page;
    });
}

void WebLayer::update() {
    std::erase_if(pages_, [](const std::weak_ptr<LayerPage>& p) { return p.expired(); });
    for (const auto& weak : pages_)
        if (auto page = weak.lock()) page->follow(root_);
}

namespace {

// One question to the agent: its answer, or its end, hands the text to done once.
struct AgentCall {
    std::function<void(std::string)> done;
    GSubprocess* agent;
    platform::TimerHandle timeout;
};

void agentAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<AgentCall> call(static_cast<AgentCall*>(data));
    call->timeout.cancel();
    char* out = nullptr;
    GError* error = nullptr;
    std::string agent;
    if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, &error) &&
        g_subprocess_get_if_exited(call->agent) && g_subprocess_get_exit_status(call->agent) == 0 && out)
        agent = out;
    // One line of text without control characters, as a header carries it.
    if (std::any_of(agent.begin(), agent.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        agent.clear();
    if (agent.empty())
        platform::logf("Web engine: %s told no User-Agent (%s)", AgentProgram,
                       error ? error->message : "it ended without one");
    g_clear_error(&error);
    g_free(out);
    g_object_unref(call->agent);
    call->done(std::move(agent));
}

} // namespace

void WebLayer::askUserAgent(std::function<void(std::string)> done) {
    const std::string agent = platform::programModulePath(AgentProgram, SKORA_WEB_AGENT, SKORA_BUILD_TREE);
    const std::string module = modulePath();
    GError* error = nullptr;
    GSubprocess* child =
        agent.empty() || module.empty()
            ? nullptr
            : g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                             G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                               &error, agent.c_str(), module.c_str(), nullptr);
    if (!child) {
        platform::logf("Web engine: cannot start %s: %s", AgentProgram,
                       error ? error->message : "the program's folder is unknown");
        g_clear_error(&error);
        done({});
        return;
    }
    auto* call = new AgentCall{std::move(done), child, {}};
    call->timeout =
        platform::RunLoop::main().after(AgentTimeout, [child] { g_subprocess_force_exit(child); });
    g_subprocess_communicate_utf8_async(child, nullptr, nullptr, agentAnswered, call);
}

} // namespace host
