// The popup's page bridge on the real web engine in a window on a private X server: pages served
// on loopback drive every command, and the app calls into the page's "zemu" object.

#include "MainContextWait.hpp"
#include "PopupFixture.hpp"
#include "PrivateDisplay.hpp"
#include "TestServer.hpp"
#include "XInput.hpp"
#include "demo/DemoServer.hpp"
#include "host/GtkWindowHost.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/popup/KRShareSheet.hpp"
#include "platform/Url.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "ui/WebBrowserViewController.hpp"
#include "ui/Window.hpp"

#include <glib.h>

namespace {

// The page engine works in other processes: waits are real, bounded, and end as soon as the
// condition holds (the first page waits for the engine's processes to start).
constexpr double PageTimeout = 60;

bool spinUntil(const std::function<bool()>& done, double seconds = PageTimeout) {
    return testsupport::runMainContextUntil(done, seconds);
}

testsupport::PrivateDisplay& display() {
    static testsupport::PrivateDisplay d;
    return d;
}

// A page of the broadcaster: it defines "zemu", stops the spinner once loaded and sends whatever
// command it is asked to.
const char* PodcastPage = R"(<!doctype html><html><head><title>Podkast</title></head><body>
<p>Podkast</p>
<script>
window.zemu = {
  toggled: [],
  togglePodcastButtonState: function (id) { this.toggled.push(typeof id + ':' + id); return 'toggled'; },
  stopMedia: function () { window.stoppedMedia = true; return 'stopped'; }
};
function send(command) { window.location.href = 'rorurudade://' + command; }
window.addEventListener('load', function () { send('spinner?show=false'); });
</script></body></html>)";

// The same with two inner frames, one of this origin and one of another, that send a command.
std::string framedPage(const std::string& otherOrigin) {
    return "<!doctype html><title>framed</title><iframe src='/inner'></iframe><iframe src='" + otherOrigin +
           "/inner'></iframe>";
}
const char* InnerPage = "<!doctype html><script>window.location.href = 'rorurudade://stopStream';</script>";

// A page of the broadcaster whose upper half is an inner frame of another origin (an ad); the lower
// half is its own.
std::string pageWithAd(const std::string& ad, const std::string& lowerHalf = "<p>Podkast</p>",
                       const std::string& script = "") {
    return std::string(R"(<!doctype html><body style="margin:0"><script>
function send(command) { window.location.href = 'rorurudade://' + command; }
window.addEventListener('load', function () { send('spinner?show=false'); });
)") + script +
           R"(</script><iframe src=")" + ad +
           R"(" style="display:block;border:0;width:100%;height:50vh"></iframe>)" + lowerHalf;
}
// What an ad does with a tap anywhere on it: command the app through the top of the page.
std::string adPage(const std::string& onTap) {
    return "<!doctype html><body style=\"margin:0;height:100vh\">" + onTap + "</body>";
}
const std::string AdCommand = "rorurudade://playPodcast?podcastId=66";
const std::string FillingLink = "style=\"display:block;height:100vh\" href=\"" + AdCommand + "\"";
// An ad's frame in which no script runs, not even ours, whose link may move the top on a tap.
const std::string ScriptlessFrame =
    "<iframe sandbox=\"allow-top-navigation-by-user-activation\" style=\"border:0;width:100%;height:100vh\" "
    "srcdoc=\"<a target=_top rel=noreferrer style='display:block;height:90vh' href='" +
    AdCommand + "'>ad</a>\"></iframe>";
// Once tapped, an ad sends the top to the bridge while hidden frames of its own load the same
// address, at once and again later.
const std::string SameAddressFrames =
    "<div style=\"height:100vh\" onclick=\"go(); setTimeout(go, 1500)\">ad</div><script>"
    "function go() {"
    "  top.location.href = '" +
    AdCommand +
    "';"
    "  for (var i = 0; i < 3; ++i) {"
    "    var frame = document.createElement('iframe');"
    "    frame.style.display = 'none';"
    "    frame.src = '" +
    AdCommand +
    "';"
    "    document.body.appendChild(frame);"
    "  }"
    "}</script>";
// Once tapped, an ad sends the top to a page of its own, which goes back in history; when the
// broadcaster's page shows again, the ad tries to move it to the bridge and then marks that it did
// with a command of its own frame.
std::string backAgainAd(const std::string& away) {
    return "<div style=\"height:100vh\" onclick=\"sessionStorage.tapped = '1'; top.location.href = '" + away +
           "'\">ad</div><script>"
           "window.addEventListener('pageshow', function () {"
           "  if (!sessionStorage.tapped) return;"
           "  try { top.location.href = '" +
           AdCommand +
           "'; } catch (e) {}"
           "  setTimeout(function () { location.href = 'rorurudade://pausePodcast'; }, 500);"
           "});</script>";
}
const char* GoBack = "<!doctype html><script>setTimeout(function () { history.back(); }, 100);</script>";
// A broadcaster's page whose upper half is a video player embedded from another site, which tells
// the page when it starts; the page sends what the player asks for, and its lower half is a link of
// its own that plays an episode.
std::string pageWithPlayer(const std::string& player) {
    return pageWithAd(
        player,
        R"(<a style="display:block;height:50vh" href="rorurudade://playPodcast?podcastId=5">Spill</a>)",
        "window.addEventListener('message', function (event) {"
        "  if (typeof event.data === 'string') send(event.data);"
        "});");
}
// The player asks the page for a command when the listener starts it.
std::string playerPage(const std::string& command) {
    return adPage("<div style=\"height:100vh\" onclick=\"parent.postMessage('" + command +
                  "', '*')\">video</div>");
}

class PopupWebTest : public PopupFixture {
protected:
    void SetUp() override {
        if (!display().ok()) GTEST_SKIP() << "no X server could start: " << display().error();
        if (!host::GtkWindowHost::initialize()) GTEST_SKIP() << "GTK could not open " << display().name();
        host_ = std::make_unique<host::GtkWindowHost>(host::PhoneSize, "popup");
        server.route("/podcast", {.body = PodcastPage, .contentType = "text/html"});
        server.route("/framed", {.body = framedPage(other.url("")), .contentType = "text/html"});
        server.route("/inner", {.body = InnerPage, .contentType = "text/html"});
        other.route("/inner", {.body = InnerPage, .contentType = "text/html"});
        other.route("/podcast", {.body = PodcastPage, .contentType = "text/html"});
        for (const char* path : {"/podcast", "/episode"})
            pages.route(path, {.body = PodcastPage, .contentType = "text/html"});
        PopupFixture::SetUp(); // the popup's web view gets a page of the window's engine
        platform::Settings::shared().set(platform::setting::WebHost, server.url("/"));
        host_->window()->addSubview(root->view());
        host_->show();
    }
    void TearDown() override {
        if (!host_) return;
        PopupFixture::TearDown();
        root.reset();
        popup.reset();
        host_.reset();
        spinUntil([] { return !g_main_context_pending(nullptr); }, 1);
    }

    void open(const std::string& url) {
        popup->setUrl(url);
        popup->updateBeforeDisplay();
        ASSERT_TRUE(popup->activityIndicator()->isAnimating());
        // The page's own "spinner" command says it has loaded.
        ASSERT_TRUE(spinUntil([&] { return !popup->activityIndicator()->isAnimating(); })) << url;
    }
    std::optional<std::string> evaluate(const std::string& script) {
        bool answered = false;
        std::optional<std::string> result;
        popup->webView()->evaluateScript(script, [&](std::optional<std::string> r) {
            answered = true;
            result = std::move(r);
        });
        EXPECT_TRUE(spinUntil([&] { return answered; })) << script;
        return result;
    }
    void send(const std::string& command) { evaluate("send('" + command + "')"); }

    testsupport::TestServer server;
    testsupport::TestServer other;
    // The broadcaster's own site for its pages, apart from the web host.
    testsupport::TestServer pages;
    std::unique_ptr<host::GtkWindowHost> host_;
};

TEST_F(PopupWebTest, EveryCommandOfThePageReachesItsBlock) {
    open(server.url("/podcast?channel=p1"));
    const std::string shown = popup->webView()->url();
    EXPECT_NE(shown.find("channel=p1&platform=ios&appversion="), std::string::npos) << shown;

    send("playPodcast?podcastId=7&title=Dagsnytt%2018&path=http%3A%2F%2F127.0.0.1%2Fe.mp3");
    ASSERT_TRUE(spinUntil([&] { return record->played.size() == 1; }));
    EXPECT_EQ(record->played[0].at("title"), "Dagsnytt%2018");
    send("pausePodcast");
    ASSERT_TRUE(spinUntil([&] { return record->paused.size() == 1; }));
    send("pauseStream");
    ASSERT_TRUE(spinUntil([&] { return record->pausedStream == 1; }));
    send("stopStream");
    ASSERT_TRUE(spinUntil([&] { return record->pausedStream == 2; }));
    send("spinner?show=true");
    ASSERT_TRUE(spinUntil([&] { return popup->activityIndicator()->isAnimating(); }));
    send("enableVideoRotation?enable=true");
    ASSERT_TRUE(spinUntil([&] { return app.isVideoInFullScreenMode(); }));
    send("enableVideoRotation?enable=false");
    ASSERT_TRUE(spinUntil([&] { return !app.isVideoInFullScreenMode(); }));
    send("openShareDialog?message=Lytt&url=http%3A%2F%2F127.0.0.1%2Fe%2F7");
    ASSERT_TRUE(spinUntil([&] { return root->presentedViewController() != nullptr; }));
    auto sheet = std::dynamic_pointer_cast<KRShareSheet>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->url(), "http://127.0.0.1/e/7");
    root->dismissViewController(false);
    send("openExternalUrl?url=mailto%3Ax%40radio.example");
    ASSERT_TRUE(spinUntil([&] { return opener->opened.size() == 1; }));
    EXPECT_EQ(opener->opened[0], "mailto:x@radio.example");

    // The page never left, and the view kept its address.
    EXPECT_EQ(evaluate("document.title"), "Podkast");
    EXPECT_EQ(popup->webView()->url(), shown);
    // A command's navigation is stopped at its response, after the command has been handed on; the
    // engine reports the stop a moment later.
    EXPECT_TRUE(spinUntil([&] { return !popup->webView()->isLoading(); }));
}

TEST_F(PopupWebTest, CommandsOfInnerFramesAndOtherOriginsAreRefused) {
    popup->setUrl(server.url("/framed"));
    popup->updateBeforeDisplay();
    ASSERT_TRUE(spinUntil(
        [&] { return log.count("Popup bridge: dropped \"stopStream\": sent by an inner frame") == 2; }));
    EXPECT_EQ(record->pausedStream, 0);

    // Once the main frame has moved on from the page the app loaded to another origin, that page
    // cannot even stop the spinner.
    open(server.url("/podcast"));
    send("spinner?show=true");
    ASSERT_TRUE(spinUntil([&] { return popup->activityIndicator()->isAnimating(); }));
    evaluate("window.location.href = '" + other.url("/podcast") + "'; 'moving'");
    ASSERT_TRUE(
        spinUntil([&] { return log.contains("dropped \"spinner\": sent by a page of another origin"); }));
    EXPECT_TRUE(popup->activityIndicator()->isAnimating());
    send("stopStream");
    ASSERT_TRUE(spinUntil([&] { return log.count("sent by a page of another origin") == 2; }));
    EXPECT_EQ(record->pausedStream, 0);
}

TEST_F(PopupWebTest, TheAppCallsThePagesZemuObject) {
    open(server.url("/podcast"));
    auto bundle = std::make_shared<KRPodcastBundle>();
    bundle->podcastId = R"(7"); document.title = ("owned)";
    popup->setPodcastBundle(bundle);
    auto bar = popup->bottomBar();
    ASSERT_TRUE(bar && bar->onPauseButtonToggle);
    // The episode plays (while its address is asked for): the page, which shows none playing, is
    // told of it.
    KROfflinePlayer::sharedPlayer().playContentAtUrl(server.url("/episode.mp3"), {});
    bar->onPauseButtonToggle();
    KROfflinePlayer::resetSharedPlayer();
    ASSERT_TRUE(spinUntil([&] { return log.contains("Result = toggled"); }));
    EXPECT_EQ(evaluate("JSON.stringify(zemu.toggled)"), R"(["string:7\"); document.title = (\"owned"])");
    EXPECT_EQ(evaluate("document.title"), "Podkast");

    popup->stopWebAudio();
    ASSERT_TRUE(spinUntil([&] { return log.contains("stopWebAudio = stopped"); }));
    EXPECT_EQ(evaluate("window.stoppedMedia"), "true");
}

// The demo broadcaster's own podcast page, as the drawer screen opens it: a tap on an episode
// hands the app everything it needs to play it, and the app's toggle reaches the page's button.
TEST_F(PopupWebTest, TheDemoPodcastPageStartsAnEpisode) {
    demo::DemoServer demo({});
    ASSERT_TRUE(demo.start(0));
    platform::Settings::shared().set(platform::setting::WebHost, demo.baseUrl());
    open(demo.baseUrl() + "demo/pages/navigation/podcast.html?channel=14&view=app");
    evaluate("document.querySelector('button[data-podcast]').click()");
    ASSERT_TRUE(spinUntil([&] { return record->played.size() == 1; }));
    const auto& episode = record->played[0];
    for (const char* key : {"podcastId", "title", "path", "image", "url"})
        EXPECT_TRUE(episode.count(key)) << key;
    EXPECT_EQ(platform::unescapePercent(episode.at("path"))
                  .value_or("")
                  .rfind(demo.baseUrl() + "demo/episodes/", 0),
              0u);
    auto bundle = std::make_shared<KRPodcastBundle>();
    bundle->podcastId = episode.at("podcastId");
    popup->setPodcastBundle(bundle);
    EXPECT_EQ(evaluate("document.querySelector('button.playing') !== null"), "true");
    auto bar = popup->bottomBar();
    ASSERT_TRUE(bar && bar->onPauseButtonToggle);
    bar->onPauseButtonToggle(); // paused from the app's bar
    ASSERT_TRUE(spinUntil([&] { return log.contains("Result = paused"); }));
    EXPECT_EQ(evaluate("document.querySelector('button.playing') === null"), "true");
    demo.stop();
}

// Only pages on the origins the broadcaster names for its pages command the app, and only from
// their own main frame: not through a redirect to the bridge, not from an inner frame the user
// tapped, and not a page the popup was merely given (a sponsor's site, an address a page handed
// over) on another origin.
TEST_F(PopupWebTest, OnlyTheBroadcastersPagesCommandTheAppFromTheirOwnMainFrame) {
    popup->setTrustedPageAddresses({pages.url("/podcast?channel=1&view=app")});
    other.route("/bounce", {.redirectTo = "rorurudade://stopStream"});
    other.route("/sponsor", {.body = PodcastPage, .contentType = "text/html"});
    other.route("/episode", {.body = PodcastPage, .contentType = "text/html"});
    other.route("/ad-link", {.body = adPage("<a target=\"_top\" " + FillingLink + ">ad</a>"),
                             .contentType = "text/html"});
    other.route("/ad-link-noreferrer",
                {.body = adPage("<a target=\"_top\" rel=\"noreferrer\" " + FillingLink + ">ad</a>"),
                 .contentType = "text/html"});
    other.route("/ad-script", {.body = adPage("<div style=\"height:100vh\" onclick=\"top.location.href = '" +
                                              AdCommand + "'\">ad</div>"),
                               .contentType = "text/html"});
    // Once tapped, an inner frame may navigate the top at any later time, without a tap of its own.
    other.route("/ad-later", {.body = adPage("<div style=\"height:100vh\" onclick=\"setTimeout(function () "
                                             "{ top.location.href = '" +
                                             AdCommand + "'; }, 2500)\">ad</div>"),
                              .contentType = "text/html"});
    other.route("/ad-scriptless", {.body = adPage(ScriptlessFrame), .contentType = "text/html"});
    other.route("/ad-same-address", {.body = adPage(SameAddressFrames), .contentType = "text/html"});
    other.route("/ad-back", {.body = adPage(backAgainAd(other.url("/away"))), .contentType = "text/html"});
    other.route("/away", {.body = GoBack, .contentType = "text/html"});
    for (const char* ad : {"/ad-link", "/ad-link-noreferrer", "/ad-script", "/ad-later", "/ad-scriptless",
                           "/ad-same-address", "/ad-back"})
        pages.route(std::string("/framed") + ad,
                    {.body = pageWithAd(other.url(ad)), .contentType = "text/html"});
    other.route("/player-pauses", {.body = playerPage("pauseStream"), .contentType = "text/html"});
    other.route("/player-plays", {.body = playerPage("playPodcast?podcastId=6"), .contentType = "text/html"});
    for (const char* player : {"/player-pauses", "/player-plays"})
        pages.route(std::string("/with") + player,
                    {.body = pageWithPlayer(other.url(player)), .contentType = "text/html"});
    ASSERT_TRUE(spinUntil([&] { return host_->isShowing(); }, 10));

    auto tap = [&](double fractionOfHeight) {
        // The page is placed where its view is drawn once the window has drawn it.
        loop->advance(0.5);
        windowtest::settle(0.3);
        const ui::Rect page = popup->webView()->convertRectTo(popup->webView()->bounds(), nullptr);
        windowtest::XInput(*host_).click({page.midX(), page.minY() + page.height() * fractionOfHeight});
    };
    const std::string MaybeInner = "may have been sent by an inner frame";
    auto handedOver = [&] {
        return platform::unescapePercent(record->played.empty() ? "" : record->played.back().at("url"))
            .value_or("");
    };
    const struct Route {
        const char* name;
        std::function<std::string()> page;
        std::function<void()> command;      // makes the page send the command
        std::optional<std::string> refusal; // nullopt: the command runs; else why it is refused
        std::string sent = "stopStream";
        size_t refusals = 1;           // how many of its sends are refused
        std::string otherRefusal = {}; // another reason it may be refused for
    } routes[] = {
        {"the podcast page plays its episode", [&] { return pages.url("/podcast?channel=1&view=app"); },
         [&] {
             send("playPodcast?podcastId=7&url=" +
                  platform::escapeQueryComponent(pages.url("/episode?id=7")));
         },
         std::nullopt, "playPodcast"},
        {"the episode page it handed over, on its origin", handedOver, [&] { send("stopStream"); },
         std::nullopt},
        {"a redirect to the bridge", [&] { return pages.url("/podcast"); },
         [&] { evaluate("window.location.href = '" + other.url("/bounce") + "'; 'leaving'"); },
         "sent through a redirect"},
        {"a tapped inner frame's link to the top", [&] { return pages.url("/framed/ad-link"); },
         [&] { tap(0.25); }, MaybeInner, "playPodcast"},
        {"the same without a referrer", [&] { return pages.url("/framed/ad-link-noreferrer"); },
         [&] { tap(0.25); }, MaybeInner, "playPodcast"},
        {"a tapped inner frame's script", [&] { return pages.url("/framed/ad-script"); }, [&] { tap(0.25); },
         MaybeInner, "playPodcast"},
        {"a tapped inner frame, later, after a tap on the page",
         [&] { return pages.url("/framed/ad-later"); },
         [&] {
             tap(0.25);
             tap(0.75);
         },
         MaybeInner, "playPodcast"},
        // No script runs in the tapped frame, so nothing of ours sees where the tap went.
        {"a script-less frame in a tapped ad", [&] { return pages.url("/framed/ad-scriptless"); },
         [&] { tap(0.25); }, MaybeInner, "playPodcast"},
        // The top and three frames of the ad, twice: the top's two loads are told from none of the
        // frames', or, when no frame's was under way with it, as ones an inner frame may have made.
        {"hidden frames of a tapped ad loading the address the top is sent to",
         [&] { return pages.url("/framed/ad-same-address"); }, [&] { tap(0.25); }, "sent by an unknown frame",
         "playPodcast", 2, MaybeInner},
        // The ad's frame marks its try with a command of its own, which is refused as an inner frame's.
        {"a tapped ad, after the page came back from history", [&] { return pages.url("/framed/ad-back"); },
         [&] { tap(0.25); }, "sent by an inner frame", "pausePodcast"},
        // Pausing the radio cannot harm the listener: the page may, whoever started its player.
        {"the page pauses the radio when its embedded player starts",
         [&] { return pages.url("/with/player-pauses"); }, [&] { tap(0.25); }, std::nullopt, "pauseStream"},
        {"the page plays an episode after the player's start, without a tap of its own",
         [&] { return pages.url("/with/player-plays"); }, [&] { tap(0.25); }, MaybeInner, "playPodcast"},
        // The second tap once the first has been told of: what the frames tell of a tap is put to
        // the last press, so a tell that comes after the next press makes that one unproven.
        {"the page plays an episode on a tap on its own part, after one on the player",
         [&] { return pages.url("/with/player-pauses"); },
         [&] {
             const int paused = record->pausedStream;
             tap(0.25);
             EXPECT_TRUE(spinUntil([&] { return record->pausedStream > paused; }));
             tap(0.75);
         },
         std::nullopt, "playPodcast"},
        {"a sponsor's site", [&] { return other.url("/sponsor"); }, [&] { send("stopStream"); },
         "sent by a page of another origin"},
        {"an address a page handed over, on another origin",
         [&] {
             popup->setUrl(pages.url("/podcast"));
             popup->updateBeforeDisplay();
             EXPECT_TRUE(spinUntil([&] { return !popup->activityIndicator()->isAnimating(); }));
             const size_t plays = record->played.size();
             send("playPodcast?podcastId=8&url=" +
                  platform::escapeQueryComponent(other.url("/episode?id=8")));
             EXPECT_TRUE(spinUntil([&] { return record->played.size() == plays + 1; }));
             return handedOver();
         },
         [&] { send("stopStream"); }, "sent by a page of another origin"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const std::string url = route.page();
        ASSERT_FALSE(url.empty());
        const size_t refusedSpinners = log.count("dropped \"spinner\"");
        popup->setUrl(url);
        popup->updateBeforeDisplay();
        // The page has loaded when its "spinner" command ran or was refused.
        ASSERT_TRUE(spinUntil([&] {
            return !popup->activityIndicator()->isAnimating() ||
                   log.count("dropped \"spinner\"") > refusedSpinners;
        }));
        const int paused = record->pausedStream;
        const size_t plays = record->played.size(), dropped = log.count("Popup bridge: dropped");
        const std::string dropping = "Popup bridge: dropped \"" + route.sent + "\": ";
        const std::string refusal = dropping + route.refusal.value_or("");
        auto refusals = [&] {
            return log.count(refusal) +
                   (route.otherRefusal.empty() ? 0 : log.count(dropping + route.otherRefusal));
        };
        const size_t refused = refusals();
        auto ran = [&] {
            return route.sent == "playPodcast" ? record->played.size() > plays
                                               : record->pausedStream > paused;
        };
        route.command();
        if (!route.refusal) {
            EXPECT_TRUE(spinUntil(ran));
            EXPECT_EQ(log.count("Popup bridge: dropped"), dropped) << log.text();
        } else {
            EXPECT_TRUE(spinUntil([&] { return refusals() >= refused + route.refusals || ran(); }))
                << refusal;
            EXPECT_EQ(record->pausedStream, paused);
            EXPECT_EQ(record->played.size(), plays);
        }
    }
}

} // namespace
