// A listener's journeys on the drawer screen: skora-radio in a window of a private X server against
// the demo broadcaster, driven by pointer and keys only (see Journey.hpp). Each journey checks what
// the listener sees (the window's pixels, the views under a tap) and hears (the WAV file), and that
// a way back exists.

#include "FtpTestServer.hpp"
#include "Journey.hpp"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using windowtest::Journey;
using windowtest::JourneyOptions;

// Where things are on the phone-sized screen (the drawer layout, in window points).
struct Geometry {
    int width, height;
    windowtest::WindowPoint logo, handle;
    int rowTop, rowHeight, drawerWidth;
};
const Geometry Phone{320, 568, {160, 41}, {15, 44}, 20, 87, 184};
const Geometry Tablet{768, 1024, {384, 41}, {15, 44}, 40, 174, 368};

// The demo's channels: the drawer's rows.
constexpr int DrawerRows = 4;

// Whether the drawer panel lies open at the left: its white fills the strip below its last row.
// The rows themselves are tinted in their channel's colours, so only the panel below them is white;
// taken over the whole strip, that share depends on the screen's height.
bool drawerOpen(const std::vector<std::uint32_t>& pixels, const Geometry& g) {
    if (pixels.size() != size_t(g.width) * size_t(g.height)) return false;
    size_t white = 0, seen = 0;
    for (int y = g.rowTop + DrawerRows * (g.rowHeight + 1) + 4; y < g.height - 10; y += 7)
        for (int x = 2; x < g.drawerWidth - 2; x += 9, ++seen)
            white += pixels[size_t(y) * size_t(g.width) + size_t(x)] == 0xFFFFFF;
    return white * 50 > seen * 49; // all of it but a stray sample: the panel has come to rest
}

// Opens the drawer with opener, picks the row, and checks that the new station plays and is heard
// and that the screen changed.
void pickRow(Journey& journey, const Geometry& g, int row, const std::string& opener) {
    SCOPED_TRACE("row " + std::to_string(row) + " through " + opener);
    const auto before = windowtest::lastStation(journey.client());
    const auto screenBefore = journey.pixels();
    if (opener == "logo")
        journey.tap(g.logo.first, g.logo.second);
    else if (opener == "handle")
        journey.tap(g.handle.first, g.handle.second);
    else // a drag from the handle out to the right, the drawer following the finger
        journey.drag(g.handle, {g.handle.first + g.drawerWidth, g.handle.second + 20});
    ASSERT_TRUE(journey.waitUntil([&] { return drawerOpen(journey.pixels(), g); }, 10))
        << "the drawer did not open by the " << opener;
    journey.step("drawer-open-by-" + opener);
    const int y = g.rowTop + row * (g.rowHeight + 1) + g.rowHeight / 2;
    ASSERT_NE(
        windowtest::linesOfClass(journey.viewsAt(g.drawerWidth / 2, y), "KRChannelPickerElement").size(), 0u)
        << "no drawer row under the tap:\n"
        << journey.viewsAt(g.drawerWidth / 2, y);
    journey.ear().mark();
    journey.tap(g.drawerWidth / 2, y);
    ASSERT_TRUE(journey.waitForNewStationPlaying(before, 20))
        << "the pick did not change the station, or it did not play";
    ASSERT_TRUE(journey.waitUntil([&] { return !drawerOpen(journey.pixels(), g); }, 10))
        << "the drawer did not close after the pick";
    journey.pause(3);
    const auto screenAfter = journey.step("picked-row-" + std::to_string(row));
    EXPECT_GT(windowtest::differingPixels(screenBefore, screenAfter), screenBefore.size() / 10)
        << "the screen did not follow the pick";
    size_t samples = 0;
    EXPECT_GT(journey.ear().levelSinceMark(&samples), 300.0) << "the new channel is not heard";
    EXPECT_GT(samples, 44100u) << "less than half a second of the new channel";
}

void channelsJourney(const JourneyOptions& options, const Geometry& g) {
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    journey.step("first-channel");
    pickRow(journey, g, 1, "logo");
    pickRow(journey, g, 2, "handle");
    pickRow(journey, g, 3, "drag");
    pickRow(journey, g, 0, "handle");
    journey.expectCleanClose();
}

// The demo's pages have this background: most of the window shows it while a page is up.
constexpr std::uint32_t PageBackground = 0x1d2b3a;

double shareOf(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
    if (pixels.empty()) return 0;
    size_t count = 0;
    for (auto p : pixels)
        count += p == colour;
    return double(count) / double(pixels.size());
}

// Where the popup's controls are: the top buttons' row and the bottom bar's close mark and button.
struct PopupPlaces {
    int buttonY;
    windowtest::WindowPoint close, playPause;
};
const PopupPlaces PhonePopup{86, {12, 545}, {298, 545}};

// Taps the bar's close mark (checking that the bar lies under it): the page goes and the main
// screen is back within a bound.
testing::AssertionResult closeByTheBar(Journey& journey, const Geometry& g, const PopupPlaces& p) {
    const std::string under = journey.viewsAt(p.close.first, p.close.second);
    if (windowtest::linesOfClass(under, "KRMetadataBottomView").empty())
        return testing::AssertionFailure() << "no bottom bar under its close mark:\n" << under;
    journey.tap(p.close.first, p.close.second);
    if (!journey.waitUntil(
            [&] {
                return shareOf(journey.pixels(), PageBackground) < 0.05 &&
                       windowtest::linesOfClass(journey.viewsAt(g.logo.first, g.logo.second),
                                                "KRPopupContentView")
                           .empty();
            },
            5))
        return testing::AssertionFailure() << "the close mark did not bring the main screen back";
    return testing::AssertionSuccess();
}

// Opens a page by a tap, checks that the demo's page shows within a bound with the app's address
// parameters and the bar below it, then closes it by the bar's close mark: the main screen is back
// and the page's media was told to stop.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Taps a control of a page until what it asks for is done, at most three times: under load a
// page's command is now and then lost on its way to the app (noted where the bridge is).
bool tapInPageUntil(Journey& journey, windowtest::WindowPoint at, const std::function<bool()>& done,
                    double seconds) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        journey.tap(at.first, at.second);
        if (journey.waitUntil(done, seconds)) return true;
    }
    return false;
}

// Opens a page by the top button at x and waits until it has loaded and has sent its first
// command (the spinner's): the page's own controls answer from then on.
bool openPageAndWait(Journey& journey, int x, int y) {
    const size_t loads = count(journey.log(), "webViewDidFinishLoad");
    journey.tap(x, y);
    if (!journey.waitUntil([&] { return shareOf(journey.pixels(), PageBackground) > 0.2; }, 20)) return false;
    // The page shows once it has loaded; the blank page before it may end without a load of its own
    // when the page replaces it at once.
    if (!journey.waitUntil([&] { return count(journey.log(), "webViewDidFinishLoad") > loads; }, 20))
        return false;
    journey.pause(1.5);
    return true;
}

// Opens a page by a tap and checks that the demo's page shows (not the one before) within a bound,
// asked for with the app's address parameters, with the bar below it; then closes it by the bar's
// close mark: the main screen is back and the page was told to stop its media. The page's pixels.
std::vector<std::uint32_t> openAndClosePage(Journey& journey, const Geometry& g, const PopupPlaces& p,
                                            windowtest::WindowPoint at, const std::string& name,
                                            const std::string& path,
                                            const std::vector<std::uint32_t>& pageBefore = {}) {
    SCOPED_TRACE(name);
    const size_t pagesBefore = journey.requestsTo(path);
    const size_t stopsBefore = count(journey.log(), "stopWebAudio = ");
    const auto before = journey.pixels();
    journey.tap(at.first, at.second);
    // The popup's two steps over the blur, seen on their way. The first page loads the web engine
    // before the popup moves, which on a loaded machine takes seconds.
    const auto opening = journey.watch(name + "-opening", 10);
    std::vector<std::uint32_t> page;
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            page = journey.pixels();
            return shareOf(page, PageBackground) > 0.2 &&
                   (pageBefore.empty() || windowtest::differingPixels(page, pageBefore) > page.size() / 20);
        },
        20))
        << "the page never showed: " << shareOf(page, PageBackground) << " of the window in its colour, "
        << windowtest::differingPixels(page, pageBefore) << " pixels unlike the page before";
    journey.pause(1);
    page = journey.step(name + "-page");
    journey.expectFrameBetween(name + "-opening", before, opening, page);
    EXPECT_GT(journey.requestsTo(path), pagesBefore) << "no request for " << path;
    bool tagged = false;
    for (const auto& request : journey.server().requests())
        tagged = tagged || (request.path.rfind(path, 0) == 0 &&
                            request.query.find("&platform=ios&appversion=") != std::string::npos);
    EXPECT_TRUE(tagged) << "the page address lacks the app's parameters";
    EXPECT_TRUE(closeByTheBar(journey, g, p));
    journey.pause(1);
    journey.step(name + "-closed");
    EXPECT_TRUE(journey.waitUntil([&] { return count(journey.log(), "stopWebAudio = ") > stopsBefore; }, 5))
        << "the page's media was not told to stop";
    return page;
}

TEST(DrawerJourney, TheLogoAndTheHandleOpenTheDrawerAndEveryChannelIsHeardAndShown) {
    channelsJourney({}, Phone);
}

// Where a screen's pages are opened: the top buttons (x), the (i) button of a page with one, and
// the height of the large pages, which a drag to the right turns back one by one.
struct PageOpeners {
    int aktuelt, video, podkast;
    windowtest::WindowPoint info;
    int pagesY;
};
const PageOpeners PhonePages{40, 120, 200, {21, 247}, 330};
const PopupPlaces TabletPopup{110, {12, 948}, {724, 979}};
const PageOpeners TabletPages{96, 288, 480, {42, 414}, 550};

void pagesJourney(const JourneyOptions& options, const Geometry& g, const PopupPlaces& p,
                  const PageOpeners& o) {
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    // The timeline is ready a little before it is drawn: the first tap waits for a still screen.
    std::vector<std::uint32_t> shown = journey.pixels();
    journey.waitUntil(
        [&] {
            std::vector<std::uint32_t> now = journey.pixels();
            const bool still = now == shown;
            shown = std::move(now);
            return still;
        },
        10, 0.5);
    journey.step("main-screen");
    // The web engine is loaded when a page needs it, and only then; the first launch's ping asks its
    // User-Agent of a process that ends with its answer.
    const auto engine = [&] {
        return testsupport::webEngineLibraries(testsupport::mappedLibraries(journey.client().pid()));
    };
    constexpr const char* WebKit = "/libwebkitgtk-6.0";
    // The window draws without GL: no GL driver is loaded for it.
    const std::string mapped = testsupport::mappedLibraries(journey.client().pid());
    for (const char* driver : {"/libEGL_mesa", "/swrast_dri", "/libGLX_mesa"})
        EXPECT_EQ(mapped.find(driver), std::string::npos) << driver << " is mapped";
    if (options.laterLaunch) {
        EXPECT_EQ(journey.requestsTo("/ping"), 0u);
        EXPECT_EQ(engine(), "") << "the window loaded the web engine before any page";
    } else {
        // The ping names the engine's own User-Agent.
        ASSERT_TRUE(journey.waitUntil([&] { return journey.requestsTo("/ping") > 0; }, 10));
        for (const auto& request : journey.server().requests())
            if (request.path == "/ping") {
                EXPECT_NE(request.userAgent.find("AppleWebKit/"), std::string::npos) << request.userAgent;
            }
        EXPECT_EQ(engine(), "") << "the window loaded the web engine for the ping";
    }
    auto page =
        openAndClosePage(journey, g, p, {o.aktuelt, p.buttonY}, "aktuelt", "/demo/pages/navigation/recent");
    EXPECT_NE(engine().find(WebKit), std::string::npos) << "a page showed without the web engine?";
    page =
        openAndClosePage(journey, g, p, {o.video, p.buttonY}, "video", "/demo/pages/navigation/video", page);
    page = openAndClosePage(journey, g, p, {o.podkast, p.buttonY}, "podkast",
                            "/demo/pages/navigation/podcast", page);
    // The (i) button is on pages of elements with a page of their own: the pages are turned back,
    // one at a time, until one has it. A finger let go while still moving flicks past the next page
    // too, which could step over every page with the button: this one rests before it lets go.
    auto infoShown = [&] {
        return !windowtest::linesOfClass(journey.viewsAt(o.info.first, o.info.second), "UIButtonWithBlock")
                    .empty();
    };
    const std::string& display = journey.displayName();
    for (int turn = 0; turn < 10 && !infoShown(); ++turn) {
        ASSERT_TRUE(windowtest::pressWindowNamed(display, journey.title(), {g.width / 5, o.pagesY}));
        for (int i = 1; i <= 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            windowtest::moveWindowNamed(display, journey.title(),
                                        {g.width / 5 + g.width * 3 / 5 * i / 8, o.pagesY});
        }
        journey.pause(0.3);
        windowtest::releaseWindowNamed(display, journey.title());
        journey.pause(1.5);
    }
    journey.step("info-button");
    ASSERT_TRUE(infoShown()) << "no page with an (i) button among the pages turned back";
    openAndClosePage(journey, g, p, o.info, "info", "/demo/pages/", page);
    journey.ear().mark();
    journey.pause(2);
    EXPECT_GT(journey.ear().levelSinceMark(), 300.0) << "the radio plays on";
    journey.expectCleanClose();
}

TEST(DrawerJourney, EveryTopButtonAndTheInfoButtonOpenTheirPageAndTheBarClosesIt) {
    pagesJourney({.laterLaunch = true}, Phone, PhonePopup, PhonePages);
}

TEST(DrawerJourney, OnATabletEveryTopButtonAndTheInfoButtonOpenTheirPageAndTheBarClosesIt) {
    pagesJourney({.tablet = true}, Tablet, TabletPopup, TabletPages);
}

// The middle of the first view in the window's tree that holds every one of parts.
windowtest::WindowPoint placeOf(Journey& journey, const std::vector<std::string>& parts) {
    auto lines = windowtest::linesWith(journey.viewTree(), parts);
    if (lines.empty()) return {-1, -1};
    return windowtest::centreOf(lines.front()).value_or(windowtest::WindowPoint{-1, -1});
}

TEST(DrawerJourney, AnEpisodeFromThePodcastPagePlaysInPodcastModeAndTheStripReturnsToTheRadio) {
    Journey journey;
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    ASSERT_TRUE(openPageAndWait(journey, 200, p.buttonY)) << "the podcast page never showed";
    journey.pause(1);
    const auto page = journey.step("podcast-page");

    // "Stopp radioen" asks the app to stop the stream.
    EXPECT_TRUE(tapInPageUntil(
        journey, {79, 99}, [&] { return journey.silentFor(2); }, 8))
        << "the page did not stop the radio";
    // An episode's "Del" brings the share sheet over the page; Escape, and its "Avbryt", take it
    // away again.
    auto openSheet = [&] {
        journey.tap(182, 240);
        return journey.waitUntil(
            [&] {
                return placeOf(journey, {"Button", "title=\"Avbryt\""}).first > 0;
            },
            10);
    };
    auto sheetGone = [&] {
        return journey.waitUntil(
            [&] {
                return placeOf(journey, {"Button", "title=\"Avbryt\""}).first < 0 &&
                       shareOf(journey.pixels(), PageBackground) > 0.2;
            },
            10);
    };
    ASSERT_TRUE(openSheet()) << "no share sheet:\n" << journey.viewTree();
    journey.pause(1);
    journey.step("share-sheet");
    EXPECT_FALSE(windowtest::linesWith(journey.viewTree(), {"Label", "på Skora"}).empty())
        << "the sheet does not show the page's message";
    journey.key("Escape");
    EXPECT_TRUE(sheetGone()) << "Escape did not bring the page back";
    journey.step("share-sheet-escaped");
    ASSERT_TRUE(openSheet()) << "no share sheet the second time:\n" << journey.viewTree();
    journey.pause(1);
    const auto cancel = placeOf(journey, {"Button", "title=\"Avbryt\""});
    journey.tap(cancel.first, cancel.second);
    EXPECT_TRUE(sheetGone()) << "Avbryt did not bring the page back";

    // The first episode's play button: podcast mode, the episode heard, its title in the bar and on
    // the desktop's media controls.
    journey.tap(64, 202);
    ASSERT_TRUE(journey.waitUntil([&] { return journey.logHas("Playing Podcast Bundle: "); }, 10))
        << "the page's play did not reach the app";
    ASSERT_TRUE(journey.waitUntil(
        [&] { return journey.viewTree().find("KRPodcastBarView") != std::string::npos; }, 5))
        << "no podcast mode";
    std::string title;
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            const std::string tree = journey.viewTree();
            const size_t bar = tree.find("KRMetadataBottomView");
            const size_t text = bar == std::string::npos ? bar : tree.find("text=\"", bar);
            if (text == std::string::npos) return false;
            title = tree.substr(text + 6, tree.find('"', text + 6) - text - 6);
            return title.find('#') != std::string::npos;
        },
        5))
        << "the bar does not show the episode's title";
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the episode is not heard";
    journey.step("episode-playing");
    EXPECT_TRUE(journey.waitUntil(
        [&] { return journey.mprisProperty("Metadata").find(title) != std::string::npos; }, 5))
        << "the desktop does not see the episode: " << journey.mprisProperty("Metadata");

    // The bar's play/pause drives the episode, not the radio.
    journey.tap(p.playPause.first, p.playPause.second);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 5))
        << "the bar did not pause the episode";
    journey.step("episode-paused");
    // The desktop's media controls follow the episode, not the radio that waits under it.
    EXPECT_TRUE(journey.waitUntil(
        [&] { return journey.mprisProperty("PlaybackStatus").find("Paused") != std::string::npos; }, 5))
        << "the desktop sees " << journey.mprisProperty("PlaybackStatus") << " for a paused episode";
    // Play from the desktop resumes the episode.
    EXPECT_TRUE(journey.mprisCall("Play"));
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 10))
        << "the desktop's play did not resume it";
    EXPECT_TRUE(journey.waitUntil(
        [&] { return journey.mprisProperty("PlaybackStatus").find("Playing") != std::string::npos; }, 5))
        << journey.mprisProperty("PlaybackStatus");
    journey.tap(p.playPause.first, p.playPause.second);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 5))
        << "the bar did not pause the episode";
    journey.tap(p.playPause.first, p.playPause.second);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 10))
        << "the bar did not resume the episode";

    // Closed, the screen stays in podcast mode with its return strip; a tap there brings the radio.
    journey.tap(p.close.first, p.close.second);
    journey.pause(2);
    journey.step("podcast-mode");
    EXPECT_FALSE(windowtest::linesOfClass(journey.viewsAt(160, 508), "KRPodcastTimelineView").empty())
        << journey.viewsAt(160, 508);
    const size_t playing = journey.client().lines.size();
    journey.tap(160, 508);
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            for (size_t i = playing; i < journey.client().lines.size(); ++i)
                if (journey.client().lines[i].rfind("stream: Playing", 0) == 0) return true;
            return false;
        },
        20))
        << "the radio did not come back";
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 10)) << "the radio is not heard";
    EXPECT_EQ(journey.viewTree().find("KRPodcastBarView"), std::string::npos) << "podcast mode stayed";
    EXPECT_TRUE(journey.waitUntil(
        [&] { return journey.mprisProperty("Metadata").find(title) == std::string::npos; }, 10))
        << "the desktop still sees the episode";
    journey.step("back-to-radio");
    journey.expectCleanClose();
}

// The demo's episode button shows this colour while its episode plays ("Pause"), and not otherwise.
constexpr std::uint32_t PlayingEpisodeButton = 0xe0a020;

// Plays the podcast page's first episode from its own button: podcast mode, the episode heard.
testing::AssertionResult playFirstEpisode(Journey& journey) {
    if (!openPageAndWait(journey, PhonePages.podkast, PhonePopup.buttonY))
        return testing::AssertionFailure() << "the podcast page never showed";
    journey.tap(64, 202);
    if (!journey.waitUntil([&] { return journey.viewTree().find("KRPodcastBarView") != std::string::npos; },
                           10))
        return testing::AssertionFailure() << "no podcast mode";
    if (!journey.waitUntil([&] { return journey.hears(2); }, 15))
        return testing::AssertionFailure() << "the episode is not heard";
    return testing::AssertionSuccess();
}

// The page's button follows the episode whatever pauses or resumes it: the desktop's play/pause as
// much as the bar's button.
TEST(DrawerJourney, ThePodcastPagesButtonFollowsTheEpisodeWhenTheDesktopPausesAndResumesIt) {
    Journey journey({.desktop = true});
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    ASSERT_TRUE(playFirstEpisode(journey));
    auto pageShowsPlaying = [&] { return shareOf(journey.pixels(), PlayingEpisodeButton) > 0.002; };
    EXPECT_TRUE(journey.waitUntil(pageShowsPlaying, 5)) << "the page does not show its episode playing";
    journey.step("episode-playing");
    const struct {
        const char* by;
        std::function<bool()> press;
    } ways[] = {
        {"desktop", [&] { return journey.desktopKey("play-pause"); }},
        {"bar", [&] { return journey.tap(PhonePopup.playPause.first, PhonePopup.playPause.second), true; }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.by);
        ASSERT_TRUE(way.press());
        EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 5))
            << "the episode did not pause";
        EXPECT_TRUE(journey.waitUntil([&] { return !pageShowsPlaying(); }, 5))
            << "the page shows the paused episode playing";
        journey.step(std::string("paused-by-") + way.by);
        ASSERT_TRUE(way.press());
        EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 10)) << "the episode did not resume";
        EXPECT_TRUE(journey.waitUntil(pageShowsPlaying, 5)) << "the page shows the resumed episode paused";
        journey.step(std::string("resumed-by-") + way.by);
    }
    journey.expectCleanClose();
}

// Played to its end, the episode leaves the screen's button offering play, and its times below the
// bar are readable.
TEST(DrawerJourney, AnEpisodePlayedToItsEndLeavesThePlayButtonOfferingPlay) {
    Journey journey;
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    ASSERT_TRUE(playFirstEpisode(journey));
    ASSERT_TRUE(closeByTheBar(journey, Phone, PhonePopup));
    auto button = [&] {
        const auto lines = windowtest::linesWith(journey.viewTree(), {"Button", "_btn_n"});
        return lines.empty() ? std::string() : lines.front();
    };
    EXPECT_NE(button().find("\"pause_btn_n\""), std::string::npos) << button();
    journey.pause(2);
    journey.step("podcast-mode");
    // The bar's handle (at its left end, the episode just begun) taken almost to the end: the rest
    // plays out.
    const auto bars = windowtest::linesOfClass(journey.viewTree(), "KRPodcastBarView");
    const auto bar = bars.empty() ? std::nullopt : windowtest::frameOf(bars.front());
    ASSERT_TRUE(bar) << journey.viewTree();
    const auto [x, y, width, height] = *bar;
    journey.drag({int(x + 22), int(y + 11)}, {int(x + width * 0.93), int(y + 11)});
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 20)) << "the episode did not end";
    EXPECT_TRUE(journey.waitUntil([&] { return button().find("\"play_btn_n\"") != std::string::npos; }, 5))
        << button();
    const auto ended = journey.step("episode-ended");
    // The times below the bar ("1:30" and "/ 1:30", in the bar's small type) are drawn in black,
    // not in strokes so thin that they show as a pale grey.
    for (const std::string text : {"1:30", "/ 1:30"}) {
        SCOPED_TRACE(text);
        const auto labels = windowtest::linesWith(journey.viewTree(), {"Label", "text=\"" + text + "\""});
        const auto frame = labels.empty() ? std::nullopt : windowtest::frameOf(labels.front());
        ASSERT_TRUE(frame) << journey.viewTree();
        int darkest = 255;
        size_t dark = 0;
        for (int py = int((*frame)[1]); py < int((*frame)[1] + (*frame)[3]); ++py)
            for (int px = int((*frame)[0]); px < int((*frame)[0] + (*frame)[2]); ++px) {
                const std::uint32_t pixel = ended[size_t(py) * Phone.width + size_t(px)];
                const int level = int(((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff)) / 3;
                darkest = std::min(darkest, level);
                dark += level < 96;
            }
        EXPECT_LT(darkest, 64) << "the time's darkest pixel";
        EXPECT_GE(dark, text.size() * 2) << "too few dark pixels to read the time by";
    }
    journey.expectCleanClose();
}

// Whether the popup's own spinner turns: the activity indicator directly inside the panel.
bool popupSpinnerTurning(const std::string& tree) {
    std::istringstream lines(tree);
    std::string line;
    size_t panelDepth = std::string::npos;
    auto depthOf = [](const std::string& l) {
        const size_t frame = l.find(')');
        return frame == std::string::npos ? 0 : l.find_first_not_of(' ', frame + 1) - frame - 1;
    };
    while (std::getline(lines, line)) {
        const size_t depth = depthOf(line);
        if (line.find("KRPopupContentView") != std::string::npos) {
            panelDepth = depth;
        } else if (panelDepth != std::string::npos && depth <= panelDepth) {
            panelDepth = std::string::npos;
        } else if (panelDepth != std::string::npos && depth == panelDepth + 2 &&
                   line.find("ActivityIndicator") != std::string::npos) {
            return line.find(" animating") != std::string::npos && line.find(" hidden") == std::string::npos;
        }
    }
    return false;
}

// The requests the demo saw for a path on one of its servers (its base address).
size_t requestsOn(Journey& journey, const std::string& base, const std::string& path) {
    const std::string host = base.substr(base.find("//") + 2, base.size() - base.find("//") - 3);
    size_t n = 0;
    for (const auto& request : journey.server().requests())
        n += request.host == host && request.path.rfind(path, 0) == 0;
    return n;
}

// The broadcaster serves its popup pages from a web server of its own, apart from the web host: they
// command the app as the web host's pages do. A partner's page that one of them links to, on a third
// origin, cannot.
TEST(DrawerJourney, PagesFromTheBroadcastersOwnServerCommandTheAppAndAPartnersPageCannot) {
    JourneyOptions options;
    options.demo.pagesPort = 0;
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    const std::string pages = journey.server().pagesUrl(), partner = journey.server().partnerUrl();
    ASSERT_FALSE(pages.empty());
    ASSERT_TRUE(openPageAndWait(journey, PhonePages.podkast, p.buttonY)) << "the podcast page never showed";
    EXPECT_GT(requestsOn(journey, pages, "/demo/pages/navigation/podcast"), 0u)
        << "not from the pages' server";
    EXPECT_EQ(requestsOn(journey, journey.server().baseUrl(), "/demo/pages/"), 0u);
    // The page's load said "spinner?show=false": the spinner has gone.
    EXPECT_TRUE(journey.waitUntil([&] { return !popupSpinnerTurning(journey.viewTree()); }, 5))
        << "the spinner still turns over the page";
    journey.step("own-server-page");

    // Its "Spill": podcast mode, the episode heard.
    const windowtest::WindowPoint spill{64, 202};
    ASSERT_TRUE(tapInPageUntil(
        journey, spill, [&] { return journey.logHas("Playing Podcast Bundle: "); }, 8))
        << "the page's play did not reach the app";
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the episode is not heard";
    EXPECT_NE(journey.viewTree().find("KRPodcastBarView"), std::string::npos) << "no podcast mode";
    journey.step("episode-playing");
    // The bar pauses it, so that a play from the partner's page would be heard.
    journey.tap(p.playPause.first, p.playPause.second);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 5)) << "the bar did not pause it";

    // "Fra partnerne" leads the page to the partner's site: the main frame on a third origin.
    const size_t loads = count(journey.log(), "webViewDidFinishLoad");
    journey.tap(195, 99);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return requestsOn(journey, partner, "/demo/pages/navigation/podcast") > 0 &&
                   count(journey.log(), "webViewDidFinishLoad") > loads;
        },
        20))
        << "the partner's page never loaded";
    journey.pause(1.5);
    journey.step("partner-page");
    EXPECT_TRUE(journey.logHas("Popup bridge: dropped \"spinner\": sent by a page of another origin"));
    // Its "Spill" is refused: nothing plays, and the app logs why.
    const size_t plays = count(journey.log(), "Playing Podcast Bundle: ");
    const std::string refused = "Popup bridge: dropped \"playPodcast\": sent by a page of another origin";
    const windowtest::WindowPoint partnerSpill{64, 177}; // its heading takes one line, not two
    EXPECT_TRUE(tapInPageUntil(
        journey, partnerSpill, [&] { return journey.logHas(refused); }, 5))
        << "no refusal of the partner's play";
    EXPECT_TRUE(journey.silentFor(2)) << "the partner's page started something";
    EXPECT_EQ(count(journey.log(), "Playing Podcast Bundle: "), plays);
    journey.step("partner-play-refused");

    // The bar closes the popup; the bar of the screen still holds the paused episode.
    EXPECT_TRUE(closeByTheBar(journey, Phone, p));
    journey.pause(1);
    journey.step("main-screen");
    journey.expectCleanClose();
}

// The demo video's picture is a magenta-to-slate gradient; full screen letterboxes it in black.
bool videoCoversWindow(const std::vector<std::uint32_t>& pixels, int width, int height) {
    if (pixels.size() != size_t(width) * size_t(height)) return false;
    size_t black = 0, picture = 0, other = 0;
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4) {
            const std::uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int r = int(p >> 16) & 0xFF, g = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
            if (r + g + b < 24)
                ++black;
            else if (g < r && g < b)
                ++picture; // the gradient, the ball and the title lie over it
            else
                ++other;
        }
    const size_t all = black + picture + other;
    // Nothing of the page, its bar or the screen behind: the letterbox and a picture band across.
    return shareOf(pixels, PageBackground) < 0.001 && black * 2 > all && picture * 8 > all;
}

TEST(DrawerJourney, TheVideoPageGoesFullScreenAndBackToThePopupAndTheMainScreen) {
    Journey journey;
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    ASSERT_TRUE(openPageAndWait(journey, 120, p.buttonY)) << "the video page never showed";
    journey.pause(1);
    const auto page = journey.step("video-page");
    EXPECT_FALSE(videoCoversWindow(page, journey.width(), journey.height()));

    // The page's full-screen control plays the video over the whole window; the radio pauses.
    const windowtest::WindowPoint fullScreen{77, 306};
    journey.tap(fullScreen.first, fullScreen.second);
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            shown = journey.pixels();
            return videoCoversWindow(shown, journey.width(), journey.height());
        },
        15))
        << "the video does not cover the window";
    journey.pause(1);
    journey.step("video-full-screen");
    EXPECT_TRUE(journey.waitUntil([&] { return journey.logHas("--->Enable Rotation: 1"); }, 5))
        << "the app was not told that the video went full screen";
    // The page asks the app to pause the radio while its video plays (a command that may be lost
    // under load: the radio is then paused below by its button).
    const bool paused = journey.waitUntil([&] { return journey.silentFor(2); }, 10);

    // Escape leaves full screen: the page is back in the popup with its bar.
    journey.key("Escape");
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            const auto now = journey.pixels();
            return shareOf(now, PageBackground) > 0.2 &&
                   !videoCoversWindow(now, journey.width(), journey.height());
        },
        10))
        << "Escape did not bring the popup back";
    journey.pause(1);
    journey.step("video-back-in-popup");
    EXPECT_TRUE(journey.waitUntil([&] { return journey.logHas("--->Enable Rotation: 0"); }, 5));

    // The bar's close returns to the main screen; its play button brings the radio back.
    ASSERT_TRUE(closeByTheBar(journey, Phone, p));
    journey.pause(1);
    journey.step(paused ? "main-screen-paused" : "main-screen");
    if (!paused) journey.tap(287, 409);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 10)) << "the radio did not pause";
    journey.tap(287, 409);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the radio did not come back";
    journey.step("main-screen");
    journey.expectCleanClose();
}

// A popup shows its own page, or its spinner while that page is on its way, never the page of the
// popup before it. The site answers late, so that the time between shows.
TEST(DrawerJourney, APopupNeverShowsThePageOfThePopupBeforeIt) {
    Journey journey({.demo = {.pageDelaySeconds = 3}});
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    ASSERT_TRUE(openPageAndWait(journey, PhonePages.aktuelt, p.buttonY)) << "the news page never showed";
    const auto news = journey.step("news-page");
    ASSERT_TRUE(closeByTheBar(journey, Phone, p));
    journey.pause(1);
    journey.step("news-closed");
    journey.tap(PhonePages.podkast, p.buttonY);
    // The podcast page is asked for at once and comes 3 s later: until then no page shows.
    const auto opening = journey.watch("podkast-opening", 2.5, false);
    ASSERT_FALSE(opening.empty());
    for (size_t i = 0; i < opening.size(); ++i)
        EXPECT_LT(shareOf(opening[i], PageBackground), 0.05) << "grab " << i << " shows a page";
    std::vector<std::uint32_t> page;
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            page = journey.pixels();
            return shareOf(page, PageBackground) > 0.2;
        },
        15))
        << "the podcast page never showed";
    journey.pause(1);
    page = journey.step("podkast-page");
    EXPECT_GT(windowtest::differingPixels(page, news), page.size() / 20) << "the news page is still up";
    EXPECT_TRUE(closeByTheBar(journey, Phone, p));
    journey.expectCleanClose();
}

// The page's rows as a listener tells pages apart in a fade: the change of brightness from each row
// of the page's place to the next, over its left part (cards' edges, headings, buttons). A page faded
// over the blur keeps its rows' changes, scaled by its alpha; the blur behind it has none to speak of.
std::vector<double> rowChanges(const std::vector<std::uint32_t>& pixels, int width, int top, int bottom) {
    std::vector<double> rows;
    for (int y = top; y < bottom; ++y) {
        double sum = 0;
        for (int x = 16; x < width / 2; ++x) {
            const std::uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            sum += double((p >> 16) & 0xFF) + double((p >> 8) & 0xFF) + double(p & 0xFF);
        }
        rows.push_back(sum);
    }
    std::vector<double> changes;
    for (size_t i = 1; i < rows.size(); ++i)
        changes.push_back(rows[i] - rows[i - 1]);
    return changes;
}

// How alike two pages' rows are, from -1 to 1 (Pearson's correlation).
double alike(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// On a tablet the engine draws a page's first picture a while after the page has loaded: the popup
// must not show the picture it kept of the page before meanwhile. As a listener goes: the news page,
// read for a while, closed; a moment later the podcast page, whose opening is watched grab by grab.
TEST(DrawerJourney, OnATabletANewPopupNeverShowsThePageOfThePopupBeforeIt) {
    Journey journey({.tablet = true});
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const Geometry& g = Tablet;
    const PopupPlaces& p = TabletPopup;
    // The page's place in the window, but for the part the bar takes as it slides in.
    int top = 0, bottom = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(openPageAndWait(journey, TabletPages.aktuelt, p.buttonY)) << "the news page never showed";
        if (attempt == 0) {
            const auto lines = windowtest::linesOfClass(journey.viewTree(), "WebView");
            ASSERT_FALSE(lines.empty()) << journey.viewTree();
            const auto frame = windowtest::frameOf(lines.front()).value();
            top = int(frame[1]) + 1;
            bottom = std::min(int(frame[1] + frame[3]), p.close.second - 60);
            ASSERT_GT(bottom - top, 300);
        }
        journey.pause(5);
        const auto news = journey.step("news-page-" + std::to_string(attempt));
        ASSERT_TRUE(closeByTheBar(journey, g, p));
        journey.pause(1.5);
        journey.tap(TabletPages.podkast, p.buttonY);
        const auto opening = journey.watch("podkast-opening-" + std::to_string(attempt), 2.5, false);
        std::vector<std::uint32_t> podcast;
        ASSERT_TRUE(journey.waitUntil(
            [&] {
                podcast = journey.pixels();
                return shareOf(podcast, PageBackground) > 0.2;
            },
            15))
            << "the podcast page never showed";
        journey.pause(1.5);
        podcast = journey.step("podkast-page-" + std::to_string(attempt));
        const auto newsRows = rowChanges(news, g.width, top, bottom);
        const auto podcastRows = rowChanges(podcast, g.width, top, bottom);
        ASSERT_LT(alike(newsRows, podcastRows), 0.5) << "the two pages look alike";
        for (size_t i = 0; i < opening.size(); ++i) {
            const auto rows = rowChanges(opening[i], g.width, top, bottom);
            const double asNews = alike(rows, newsRows), asPodcast = alike(rows, podcastRows);
            EXPECT_FALSE(asNews > 0.5 && asNews > asPodcast + 0.2)
                << "try " << attempt << ", grab " << i << " of the opening shows the news page (alike "
                << asNews << ", the podcast page " << asPodcast << ")";
        }
        ASSERT_TRUE(closeByTheBar(journey, g, p));
        journey.pause(1);
        if (testing::Test::HasFailure()) break;
    }
    journey.expectCleanClose();
}

// The demo pages' buttons by their colours: the first button of a colour in the page's place, from
// the top (or from the bottom), found by a run of its pixels. Its middle, or -1, -1.
constexpr std::uint32_t PlayButton = 0x90005a, QuietButton = 0x46596d;
windowtest::WindowPoint buttonOf(const std::vector<std::uint32_t>& pixels, int width, int top, int bottom,
                                 std::uint32_t colour, bool fromBottom = false, int rightOf = 0,
                                 int row = -1) {
    for (int i = top; i < bottom; ++i) {
        const int y = row >= 0 ? row : fromBottom ? bottom - 1 - (i - top) : i;
        int run = 0;
        for (int x = rightOf; x < width; ++x) {
            run = pixels[size_t(y) * size_t(width) + size_t(x)] == colour ? run + 1 : 0;
            if (run == 12) return {x, y};
        }
        if (row >= 0) break;
    }
    return {-1, -1};
}

// "Om episoden" of the podcast page's first episode: it follows the episode's "Spill", beside it or,
// on a narrow page, below it.
windowtest::WindowPoint episodeInfoButton(const std::vector<std::uint32_t>& page, int width, int bottom) {
    const auto play = buttonOf(page, width, 0, bottom, PlayButton);
    if (play.first < 0) return play;
    const auto beside = buttonOf(page, width, 0, bottom, QuietButton, false, play.first + 20, play.second);
    return beside.first >= 0 ? beside : buttonOf(page, width, play.second + 20, bottom, QuietButton);
}

// Opens the podcast page on a phone: its picture, and the first episode's "Om episoden".
testing::AssertionResult openPodcastPage(Journey& journey, std::vector<std::uint32_t>& page,
                                         windowtest::WindowPoint& info) {
    if (!openPageAndWait(journey, PhonePages.podkast, PhonePopup.buttonY))
        return testing::AssertionFailure() << "the podcast page never showed";
    page = journey.step("podcast-page");
    info = episodeInfoButton(page, journey.width(), PhonePopup.close.second - 40);
    if (info.first < 0)
        return testing::AssertionFailure() << "no \"Om episoden\" after the first episode's play button";
    return testing::AssertionSuccess();
}

// An episode's page replaces the podcast page inside the popup; its own link leads back, and so do
// the desktop's back gestures, Alt+Left and the mouse's back button, while the page has somewhere to
// go back to. The podcast page itself, opened by the app, has not: the gestures leave it as it is.
TEST(DrawerJourney, AnEpisodesPageLeadsBackToThePodcastPageByItsLinkAltLeftAndTheBackButton) {
    Journey journey;
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    const int w = journey.width();
    std::vector<std::uint32_t> list;
    windowtest::WindowPoint info;
    ASSERT_TRUE(openPodcastPage(journey, list, info));
    const auto atList = [&] {
        return windowtest::differingPixels(journey.pixels(), list) < list.size() / 20;
    };
    const auto openEpisode = [&](const std::string& name) {
        const size_t before = journey.requestsTo("/demo/pages/episode/");
        journey.tap(info.first + 10, info.second);
        EXPECT_TRUE(
            journey.waitUntil([&] { return journey.requestsTo("/demo/pages/episode/") > before; }, 10))
            << "the episode's page was not asked for";
        EXPECT_TRUE(journey.waitUntil([&] { return !atList(); }, 10)) << "the episode's page does not show";
        journey.pause(1);
        return journey.step(name);
    };
    // The podcast page, opened by the app, has no page before it in the popup.
    journey.key("Alt+Left");
    journey.pause(1.5);
    EXPECT_TRUE(atList()) << "Alt+Left took the podcast page away";

    openEpisode("episode-page");
    journey.key("Alt+Left");
    EXPECT_TRUE(journey.waitUntil(atList, 10)) << "Alt+Left did not lead back to the podcast page";
    journey.step("back-by-alt-left");

    openEpisode("episode-page-again");
    journey.backButton(w / 2, 300);
    EXPECT_TRUE(journey.waitUntil(atList, 10)) << "the back button did not lead back to the podcast page";
    journey.step("back-by-the-back-button");

    const auto episode = openEpisode("episode-page-once-more");
    const auto back = buttonOf(episode, w, 0, 120, QuietButton);
    ASSERT_GE(back.first, 0) << "the episode's page shows no way back at its top";
    journey.tap(back.first + 10, back.second);
    EXPECT_TRUE(journey.waitUntil(atList, 10)) << "the page's own link did not lead back";
    journey.step("back-by-its-link");
    EXPECT_TRUE(closeByTheBar(journey, Phone, p));
    journey.expectCleanClose();
}

// The share sheet comes over the page the listener shares from: the page stays in sight under the
// sheet's dimming, as the page was, and is back as it was when the sheet goes.
TEST(DrawerJourney, TheShareSheetLiesOverThePageItSharesFrom) {
    Journey journey;
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    std::vector<std::uint32_t> list;
    windowtest::WindowPoint info;
    ASSERT_TRUE(openPodcastPage(journey, list, info));
    const PopupPlaces& p = PhonePopup;
    const int w = journey.width();
    // "Del" is the quiet button after the first episode's "Om episoden".
    const auto share =
        buttonOf(list, w, 0, p.close.second - 40, QuietButton, false, info.first + 90, info.second);
    ASSERT_GE(share.first, 0) << "no \"Del\" beside \"Om episoden\"";
    const auto cancel = [&] { return placeOf(journey, {"Button", "title=\"Avbryt\""}); };
    EXPECT_TRUE(tapInPageUntil(
        journey, {share.first + 6, share.second}, [&] { return cancel().first > 0; }, 5))
        << "no share sheet";
    journey.pause(1);
    const auto sheet = journey.step("share-sheet");
    // Above the sheet: the page's background, dimmed.
    size_t dimmedPage = 0, seen = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < w; ++x, ++seen) {
            const std::uint32_t px = sheet[size_t(y) * size_t(w) + size_t(x)];
            const int r = int(px >> 16) & 0xFF, g = int(px >> 8) & 0xFF, b = int(px) & 0xFF;
            dimmedPage += std::abs(r - 17) <= 3 && std::abs(g - 26) <= 3 && std::abs(b - 35) <= 3;
        }
    EXPECT_GT(dimmedPage * 3, seen) << "the page is not in sight under the sheet";
    const auto c = cancel();
    journey.tap(c.first, c.second);
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            return cancel().first < 0 &&
                   windowtest::differingPixels(journey.pixels(), list) < list.size() / 20;
        },
        10))
        << "the page is not back as it was after the sheet";
    journey.step("sheet-gone");
    EXPECT_TRUE(closeByTheBar(journey, Phone, p));
    journey.expectCleanClose();
}

// The news page's "Tips oss" is a mail link: on a desktop without a mail program the listener is told
// so, with the address to write to, and the alert's answer leaves the page as it was.
TEST(DrawerJourney, AMailLinkWithoutAMailProgramIsToldInAnAlert) {
    GAppInfo* mail = g_app_info_get_default_for_uri_scheme("mailto");
    if (mail) {
        g_object_unref(mail);
        GTEST_SKIP() << "this desktop has a mail program";
    }
    Journey journey;
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    ASSERT_TRUE(openPageAndWait(journey, PhonePages.aktuelt, p.buttonY)) << "the news page never showed";
    const auto page = journey.step("news-page");
    // "Tips oss" is the last of the page's quiet buttons.
    const auto tips = buttonOf(page, journey.width(), 0, p.close.second - 40, QuietButton, true);
    ASSERT_GE(tips.first, 0) << "no \"Tips oss\" on the news page";
    EXPECT_TRUE(tapInPageUntil(
        journey, {tips.first + 10, tips.second},
        [&] { return journey.logHas("Alert: Kan ikke åpne lenken"); }, 5))
        << "no alert for the mail link";
    journey.pause(1);
    const auto told = journey.step("no-mail-program");
    EXPECT_GT(windowtest::differingPixels(told, page), page.size() / 10) << "the alert does not show";
    journey.key("Return");
    EXPECT_TRUE(journey.waitUntil(
        [&] { return windowtest::differingPixels(journey.pixels(), page) < page.size() / 20; }, 10))
        << "the news page did not come back after the alert";
    journey.step("alert-answered");
    EXPECT_TRUE(closeByTheBar(journey, Phone, p));
    journey.expectCleanClose();
}

// Where the video page's controls are: the video's own play button (its middle before it plays),
// the page's "Fullskjerm", and the video's place in the page.
struct VideoPlaces {
    windowtest::WindowPoint play, fullScreen;
    int top, bottom;
};
const VideoPlaces PhoneVideo{{160, 146}, {77, 306}, 72, 218};
const VideoPlaces TabletVideo{{384, 272}, {77, 540}, 74, 430};

// Share of the picture's colours (the demo video's magenta-to-slate gradient) between two rows.
double pictureShare(const std::vector<std::uint32_t>& pixels, int width, int top, int bottom) {
    size_t picture = 0, all = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = 0; x < width; x += 2, ++all) {
            const std::uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int r = int(p >> 16) & 0xFF, g = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
            picture += g < r && g < b && r + b > 120;
        }
    return all ? double(picture) / double(all) : 0;
}

// On a desktop (a window manager carries out what the client asks of its window): the video plays in
// the page, goes full screen over the phone's window with the engine's controls whole in it, ends,
// and Escape brings it back into the page, where its picture shows again.
void videoFullScreenJourney(const JourneyOptions& options, const Geometry& g, const PopupPlaces& p,
                            const PageOpeners& o, const VideoPlaces& v) {
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    ASSERT_TRUE(openPageAndWait(journey, o.video, p.buttonY)) << "the video page never showed";
    const int w = journey.width(), h = journey.height();
    journey.tap(v.play.first, v.play.second);
    journey.pause(1);
    const auto playing = journey.step("video-playing");
    EXPECT_GT(pictureShare(playing, w, v.top, v.bottom), 0.3) << "the video does not show in the page";
    journey.tap(v.fullScreen.first, v.fullScreen.second);
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            shown = journey.pixels();
            return videoCoversWindow(shown, w, h);
        },
        15))
        << "the video does not cover the window";
    // The engine's controls come with a move of the pointer over the video.
    journey.drag({w / 2, h / 2}, {w / 2 + 10, h / 2 + 10}, 4);
    journey.pause(0.5);
    shown = journey.step("video-full-screen");
    // Its controls' bar lies in the window, clear of both edges: a bar cut by them holds the
    // way out of full screen beyond reach.
    size_t cut = 0;
    for (int y = h / 2; y < h; ++y) {
        auto grey = [&](int x) {
            const std::uint32_t px = shown[size_t(y) * size_t(w) + size_t(x)];
            const int r = int(px >> 16) & 0xFF, gr = int(px >> 8) & 0xFF, b = int(px) & 0xFF;
            return r > 24 && std::abs(r - gr) < 8 && std::abs(gr - b) < 8;
        };
        cut += grey(0) && grey(w - 1);
    }
    EXPECT_EQ(cut, 0u) << "the full-screen controls reach past both edges of the window";
    // The four seconds of video end while it is full screen; Escape then.
    journey.pause(5);
    journey.step("video-ended");
    journey.key("Escape");
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            const auto now = journey.pixels();
            return shareOf(now, PageBackground) > 0.2 && !videoCoversWindow(now, w, h);
        },
        10))
        << "Escape did not bring the popup back";
    journey.pause(1.5);
    const auto back = journey.step("video-back-in-page");
    EXPECT_GT(pictureShare(back, w, v.top, v.bottom), 0.3) << "the video's place is blank after full screen";
    EXPECT_TRUE(closeByTheBar(journey, g, p));
    journey.expectCleanClose();
}

TEST(DrawerJourney, OnADesktopAVideoFullScreenKeepsItsControlsInThePhoneAndComesBackWithItsPicture) {
    videoFullScreenJourney({.desktop = true}, Phone, PhonePopup, PhonePages, PhoneVideo);
}

TEST(DrawerJourney, OnADesktopAVideoFullScreenOnATabletComesBackWithItsPicture) {
    videoFullScreenJourney({.tablet = true, .desktop = true}, Tablet, TabletPopup, TabletPages, TabletVideo);
}

// The site answers late, so that the browser's state while the story is on its way shows.
TEST(DrawerJourney, AStoryOfTheNewsPageOpensInTheInAppBrowserAndItsCloseReturnsToThePage) {
    Journey journey({.demo = {.pageDelaySeconds = 2}});
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    ASSERT_TRUE(openPageAndWait(journey, PhonePages.aktuelt, p.buttonY)) << "the news page never showed";
    journey.pause(1);
    const auto page = journey.step("news-page");
    // The story's "Les mer" asks the app to open its address: the browser comes over the popup.
    const size_t storiesBefore = journey.requestsTo("/demo/pages/news/");
    ASSERT_TRUE(tapInPageUntil(
        journey, {146, 153},
        [&] {
            return placeOf(journey, {"Button", "title=\"Lukk\""}).first > 0;
        },
        8))
        << "no in-app browser:\n"
        << journey.viewTree();
    EXPECT_TRUE(
        journey.waitUntil([&] { return journey.requestsTo("/demo/pages/news/") > storiesBefore; }, 15))
        << "the story's page was not asked for";
    // Until the story has come a spinner runs in the page's place; the close control lies whole in
    // the window, below the status bar's strip.
    const auto closeLines = windowtest::linesWith(journey.viewTree(), {"Button", "title=\"Lukk\""});
    ASSERT_FALSE(closeLines.empty());
    EXPECT_GE(windowtest::frameOf(closeLines.front()).value()[1], 20) << closeLines.front();
    auto spinning = [&] {
        for (const auto& line : windowtest::linesWith(journey.viewTree(), {"ActivityIndicator", "animating"}))
            if (windowtest::centreOf(line).value_or(windowtest::WindowPoint{0, 0}).second > 300) return true;
        return false;
    };
    EXPECT_TRUE(spinning()) << "no sign of the story loading:\n" << journey.viewTree();
    journey.step("story-on-its-way");
    EXPECT_TRUE(journey.waitUntil([&] { return !spinning(); }, 15)) << "the spinner runs on";
    journey.pause(1);
    const auto story = journey.step("story-in-browser");
    EXPECT_GT(windowtest::differingPixels(page, story), page.size() / 10) << "the browser does not show";
    const auto close = placeOf(journey, {"Button", "title=\"Lukk\""});
    journey.tap(close.first, close.second);
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            return placeOf(journey, {"Button", "title=\"Lukk\""}).first < 0 &&
                   shareOf(journey.pixels(), PageBackground) > 0.2;
        },
        10))
        << "the close did not bring the news page back";
    journey.step("news-page-again");
    EXPECT_TRUE(closeByTheBar(journey, Phone, p));
    EXPECT_TRUE(journey.hears(2)) << "the radio plays on";
    journey.expectCleanClose();
}

// The desktop's media keys drive the radio, never a clip of a page: while the news page plays one
// the app's player is the one the keys reach first, and when the popup has closed no player of the
// page is left on the desktop.
TEST(DrawerJourney, TheDesktopsMediaKeysDriveTheRadioWhenAPageHasPlayedAClip) {
    Journey journey({.desktop = true});
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    auto onlyTheApp = [&] { return journey.desktopPlayers() == std::vector<std::string>{"skora"}; };
    ASSERT_TRUE(onlyTheApp()) << testing::PrintToString(journey.desktopPlayers());
    ASSERT_TRUE(openPageAndWait(journey, PhonePages.aktuelt, p.buttonY)) << "the news page never showed";
    // The first story's "Hør" plays its clip, and the page asks the app to pause the radio.
    const windowtest::WindowPoint listen{66, 153};
    ASSERT_TRUE(tapInPageUntil(
        journey, listen, [&] { return journey.silentFor(2); }, 8))
        << "the clip did not pause the radio";
    journey.pause(2);
    journey.step("clip-playing");
    auto players = journey.desktopPlayers();
    ASSERT_FALSE(players.empty());
    EXPECT_EQ(players.front(), "skora") << testing::PrintToString(players);
    ASSERT_TRUE(journey.desktopKey("play-pause"));
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the desktop's play is not heard";

    ASSERT_TRUE(closeByTheBar(journey, Phone, p));
    EXPECT_TRUE(journey.waitUntil(onlyTheApp, 5)) << testing::PrintToString(journey.desktopPlayers());
    journey.step("closed");
    ASSERT_TRUE(journey.desktopKey("play-pause"));
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 10))
        << "the desktop's pause is not heard";
    ASSERT_TRUE(journey.desktopKey("play-pause"));
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the desktop's play is not heard";
    journey.expectCleanClose();
}

// A page's clip pauses the radio; whatever brings the radio back silences the clip, as heard on the
// sink the page plays into (the private sound server's only sink: the radio goes to the WAV file).
// Space is the page's while one of its buttons has the focus (it presses that button), so the
// keyboard's media key stands for the keys here.
TEST(DrawerJourney, TheRadioComingBackByAMediaKeyOrTheDesktopSilencesThePagesClip) {
    Journey journey({.pulse = true, .desktop = true});
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const PopupPlaces& p = PhonePopup;
    ASSERT_TRUE(openPageAndWait(journey, PhonePages.aktuelt, p.buttonY)) << "the news page never showed";
    auto& sink = *journey.pulse();
    constexpr double Heard = 300, Silent = 30;
    // A story's clip lasts 12 s: each round uses a story of its own, heard from its start.
    const struct {
        const char* via;
        windowtest::WindowPoint listen;
        std::function<bool()> resume;
    } rounds[] = {
        {"media-key", {66, 153}, [&] { return journey.key("XF86AudioPlay"), true; }},
        {"desktop", {66, 286}, [&] { return journey.desktopKey("play-pause"); }},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.via);
        ASSERT_TRUE(tapInPageUntil(
            journey, round.listen, [&] { return journey.silentFor(2); }, 8))
            << "the clip did not pause the radio";
        double level = 0;
        ASSERT_TRUE(journey.waitUntil([&] { return (level = sink.levelFor(0.5)) > Heard; }, 5))
            << "the page's clip is not heard: " << level;
        journey.step(std::string("clip-playing-") + round.via);
        ASSERT_TRUE(round.resume());
        EXPECT_TRUE(journey.waitUntil([&] { return (level = sink.levelFor(0.5)) < Silent; }, 3))
            << "the page's clip plays on under the radio: " << level;
        EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 10)) << "the radio is not heard";
        EXPECT_LT(sink.levelFor(1), Silent) << "the page's clip came back";
        journey.step(std::string("radio-back-") + round.via);
    }
    journey.expectCleanClose();
}

// The most entries a "---> Updated timeline with N items" line of the log has named.
size_t largestTimeline(const std::string& log) {
    static const std::string marker = "---> Updated timeline with ";
    size_t most = 0;
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
        most = std::max<size_t>(most, std::strtoul(log.c_str() + at + marker.size(), nullptr, 10));
    return most;
}

TEST(DrawerJourney, TheDesktopPausesAndPlaysTheRadioAndDraggingTheStripBackBringsOlderEntries) {
    Journey journey;
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    auto status = [&] { return journey.mprisProperty("PlaybackStatus"); };
    ASSERT_TRUE(journey.hears(2));
    EXPECT_NE(status().find("Playing"), std::string::npos) << status();
    ASSERT_TRUE(journey.mprisCall("Pause"));
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 10))
        << "the desktop's pause is not heard";
    // A paused live stream lets its connection go, and the desktop still shows it paused.
    EXPECT_TRUE(journey.waitUntil([&] { return status().find("Paused") != std::string::npos; }, 5))
        << status();
    journey.step("paused-from-the-desktop");
    ASSERT_TRUE(journey.mprisCall("Play"));
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the desktop's play is not heard";
    EXPECT_TRUE(journey.waitUntil([&] { return status().find("Playing") != std::string::npos; }, 5))
        << status();

    // Dragging the thumbnails to the right, back in time, past the oldest entry asks for older ones,
    // which come in at the start of the strip.
    const size_t shown = largestTimeline(journey.log());
    ASSERT_GT(shown, 0u);
    auto pastRequests = [&] {
        size_t n = 0;
        for (const auto& request : journey.server().requests())
            n += request.query.find("PastElements") != std::string::npos;
        return n;
    };
    const size_t asked = pastRequests();
    for (int drag = 0; drag < 10 && pastRequests() == asked; ++drag) {
        journey.drag({30, 505}, {300, 505}, 8);
        journey.pause(1);
    }
    EXPECT_GT(pastRequests(), asked) << "no request for older entries";
    EXPECT_TRUE(journey.waitUntil([&] { return largestTimeline(journey.log()) > shown; }, 15))
        << "no older entries came in";
    journey.pause(1);
    journey.step("older-entries");
    journey.expectCleanClose();
}

// From the Speak Up panel's Send button: the contact form filled by keys and sent; the contribution
// (its media of that kind and its side file) lands on the FTP server; the thank-you is answered,
// the bar's close leaves the popup and the radio plays again.
void sendByTheFormAndLeave(Journey& journey, testsupport::FtpTestServer& ftp, const std::string& kind) {
    const auto send = placeOf(journey, {"Button", "title=\"Send\""});
    journey.tap(send.first, send.second);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return !windowtest::linesWith(journey.viewTree(), {"ScrollView frame=(0,66,320,234) background"})
                        .empty();
        },
        10))
        << "no contact form";
    journey.pause(1);
    const auto fields = windowtest::linesOfClass(journey.viewTree(), "TextField");
    ASSERT_GE(fields.size(), 2u);
    const auto name = windowtest::centreOf(fields[0]).value();
    journey.tap(name.first, name.second);
    journey.pause(0.5);
    journey.type("Kari");
    const auto phone = windowtest::centreOf(fields[1]).value();
    journey.tap(phone.first, phone.second);
    journey.pause(0.5);
    journey.type("555");
    journey.pause(0.5);
    journey.step("form");
    const auto sendIn = placeOf(journey, {"Button", "title=\"Send inn\""});
    journey.tap(sendIn.first, sendIn.second);
    ASSERT_TRUE(journey.waitUntil([&] { return ftp.files("listener").size() >= 2; }, 30))
        << "nothing landed on the FTP server";
    journey.pause(1);
    journey.step("sent");
    const auto files = ftp.files("listener");
    bool media = false, side = false;
    for (const auto& file : files) {
        media = media || file.find("," + kind + ",") != std::string::npos;
        side = side || file.ends_with(".json");
    }
    EXPECT_TRUE(media && side) << files.size() << " files, the first " << files.front();
    journey.key("Return"); // the thank-you alert
    journey.pause(1);

    // The bar's close mark leaves the popup; the play button brings the radio back if it paused.
    journey.tap(PhonePopup.close.first, PhonePopup.close.second);
    ASSERT_TRUE(journey.waitUntil(
        [&] { return windowtest::linesOfClass(journey.viewsAt(160, 41), "KRPopupContentView").empty(); }, 5));
    if (!journey.hears(2)) journey.tap(287, 409);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the radio did not come back";
    journey.step("back");
    journey.expectCleanClose();
}

TEST(DrawerJourney, SendInnRecordsAMessageAndSendsItToTheStationsFtpServer) {
    testsupport::FtpTestServer ftp({.users = {{"listener", "secret"}}});
    ASSERT_TRUE(ftp.running()) << ftp.log();
    JourneyOptions options{.pulse = true};
    options.demo.upload = {"127.0.0.1", ftp.port(), "listener", "secret"};
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    ASSERT_TRUE(journey.pulse()->startTone());

    journey.tap(280, PhonePopup.buttonY);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            auto at = placeOf(journey, {"ImageView", "speakUpMic"});
            return at.second > 0;
        },
        10))
        << "no Speak Up panel:\n"
        << journey.viewTree();
    journey.pause(1);
    journey.step("speak-up");
    // A tap on the panel lands on its own buttons, not on the popup behind it.
    const auto mic = placeOf(journey, {"Button frame=", "(40,84,104,128)"});
    EXPECT_FALSE(
        windowtest::linesOfClass(journey.viewsAt(mic.first, mic.second), "KRToolbarSpeakUpPanel").empty())
        << journey.viewsAt(mic.first, mic.second);
    const auto panel = journey.pixels();
    journey.tap(mic.first, mic.second);
    // The panel's move to the recorder, seen on its way.
    const auto coming = journey.watch("recorder-coming");
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return placeOf(journey, {"ImageView", "recCenter"}).first > 0;
        },
        10))
        << "the recorder did not come in";
    journey.pause(1);
    journey.expectFrameBetween("recorder-coming", panel, coming, journey.step("recorder"));
    const auto record = placeOf(journey, {"Button frame=(115,0,90,90)"});
    const auto dot = placeOf(journey, {"ImageView", "recCenter"});
    journey.tap(record.first, record.second);
    // While it records, the red dot fades out and in (a second each way): over 2.5 s its middle
    // shows shades between shown and gone, not only the two.
    const auto recording = journey.watch("recording", 2.5, false);
    std::set<std::uint32_t> shades;
    for (const auto& frame : recording)
        if (dot.second > 0 && size_t(dot.second * journey.width() + dot.first) < frame.size())
            shades.insert(frame[size_t(dot.second * journey.width() + dot.first)]);
    EXPECT_GE(shades.size(), 3u) << "the recording dot does not fade in and out";
    journey.step("recording");
    journey.tap(record.first, record.second);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            auto send = placeOf(journey, {"Button", "title=\"Send\""});
            return send.first > 0 && send.first < journey.width();
        },
        15))
        << "no Send button after the recording";
    journey.pause(1);
    journey.step("recorded");
    sendByTheFormAndLeave(journey, ftp, "audio");
}

// A picture of a listener's own, to pick: a square of the given colour.
bool writePhoto(const std::string& path, std::uint32_t colour) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 240);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

TEST(DrawerJourney, SendInnPicksAPhotoInTheFileChooserAndSendsItToTheStationsFtpServer) {
    testsupport::FtpTestServer ftp({.users = {{"listener", "secret"}}});
    ASSERT_TRUE(ftp.running()) << ftp.log();
    JourneyOptions options;
    options.demo.upload = {"127.0.0.1", ftp.port(), "listener", "secret"};
    options.leakCheck = false;
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const std::string photo = journey.folder() + "/strand.png";
    ASSERT_TRUE(writePhoto(photo, 0x2080c0));

    journey.tap(280, PhonePopup.buttonY);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return placeOf(journey, {"Label", "Bilde / video"}).first > 0;
        },
        10))
        << "no Speak Up panel:\n"
        << journey.viewTree();
    journey.pause(1);
    const auto foto = placeOf(journey, {"Label", "Bilde / video"});
    journey.tap(foto.first, foto.second - 40);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            const auto at = placeOf(journey, {"Label", "Velg fra album"});
            return at.first > 0 && at.first < journey.width();
        },
        10))
        << "no photo choices:\n"
        << journey.viewTree();
    journey.pause(1);
    journey.step("photo-choices");
    const auto album = placeOf(journey, {"Label", "Velg fra album"});
    journey.tap(album.first, album.second - 50);
    const std::string chooser = "Velg bilde eller video";
    ASSERT_TRUE(journey.waitUntil([&] { return journey.windowShown(chooser); }, 10)) << "no file chooser";
    journey.pause(1.5);
    // A path typed into the chooser opens its location line; Return picks the file.
    journey.typeIn(chooser, photo);
    journey.pause(1);
    journey.keyIn(chooser, "Return");
    ASSERT_TRUE(journey.waitUntil([&] { return !journey.windowShown(chooser); }, 10))
        << "the chooser stayed open";
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            auto send = placeOf(journey, {"Button", "title=\"Send\""});
            return send.first > 0 && send.first < journey.width();
        },
        15))
        << "no Send button after the pick:\n"
        << journey.viewTree();
    journey.pause(1);
    journey.step("photo-picked");
    sendByTheFormAndLeave(journey, ftp, "image");
}

TEST(DrawerJourney, OnATabletTheDrawerOpensAndEveryChannelIsHeardAndShown) {
    channelsJourney({.tablet = true}, Tablet);
}

// The size of the picture a probe line's image view holds ("(WxH)" after "image=").
std::optional<std::pair<double, double>> imageSizeOf(const std::string& line) {
    const size_t image = line.find(" image=");
    const size_t open = line.find('(', image == std::string::npos ? line.size() : image);
    double w = 0, h = 0;
    if (open == std::string::npos || std::sscanf(line.c_str() + open, "(%lfx%lf)", &w, &h) != 2)
        return std::nullopt;
    return std::pair{w, h};
}

// An entry with a sponsor shows its badge at the page's lower left: a word ("Fra") over the sponsor's
// logo, and the words end before the page's picture (black on the picture, they could not be read).
// The listener drags the thumbnails back until the entry's page comes.
void sponsorJourney(const Geometry& g, bool tablet) {
    JourneyOptions options;
    options.tablet = tablet;
    options.demo.clock = [] { return 1797235200.0; }; // a timeline with an entry of every kind
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    ASSERT_TRUE(journey.hears(2));
    // The badge's line: the label that opens a sponsor badge on screen.
    auto badgeLabel = [&]() -> std::optional<std::string> {
        std::istringstream lines(journey.viewTree());
        bool inBadge = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" KRSponsorView ") != std::string::npos) {
                inBadge = true;
            } else if (inBadge && line.find(" Label ") != std::string::npos) {
                const auto f = windowtest::frameOf(line);
                if (f && (*f)[0] >= 0 && (*f)[0] + (*f)[2] <= g.width &&
                    line.find("text=\"\"") == std::string::npos)
                    return line;
                inBadge = false;
            }
        }
        return std::nullopt;
    };
    const int stripY = g.height - (tablet ? 126 : 63);
    for (int drag = 0; drag < 16 && !badgeLabel(); ++drag) {
        journey.drag({g.width / 2 - g.width / 6, stripY}, {g.width / 2 + g.width / 6, stripY}, 8);
        journey.pause(1.5);
    }
    ASSERT_TRUE(badgeLabel()) << "no page with a sponsor";
    journey.pause(1); // the page comes to rest and its pictures arrive
    const auto pixels = journey.step("sponsor");
    const std::string tree = journey.viewTree();
    const std::string labelLine = *badgeLabel();
    const auto label = *windowtest::frameOf(labelLine);

    // The page's picture: the content view's first image view, its picture fitted in the middle.
    const auto page = windowtest::linesOfClass(tree.substr(0, tree.find(labelLine)), "KRContentImageView");
    ASSERT_FALSE(page.empty());
    const size_t pageAt = tree.rfind(page.back());
    const auto pictureLine = windowtest::linesOfClass(tree.substr(pageAt), "ImageView");
    ASSERT_FALSE(pictureLine.empty());
    const auto view = *windowtest::frameOf(pictureLine.front());
    const auto size = imageSizeOf(pictureLine.front());
    ASSERT_TRUE(size) << pictureLine.front();
    const double scale = std::min(view[2] / size->first, view[3] / size->second);
    const double pw = size->first * scale, ph = size->second * scale;
    const double px = view[0] + (view[2] - pw) / 2, py = view[1] + (view[3] - ph) / 2;

    // The words' ink: the label's dark pixels, on the picture or clear of it. A phone has the badge
    // beside the picture's lower left, a tablet below it: either way some ink shows in the badge's
    // place (on the light wallpaper), none on the picture.
    auto darkIn = [&](bool onPicture) {
        int dark = 0;
        for (int y = std::max(0, int(label[1])); y < std::min(g.height, int(label[1] + label[3])); ++y) {
            for (int x = std::max(0, int(label[0])); x < std::min(g.width, int(label[0] + label[2])); ++x) {
                if ((x >= px && x < px + pw && y >= py && y < py + ph) != onPicture) continue;
                const std::uint32_t p = pixels[size_t(y) * size_t(g.width) + size_t(x)];
                dark += (p >> 16 & 0xFF) < 60 && (p >> 8 & 0xFF) < 60 && (p & 0xFF) < 60;
            }
        }
        return dark;
    };
    EXPECT_GT(darkIn(false), 10) << "no words seen in the badge at " << label[0] << ", " << label[1];
    EXPECT_EQ(darkIn(true), 0) << "the sponsor's words run into the picture at " << px << ", " << py;
    journey.expectCleanClose();
}

TEST(DrawerJourney, ASponsorsBadgeShowsItsWordsClearOfItsPicture) {
    sponsorJourney(Phone, false);
}

TEST(DrawerJourney, OnATabletASponsorsBadgeShowsItsWordsClearOfItsPicture) {
    sponsorJourney(Tablet, true);
}

// The share of a box's pixels in clear colours: the thumbnails' pictures are colourful, the
// wallpaper behind them is greyish.
double colourfulShare(const std::vector<std::uint32_t>& pixels, int width, const std::array<double, 4>& box) {
    size_t colourful = 0, all = 0;
    for (int y = int(box[1]) + 4; y < int(box[1] + box[3]) - 4; ++y)
        for (int x = int(box[0]) + 4; x < std::min(width, int(box[0] + box[2])) - 4; ++x, ++all) {
            const std::uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            colourful += std::max({r, g, b}) - std::min({r, g, b}) > 60;
        }
    return all ? double(colourful) / double(all) : 0;
}

// Wherever the strip comes to rest, after the big pictures are dragged and let go or a tap on the
// newest thumbnail, the thumbnail at its right edge (the big picture's entry, grown to full size) is drawn:
// its picture is there, not the wallpaper behind it.
void edgeThumbnailJourney(const Geometry& g, bool tablet) {
    JourneyOptions options;
    options.tablet = tablet;
    options.demo.clock = [] { return 1797235200.0; }; // no new entry comes meanwhile
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    journey.pause(2);
    const auto stripLines = windowtest::linesOfClass(journey.viewTree(), "KRTimelineContainerView");
    const auto pagesLines = windowtest::linesOfClass(journey.viewTree(), "KRContentContainerView");
    ASSERT_FALSE(stripLines.empty() || pagesLines.empty());
    const auto strip = *windowtest::frameOf(stripLines.front());
    const auto pages = *windowtest::frameOf(pagesLines.front());
    const int stripMid = int(strip[1] + strip[3] / 2), pagesMid = int(pages[1] + pages[3] / 2);
    const int edge = g.width - (tablet ? 60 : 30); // inside the thumbnail that ends at the right edge
    // The picture of the thumbnail under x: the innermost view under a tap there, inside a thumbnail.
    auto pictureAt = [&](int x) -> std::optional<std::array<double, 4>> {
        const std::string under = journey.viewsAt(x, stripMid);
        if (windowtest::linesOfClass(under, "KRVaraibleTimelineItemView").empty()) return std::nullopt;
        return windowtest::frameOf(under.substr(0, under.find('\n')));
    };
    auto expectEdgeDrawn = [&](const std::string& name) {
        journey.pause(1.5);
        const auto shot = journey.step(name);
        const auto picture = pictureAt(edge);
        ASSERT_TRUE(picture) << "no thumbnail at the strip's right edge:\n"
                             << journey.viewsAt(edge, stripMid);
        EXPECT_GT(colourfulShare(shot, g.width, *picture), 0.4)
            << "the thumbnail at the strip's right edge is not drawn:\n"
            << journey.viewsAt(edge, stripMid);
    };
    expectEdgeDrawn("newest-at-rest");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The big pictures dragged back a page or two, then forward again past the newest.
        for (int page = 0; page < round + 1; ++page) {
            journey.drag({g.width / 3, pagesMid}, {g.width / 2, pagesMid}, 8);
            expectEdgeDrawn("pages-back-" + std::to_string(round) + "-" + std::to_string(page));
        }
        for (int page = 0; page < round + 2; ++page) {
            journey.drag({g.width * 5 / 6, pagesMid}, {g.width / 6, pagesMid}, 8);
            expectEdgeDrawn("pages-forward-" + std::to_string(round) + "-" + std::to_string(page));
        }
        journey.tap(edge, stripMid);
        expectEdgeDrawn("tapped-the-newest-" + std::to_string(round));
    }
    journey.expectCleanClose();
}

TEST(DrawerJourney, TheThumbnailAtTheStripsEdgeStaysDrawnAfterTapsAndDrags) {
    edgeThumbnailJourney(Phone, false);
}

TEST(DrawerJourney, OnATabletTheThumbnailAtTheStripsEdgeStaysDrawnAfterTapsAndDrags) {
    edgeThumbnailJourney(Tablet, true);
}

} // namespace
