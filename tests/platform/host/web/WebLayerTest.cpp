#include "host/WebLayer.hpp"

#include "MainContextWait.hpp"
#include "MappedLibraries.hpp"
#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "ui/Animation.hpp"
#include "ui/WebBrowserViewController.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The page engine works in other processes: waits are real, bounded, and end as soon as the
// condition holds.
constexpr double PageTimeout = 60; // the first page of a process waits for the engine's processes to start

// A page that waits for its own to draw is drawn this faint, to be handed its frames.
constexpr double Unseen = 1.0 / 255;

bool spinUntil(const std::function<bool()>& done, double seconds = PageTimeout) {
    return testsupport::runMainContextUntil(done, seconds);
}

struct RecordingDelegate : ui::WebViewDelegate {
    std::vector<std::string> asked;
    std::string refusedScheme = "skora-bridge";
    int started = 0, finished = 0;
    std::vector<std::string> failures;
    std::vector<ui::NavigationRequest> requests;
    bool shouldStartNavigation(ui::WebView& view, const ui::NavigationRequest& request) override {
        requests.push_back(request);
        return WebViewDelegate::shouldStartNavigation(view, request);
    }
    bool shouldStartLoad(ui::WebView&, const std::string& url, ui::NavigationType) override {
        asked.push_back(url);
        return !url.starts_with(refusedScheme + ":");
    }
    void didStartLoad(ui::WebView&) override { ++started; }
    void didFinishLoad(ui::WebView&) override { ++finished; }
    void didFailLoad(ui::WebView&, const std::string& error) override { failures.push_back(error); }
};

// The engine's helper processes (network, web content) running as children of this one.
int engineProcesses() {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after its closing bracket.
        auto close = line.rfind(')');
        auto open = line.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && line.substr(open + 1, close - open - 1).starts_with("WebKit")) ++count;
    }
    return count;
}

// A small window like the host's: a drawn surface under a native layer for pages.
class WebLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gtk_init_check()) GTEST_SKIP() << "no display: the web engine needs an X server (xvfb-run -a)";
        window_ = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window_, 320, 568);
        GtkWidget* overlay = gtk_overlay_new();
        gtk_overlay_set_child(GTK_OVERLAY(overlay), gtk_drawing_area_new());
        fixed_ = GTK_FIXED(gtk_fixed_new());
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), GTK_WIDGET(fixed_));
        gtk_window_set_child(window_, overlay);
        gtk_window_present(window_);
        root_ = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
        layer_ = std::make_unique<host::WebLayer>(fixed_, *root_);
        layer_->install();
        delegate_ = std::make_shared<RecordingDelegate>();
    }
    void TearDown() override {
        web_.reset();
        layer_.reset();
        root_.reset();
        if (window_) gtk_window_destroy(window_);
        spinUntil([] { return !g_main_context_pending(nullptr); }, 1);
    }

    std::shared_ptr<ui::WebView> addWebView(const ui::Rect& frame, ui::View* parent = nullptr) {
        web_ = std::make_shared<ui::WebView>(frame);
        web_->setDelegate(delegate_);
        (parent ? parent : root_.get())->addSubview(web_);
        layer_->update();
        return web_;
    }
    // The newest page in the layer.
    GtkWidget* page() const { return gtk_widget_get_last_child(GTK_WIDGET(fixed_)); }
    std::optional<std::string> evaluate(const std::string& script) {
        bool answered = false;
        std::optional<std::string> result;
        web_->evaluateScript(script, [&](std::optional<std::string> r) {
            answered = true;
            result = std::move(r);
        });
        EXPECT_TRUE(spinUntil([&] { return answered; })) << script;
        return result;
    }
    graphene_rect_t bounds() const {
        graphene_rect_t b{};
        EXPECT_TRUE(gtk_widget_compute_bounds(page(), GTK_WIDGET(fixed_), &b));
        return b;
    }

    GtkWindow* window_ = nullptr;
    GtkFixed* fixed_ = nullptr;
    std::shared_ptr<ui::Window> root_;
    std::unique_ptr<host::WebLayer> layer_;
    std::shared_ptr<RecordingDelegate> delegate_;
    std::shared_ptr<ui::WebView> web_;
};

TEST_F(WebLayerTest, LoadsAPageFromTheServerAndEvaluatesScripts) {
    testsupport::TestServer server;
    server.route("/page", {.body = "<html><head><title>On air</title></head><body>"
                                   "<script>var answer = {n: 42, s: 'x'};</script></body></html>",
                           .contentType = "text/html"});
    auto web = addWebView({0, 0, 320, 400});
    web->loadUrl(server.url("/page"));
    ASSERT_TRUE(spinUntil([&] { return delegate_->finished == 1; }));
    EXPECT_EQ(delegate_->asked, std::vector<std::string>{server.url("/page")}); // asked once, not twice
    EXPECT_EQ(delegate_->started, 1);
    EXPECT_TRUE(delegate_->failures.empty());
    EXPECT_FALSE(web->isLoading());

    EXPECT_EQ(evaluate("document.title"), "On air");
    EXPECT_EQ(evaluate("answer.n + 1"), "43");
    EXPECT_EQ(evaluate("JSON.parse(JSON.stringify(answer))"), R"({"n":42,"s":"x"})");
    EXPECT_EQ(evaluate("undefined"), "");
    platform::LogCapture log;
    EXPECT_EQ(evaluate("throw new Error('boom')"), std::nullopt);
    EXPECT_TRUE(log.contains("WebView: script failed"));
}

TEST_F(WebLayerTest, CustomSchemeNavigationReachesTheBridgeAndIsCancelled) {
    ui::WebView::registerBridgeScheme(delegate_->refusedScheme);
    auto web = addWebView({0, 0, 320, 400});
    web->loadHtmlString(
        "<html><head><title>Popup</title></head><body><script>"
        "window.addEventListener('load', () => setTimeout(() => {"
        "  window.location.href = 'skora-bridge://play?id=7'; document.title = 'sent'; }, 0));"
        "</script></body></html>",
        "http://127.0.0.1/popup");
    ASSERT_TRUE(spinUntil([&] { return delegate_->asked.size() == 2; }));
    EXPECT_EQ(delegate_->asked.at(1), "skora-bridge://play?id=7");
    // Asked once, at the response, where the engine knows the main frame asked.
    EXPECT_EQ(delegate_->requests.at(1).frame, ui::NavigationFrame::Main);
    EXPECT_EQ(delegate_->requests.at(1).pageUrl, "http://127.0.0.1/popup");
    ASSERT_TRUE(spinUntil([&] { return evaluate("document.title") == "sent"; }));
    // The page stays: no load of the custom address, no failure, and the view keeps its address.
    EXPECT_EQ(web->url(), "http://127.0.0.1/popup");
    EXPECT_TRUE(delegate_->failures.empty());
    EXPECT_EQ(evaluate("location.href"), "http://127.0.0.1/popup");
    EXPECT_EQ(delegate_->asked.size(), 2u);
}

TEST_F(WebLayerTest, BridgeMessagesSentBackToBackAllArriveAndOnlyFromTheMainFrame) {
    ui::WebView::registerBridgeScheme(delegate_->refusedScheme);
    testsupport::TestServer server;
    const std::string send = "function send(text) {"
                             "  window.dispatchEvent(new CustomEvent('appbridge', {detail: text})); }";
    server.route("/inner", {.body = "<script>" + send + "send('skora-bridge://fromInner');</script>",
                            .contentType = "text/html"});
    server.route("/popup", {.body = "<title>Popup</title><iframe src='/inner'></iframe><script>" + send +
                                    "window.addEventListener('load', () => setTimeout(() => {"
                                    "  send('skora-bridge://first?n=1'); send('not a bridge address');"
                                    "  send('skora-bridge://second?n=2'); document.title = 'sent'; }, 200));"
                                    "</script>",
                            .contentType = "text/html"});
    auto web = addWebView({0, 0, 320, 400});
    web->loadUrl(server.url("/popup"));
    ASSERT_TRUE(spinUntil([&] { return evaluate("document.title") == "sent"; }));
    ASSERT_TRUE(spinUntil([&] { return delegate_->asked.size() >= 4; }));
    spinUntil([] { return false; }, 0.5); // anything more would have come by now
    std::vector<std::string> bridge;
    for (const auto& request : delegate_->requests)
        if (request.url.starts_with("skora-bridge:")) {
            bridge.push_back(request.url);
            EXPECT_EQ(request.frame, ui::NavigationFrame::Main);
            EXPECT_EQ(request.pageUrl, server.url("/popup"));
        }
    EXPECT_EQ(bridge, (std::vector<std::string>{"skora-bridge://first?n=1", "skora-bridge://second?n=2"}));
    EXPECT_EQ(web->url(), server.url("/popup"));
}

TEST_F(WebLayerTest, InnerFramesAskTheDelegateButLeaveThePagesAddress) {
    testsupport::TestServer server;
    server.route("/ad", {.body = "<p>ad</p>", .contentType = "text/html"});
    server.route("/page",
                 {.body = "<title>t</title><iframe src='/ad'></iframe>", .contentType = "text/html"});
    auto web = addWebView({0, 0, 320, 400});
    web->loadUrl(server.url("/page"));
    ASSERT_TRUE(spinUntil([&] { return delegate_->finished == 1 && delegate_->asked.size() == 2; }));
    EXPECT_EQ(delegate_->asked.at(1), server.url("/ad"));
    EXPECT_EQ(web->url(), server.url("/page"));
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebLayerTest, ReportsAFailedLoad) {
    auto web = addWebView({0, 0, 320, 400});
    std::string url;
    {
        testsupport::TestServer server; // stopped at once: its port refuses connections
        url = server.url("/gone");
    }
    web->loadUrl(url);
    ASSERT_TRUE(spinUntil([&] { return !delegate_->failures.empty(); }));
    EXPECT_EQ(delegate_->finished, 0);
    EXPECT_FALSE(web->isLoading());
}

TEST_F(WebLayerTest, InAppBrowserShowsItsPageUnderItsBar) {
    testsupport::TestServer server;
    server.route("/news", {.body = "<title>News</title>", .contentType = "text/html"});
    auto browser = std::make_shared<ui::WebBrowserViewController>(server.url("/news"));
    root_->addSubview(browser->view());
    layer_->update();
    web_ = browser->webView();
    ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_mapped(page()) && !web_->isLoading(); }));
    EXPECT_EQ(bounds().origin.y,
              ui::WebBrowserViewController::StatusBarHeight + ui::WebBrowserViewController::BarHeight);
    ASSERT_TRUE(spinUntil([&] { return evaluate("document.title") == "News"; }));
}

// The engine, its libraries and its processes come with the first page, not with the view.
TEST_F(WebLayerTest, AWebViewStartsTheEngineWithItsFirstLoad) {
    if (engineProcesses() != 0 ||
        testsupport::mappedLibraries(getpid()).find("/libskora-web.so") != std::string::npos)
        GTEST_SKIP() << "an earlier test in this process started the engine";
    auto web = addWebView({0, 0, 320, 400});
    web->setHidden(true);
    layer_->update();
    // Long enough for a process the view had asked for to show up.
    spinUntil([] { return engineProcesses() > 0; }, 2);
    EXPECT_EQ(engineProcesses(), 0);
    EXPECT_EQ(web->engine(), nullptr);
    EXPECT_EQ(testsupport::webEngineLibraries(testsupport::mappedLibraries(getpid())), "");

    web->loadHtmlString("<title>Ad</title>", "http://127.0.0.1/ad");
    // The module loads on a thread of its own and the page is made on the main loop once it is there:
    // what the view asks meanwhile (the load, a script) is done then, in order.
    EXPECT_NE(web->engine(), nullptr);
    EXPECT_EQ(page(), nullptr)
        << "the page was made before the loop ran: the module loaded on the main thread";
    std::optional<std::string> title;
    web->evaluateScript("document.title",
                        [&](std::optional<std::string> answer) { title = std::move(answer); });
    EXPECT_FALSE(title.has_value());
    ASSERT_TRUE(spinUntil([&] { return title.has_value(); }));
    const std::string engine = testsupport::webEngineLibraries(testsupport::mappedLibraries(getpid()));
    for (const char* library : {"/libskora-web.so", "/libwebkitgtk-6.0", "/libjavascriptcoregtk-6.0"})
        EXPECT_NE(engine.find(library), std::string::npos) << library << " is not mapped:\n" << engine;
    EXPECT_NE(page(), nullptr);
    EXPECT_TRUE(spinUntil([] { return engineProcesses() > 0; }));
    EXPECT_TRUE(spinUntil([&] { return delegate_->finished == 1; }));
    EXPECT_EQ(evaluate("document.title"), "Ad");

    // Once the module is there, pages are made at once.
    GtkWidget* first = page();
    auto second = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 100));
    root_->addSubview(second);
    second->loadHtmlString("<title>Next</title>");
    EXPECT_NE(page(), first);
}

// The engine's User-Agent comes from a process that ends with its answer: this one maps no engine.
TEST_F(WebLayerTest, TheEnginesUserAgentIsToldByAProcessThatEnds) {
    if (!testsupport::webEngineLibraries(testsupport::mappedLibraries(getpid())).empty())
        GTEST_SKIP() << "an earlier test in this process loaded the engine";
    std::optional<std::string> agent;
    host::WebLayer::askUserAgent([&](std::string answer) { agent = std::move(answer); });
    ASSERT_TRUE(spinUntil([&] { return agent.has_value(); }));
    EXPECT_NE(agent->find("AppleWebKit/"), std::string::npos) << *agent;
    EXPECT_EQ(agent->find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(testsupport::webEngineLibraries(testsupport::mappedLibraries(getpid())), "");
    EXPECT_EQ(engineProcesses(), 0);
}

// Without its engine's module a window says why and its pages stay empty. A copy of this program
// runs from a folder outside the build tree, beside each case's module, and plays the child's part.
TEST_F(WebLayerTest, AMissingOrBrokenEngineLeavesPagesEmptyWithALogLine) {
    constexpr const char* ChildCase = "SKORA_TEST_BROKEN_WEB_MODULE";
    if (std::getenv(ChildCase)) {
        platform::LogCapture log(true);
        auto web = addWebView({0, 0, 320, 400});
        web->loadHtmlString("<title>Ad</title>", "http://127.0.0.1/ad");
        bool answered = false;
        std::optional<std::string> answer = "none yet";
        web->evaluateScript("1", [&](std::optional<std::string> result) {
            answered = true;
            answer = std::move(result);
        });
        EXPECT_TRUE(spinUntil([&] { return log.count("Web engine: ") > 0; }, 30));
        EXPECT_TRUE(answered) << "a script that waited for the page is not answered";
        EXPECT_EQ(answer, std::nullopt);
        web->loadUrl("http://127.0.0.1/page");
        // Views made once the module is known to be missing start no engine.
        auto later = addWebView({0, 0, 320, 400});
        later->loadUrl("http://127.0.0.1/page");
        layer_->update();
        EXPECT_EQ(later->engine(), nullptr);
        EXPECT_EQ(page(), nullptr);
        EXPECT_EQ(log.count("Web engine: "), 1u) << "once, not per page";
        return;
    }
    std::string otherLibrary; // a shared object without the engine's entry points
    std::istringstream self(testsupport::mappedLibraries(getpid()));
    for (std::string line; std::getline(self, line) && otherLibrary.empty();)
        if (line.find("/libm.so") != std::string::npos) otherLibrary = line;
    ASSERT_FALSE(otherLibrary.empty());

    const struct {
        const char* name;
        std::string module; // the file to put beside the program; empty: none
        const char* logged;
    } cases[] = {
        {"missing", "", "Web engine: cannot load"},
        {"not a shared object", "garbage", "Web engine: cannot load"},
        {"no entry points", otherLibrary, "lacks its entry points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const std::string program = folder.file("web_layer_test");
        std::filesystem::copy_file("/proc/self/exe", program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        if (c.module == "garbage")
            std::ofstream(folder.file("libskora-web.so")) << "not a shared object";
        else if (!c.module.empty())
            std::filesystem::copy_file(c.module, folder.file("libskora-web.so"));
        setenv(ChildCase, "1", 1);
        FILE* child = popen(
            (program + " --gtest_filter=WebLayerTest.AMissingOrBrokenEngineLeavesPagesEmptyWithALogLine 2>&1")
                .c_str(),
            "r");
        unsetenv(ChildCase);
        ASSERT_NE(child, nullptr);
        std::string output;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, child)) > 0;)
            output.append(buffer, n);
        EXPECT_EQ(pclose(child), 0) << output;
        EXPECT_NE(output.find(c.logged), std::string::npos) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
}

TEST_F(WebLayerTest, PageFollowsItsViewsFrameAlphaHiddenStateAndRemoval) {
    auto box = std::make_shared<ui::View>(ui::Rect(10, 20, 300, 300));
    root_->addSubview(box);
    auto web = addWebView({5, 6, 200, 100}, box.get());
    web->loadHtmlString("<p>page</p>");
    layer_->update();
    // Until its own has drawn the page lies out of the window.
    ASSERT_TRUE(spinUntil([&] {
        return gtk_widget_get_mapped(page()) && gtk_widget_get_width(page()) == 200 && bounds().origin.x >= 0;
    }));
    auto b = bounds();
    EXPECT_EQ(b.origin.x, 15);
    EXPECT_EQ(b.origin.y, 26);
    EXPECT_EQ(b.size.width, 200);
    EXPECT_EQ(b.size.height, 100);

    web->setFrame({0, 40, 120, 80});
    box->setAlpha(0.5);
    layer_->update();
    // The opacity is kept in 8 bits.
    auto atViewsAlpha = [&] { return std::abs(gtk_widget_get_opacity(page()) - 0.5) <= 1.0 / 255; };
    ASSERT_TRUE(spinUntil(
        [&] { return gtk_widget_get_width(page()) == 120 && !web->isLoading() && atViewsAlpha(); }));
    b = bounds();
    EXPECT_EQ(b.origin.x, 10);
    EXPECT_EQ(b.origin.y, 60);
    EXPECT_EQ(b.size.height, 80);

    // The page before stays unseen until the next one has drawn, the view's alpha kept meanwhile.
    web->loadHtmlString("<p>next</p>");
    EXPECT_LE(gtk_widget_get_opacity(page()), Unseen);
    EXPECT_TRUE(gtk_widget_get_mapped(page()));
    ASSERT_TRUE(spinUntil([&] { return !web->isLoading() && atViewsAlpha(); }));

    box->setHidden(true); // an ancestor hides it
    layer_->update();
    EXPECT_FALSE(gtk_widget_get_visible(page()));
    box->setHidden(false);
    layer_->update();
    EXPECT_TRUE(gtk_widget_get_visible(page()));

    // A screen presented over the page's (a later subview filling the root) hides it; a smaller
    // view over it does not.
    auto badge = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 100));
    root_->addSubview(badge);
    layer_->update();
    EXPECT_TRUE(gtk_widget_get_visible(page()));
    auto presented = std::make_shared<ui::View>(root_->bounds());
    root_->addSubview(presented);
    layer_->update();
    EXPECT_FALSE(gtk_widget_get_visible(page()));
    presented->removeFromSuperview();
    layer_->update();
    EXPECT_TRUE(gtk_widget_get_visible(page()));

    web->removeFromSuperview();
    layer_->update();
    EXPECT_FALSE(gtk_widget_get_visible(page()));

    GtkWidget* widget = page();
    g_object_ref(widget);
    web_.reset();
    web.reset(); // the page leaves the layer with its view
    EXPECT_EQ(gtk_widget_get_parent(widget), nullptr);
    g_object_unref(widget);
    layer_->update();
}

// A view shown again after loads made while it was hidden (a blank page, then the next page, as a
// popup does at each opening) shows nothing until that next page has loaded: neither the page it
// showed before, whose frame the engine keeps, nor the blank page's end lifts the veil.
TEST_F(WebLayerTest, APageLoadedWhileHiddenShowsNothingOfThePageBeforeUntilItsOwnHasLoaded) {
    testsupport::TestServer server;
    server.route("/slow", {.body = "<title>Slow</title>", .contentType = "text/html", .delay = 1.5});
    auto web = addWebView({0, 0, 320, 400});
    web->loadHtmlString("<p>before</p>");
    layer_->update();
    ASSERT_TRUE(spinUntil([&] {
        return !web->isLoading() && gtk_widget_get_mapped(page()) && gtk_widget_get_opacity(page()) == 1;
    }));
    const int loads = delegate_->finished;

    web->setHidden(true);
    layer_->update();
    web->loadUrl("about:blank");
    // The hidden page still paints what it loads, unseen, so that no old frame is kept for later.
    EXPECT_TRUE(gtk_widget_get_mapped(page()));
    ASSERT_TRUE(spinUntil([&] { return delegate_->finished == loads + 1; }));
    ASSERT_TRUE(spinUntil([&] { return !gtk_widget_get_visible(page()); }, 5));

    web->loadUrl("about:blank");
    // The server answers 1.5 s after it is asked: nothing of the page's own can show before.
    const auto asked = std::chrono::steady_clock::now();
    web->loadUrl(server.url("/slow"));
    web->setHidden(false);
    layer_->update();
    bool shownEarly = false;
    ASSERT_TRUE(spinUntil([&] {
        const bool shown = gtk_widget_get_opacity(page()) > Unseen;
        shownEarly = shownEarly ||
                     (shown && std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(1400));
        return web->url() == server.url("/slow") && !web->isLoading() && shown;
    }));
    EXPECT_FALSE(shownEarly) << "a page showed before its own had come";
    EXPECT_TRUE(gtk_widget_get_mapped(page()));
    EXPECT_EQ(gtk_widget_get_opacity(page()), 1);
    EXPECT_EQ(evaluate("document.title"), "Slow");
}

// A page veiled until its own has drawn lies out of the window meanwhile, at its size, where the
// toolkit composites none of it, and is still handed its frames: its parsed content lifts the veil
// while a late picture keeps its load going, and it is back where its view is.
TEST_F(WebLayerTest, AVeiledPageLiesOutOfTheWindowAndStillPaints) {
    testsupport::TestServer server;
    server.route("/late.png", {.body = "", .contentType = "image/png", .delay = 5});
    server.route("/page", {.body = "<p>page</p><img src='/late.png'>", .contentType = "text/html"});
    auto web = addWebView({20, 30, 200, 100});
    web->loadHtmlString("<p>before</p>");
    layer_->update();
    ASSERT_TRUE(spinUntil([&] {
        return !web->isLoading() && gtk_widget_get_mapped(page()) && gtk_widget_get_opacity(page()) == 1;
    }));

    web->loadUrl(server.url("/page"));
    bool inWindow = false;
    ASSERT_TRUE(spinUntil([&] {
        if (gtk_widget_get_opacity(page()) > Unseen) return true;
        const auto b = bounds();
        inWindow = inWindow || b.origin.x + b.size.width > 0 || b.size.width != 200;
        return false;
    }));
    EXPECT_FALSE(inWindow) << "a veiled page lay in the window, or at another size";
    EXPECT_TRUE(web->isLoading()) << "the veil waited for the load's end: the page had no frames";
    ASSERT_TRUE(spinUntil([&] { return bounds().origin.x >= 0; }, 5));
    const auto b = bounds();
    EXPECT_EQ(b.origin.x, 20);
    EXPECT_EQ(b.origin.y, 30);
    EXPECT_EQ(evaluate("document.body.innerText.trim()"), "page");
}

// The page engine's processes that descend from this one, by their process ids.
std::vector<int> pageProcesses() {
    auto field = [](const std::string& stat, int index) {
        std::istringstream rest(stat.substr(stat.rfind(')') + 2)); // past the command's name
        std::string value;
        for (int i = 3; i <= index; ++i)
            rest >> value;
        return std::atoi(value.c_str());
    };
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::vector<int> pages;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0 || read(entry.path() / "comm").rfind("WebKitWebProces", 0) != 0) continue;
        for (int up = pid; up > 1; up = field(read("/proc/" + std::to_string(up) + "/stat"), 4))
            if (up == getpid()) {
                pages.push_back(pid);
                break;
            }
    }
    return pages;
}

// A page's work must not take a busy core from the app's motion: every thread of its process runs
// behind the app's.
TEST_F(WebLayerTest, APagesProcessRunsBehindTheApp) {
    auto web = addWebView({0, 0, 320, 400});
    web->loadHtmlString("<p>page</p>");
    ASSERT_TRUE(spinUntil([&] { return !web->isLoading(); }));
    const std::vector<int> pages = pageProcesses();
    ASSERT_FALSE(pages.empty()) << "no page process descends from the test";
    const int app = getpriority(PRIO_PROCESS, 0);
    for (int pid : pages)
        for (const auto& task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
            errno = 0;
            const int nice = getpriority(PRIO_PROCESS, id_t(std::atoi(task.path().filename().c_str())));
            if (errno) continue; // the thread has ended
            EXPECT_GE(nice, std::min(app + 10, 19)) << "thread " << task.path() << " of page process " << pid;
        }
}

// A page inside a sliding view goes along with the slide as drawn, not at once to where the view
// is going.
TEST_F(WebLayerTest, PageGoesAlongWithASlide) {
    auto box = std::make_shared<ui::View>(ui::Rect(0, 20, 300, 300));
    root_->addSubview(box);
    auto web = addWebView({0, 0, 200, 100}, box.get());
    web->loadHtmlString("<p>page</p>");
    layer_->update();
    ASSERT_TRUE(
        spinUntil([&] { return gtk_widget_get_mapped(page()) && gtk_widget_get_width(page()) == 200; }));

    platform::ScopedManualRunLoop loop;
    ui::animate(1, [&] { box->setFrame({100, 20, 300, 300}); }, {}, {.curve = ui::AnimationCurve::Linear});
    loop->advance(0.5);
    layer_->update();
    EXPECT_TRUE(spinUntil([&] { return bounds().origin.x == 50; })) << "at " << bounds().origin.x;
    loop->advance(0.6);
    layer_->update();
    EXPECT_TRUE(spinUntil([&] { return bounds().origin.x == 100; })) << "at " << bounds().origin.x;
    ui::cancelAllAnimations();
}

// While its view fades (a panel fading in or out), the page's picture is drawn in its place with the
// tree, at the page's full colour, and the page itself is not drawn; a view left transparent keeps
// the picture for the fade that shows it again, and once that fade ends the page itself is back.
TEST_F(WebLayerTest, WhileItsViewFadesThePagesPictureStandsInForIt) {
    auto box = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 400));
    root_->addSubview(box);
    auto web = addWebView({0, 0, 200, 100}, box.get());
    web->loadHtmlString("<body style='margin:0;background:rgb(255,0,0)'></body>");
    layer_->update();
    ASSERT_TRUE(spinUntil([&] {
        return !web->isLoading() && gtk_widget_get_mapped(page()) && gtk_widget_get_opacity(page()) == 1;
    }));
    // A frame of the page drawn by the window, as a listener would see it before tapping.
    spinUntil([] { return false; }, 0.5);
    auto pictureRed = [&] {
        for (const auto& sub : web->subviews())
            if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(sub); picture && picture->image()) {
                cairo_surface_t* surface = picture->image()->surface();
                cairo_surface_flush(surface);
                const auto* pixel =
                    reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
                return pixel && *pixel == 0xffff0000u;
            }
        return false;
    };

    platform::ScopedManualRunLoop loop;
    const ui::AnimationOptions linear{.curve = ui::AnimationCurve::Linear};
    ui::animate(
        0.4, [&] { box->setAlpha(0); }, {}, linear);
    for (int frame = 0; frame < 3; ++frame) {
        loop->advance(1.0 / 60);
        layer_->update();
    }
    EXPECT_TRUE(web->hasStandInPicture());
    EXPECT_TRUE(pictureRed()) << "the picture shows the page as it is, not faded";
    EXPECT_EQ(gtk_widget_get_opacity(page()), 0) << "the page itself is not drawn";
    loop->advance(0.5);
    layer_->update();
    EXPECT_TRUE(web->hasStandInPicture()) << "kept for the fade that shows the view again";
    EXPECT_FALSE(gtk_widget_get_visible(page()));

    ui::animate(
        0.4, [&] { box->setAlpha(1); }, {}, linear);
    loop->advance(0.2);
    layer_->update();
    EXPECT_TRUE(web->hasStandInPicture());
    EXPECT_EQ(gtk_widget_get_opacity(page()), 0);
    loop->advance(0.3);
    layer_->update();
    EXPECT_FALSE(web->hasStandInPicture());
    EXPECT_TRUE(gtk_widget_get_visible(page()));
    EXPECT_EQ(gtk_widget_get_opacity(page()), 1);
    ui::cancelAllAnimations();
}

// A view that grows every frame (a panel's bar sliding in as it fades): the engine lays the page out
// afresh at each size, so the page takes few of them along the way, and the last once it stops.
TEST_F(WebLayerTest, APageGrowingEveryFrameTakesFewSizesAndTheLast) {
    auto web = addWebView({0, 0, 200, 100}, root_.get());
    web->loadHtmlString("<p>page</p>");
    layer_->update();
    ASSERT_TRUE(
        spinUntil([&] { return gtk_widget_get_mapped(page()) && gtk_widget_get_height(page()) == 100; }));

    platform::ScopedManualRunLoop loop;
    ui::animate(0.4, [&] { web->setFrame({0, 0, 200, 160}); }, {}, {.curve = ui::AnimationCurve::Linear});
    std::set<int> heights;
    for (int frame = 0; frame < 30; ++frame) {
        loop->advance(1.0 / 60);
        layer_->update();
        int width = 0, height = 0;
        gtk_widget_get_size_request(page(), &width, &height);
        heights.insert(height);
    }
    EXPECT_LT(heights.size(), 10u);
    EXPECT_TRUE(spinUntil([&] { return gtk_widget_get_height(page()) == 160; }))
        << "at " << gtk_widget_get_height(page());
    ui::cancelAllAnimations();
}
} // namespace
