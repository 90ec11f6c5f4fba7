// A listener's journeys on the classic screen: skora-radio in a window of a private X server against
// the demo broadcaster, driven by pointer only (see Journey.hpp). Each journey checks what the
// listener sees (the window's pixels, the views under a point) and hears (the WAV file), and ends
// where it began.

#include "Journey.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using windowtest::frameOf;
using windowtest::Journey;
using windowtest::JourneyOptions;
using windowtest::Motion;
using windowtest::WindowPoint;

// Where the classic layout puts things, in window points: the channel strip at the top, the row of
// the Speak Up button, the band, the closed toolbar's strip and the thumbnails at the bottom.
struct Geometry {
    bool tablet;
    int width, height;
    int onAirHeight, tileWidth, rowHeight, stripHeight;
    double closedStrip, barHeight;

    int contentTop() const { return 20 + onAirHeight + rowHeight; }
    int contentBottom() const { return int(height - stripHeight - closedStrip); }
    int contentHeight() const { return contentBottom() - contentTop(); }
    WindowPoint tile(int i) const { return {tileWidth / 2 + i * tileWidth, 20 + onAirHeight / 2}; }
    WindowPoint upperBand(double x) const { return {int(width * x), contentTop() + contentHeight() / 4}; }
    WindowPoint lowerBand() const { return {width / 2, contentTop() + contentHeight() * 3 / 4}; }
    WindowPoint grip() const { return {width / 2, int(contentBottom() + closedStrip / 2)}; }
    WindowPoint tab(int i) const { return {width / 8 + i * width / 4, int(contentTop() + barHeight / 2)}; }
    WindowPoint speakUp() const {
        const int margin = tablet ? 16 : 8, button = tablet ? 256 : 128;
        return {width - margin - button / 2, 20 + onAirHeight + rowHeight / 2};
    }
};
const Geometry Phone{false, 320, 568, 64, 68, 36, 96, 16.5, 64};
const Geometry Tablet{true, 768, 1024, 128, 136, 72, 192, 33, 128};
constexpr int Channels = 4; // the demo's catalogue

JourneyOptions classicOptions(const Geometry& g) {
    JourneyOptions options;
    options.tablet = g.tablet;
    options.extraArgs = {"--screen", "classic"};
    // The classic screen's timeline cycle.
    options.readyLine = "--Updating timeline after each image load";
    return options;
}

bool has(const std::string& views, const std::string& name) {
    return !windowtest::linesOfClass(views, name).empty();
}

// The kind of info-panel section among the views under a point ("KRInfoPanel...Section"), if any.
std::string sectionKind(const std::string& views) {
    std::istringstream lines(views);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(") KRInfoPanel");
        if (at == std::string::npos) continue;
        const std::string name = line.substr(at + 2, line.find(' ', at + 2) - at - 2);
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "Section") == 0) return name;
    }
    return {};
}

// The open bar stands at the band's top; its lower edge shows below the container's strip, which
// lies over the bar's upper part (and forwards taps there to the tabs).
bool toolbarOpen(Journey& journey, const Geometry& g) {
    return has(journey.viewsAt(g.width / 2, int(g.contentTop() + g.barHeight) - 6), "KRToolbarView");
}

bool adShown(Journey& journey) {
    return journey.viewTree().find("\"Annonse\"") != std::string::npos;
}

// The banner ad comes over the band and the open bar 30 s after the first timeline, and not before
// ten seconds have passed since the listener's last tap on the band, a tab or the strip. A journey
// on a loaded machine runs longer, and its steps between two taps can take that long: the listener
// closes the ad with its "Close".
void closeAd(Journey& journey) {
    const std::string tree = journey.viewTree();
    if (tree.find("\"Annonse\"") == std::string::npos) return;
    const auto close = windowtest::linesWith(tree, {"title=\"Close\""});
    if (close.empty()) return;
    if (const auto at = windowtest::centreOf(close.front())) journey.tap(at->first, at->second);
    journey.waitUntil([&] { return !adShown(journey); }, 5);
}

// Makes a gesture over the band or the open bar until `done` holds. The ad may come between the
// look for it and the gesture: the gesture then falls on the ad, or the ad hides what it did from the
// probe. As the listener would, the journey closes the ad and makes the gesture again if it did not
// take. Without an ad, `done` has `seconds` to hold.
bool gestureAroundTheAd(Journey& journey, const std::function<void()>& gesture,
                        const std::function<bool()>& done, double seconds) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        closeAd(journey);
        gesture();
        bool adCame = false;
        const bool held = journey.waitUntil(
            [&] {
                adCame = adShown(journey);
                return adCame || done();
            },
            seconds);
        if (!adCame) return held;
        closeAd(journey);
        if (journey.waitUntil(done, 1)) return true;
    }
    return false;
}

// A tap on the band's upper half opens the toolbar; `afterTap` runs at once after each tap.
bool openByBandTap(Journey& journey, const Geometry& g, const std::function<void()>& afterTap = {}) {
    const WindowPoint band = g.upperBand(0.5);
    return gestureAroundTheAd(
        journey,
        [&] {
            journey.tap(band.first, band.second);
            if (afterTap) afterTap();
        },
        [&] { return toolbarOpen(journey, g); }, 5);
}

// A drag to the right on the band's upper half brings the older page.
void pageBack(Journey& journey, const Geometry& g) {
    closeAd(journey);
    journey.drag(g.upperBand(0.2), g.upperBand(0.9));
    journey.pause(1.5);
}

// A band page stands under the band's upper half, and the thumbnails show: a tile comes only once
// its entry's pictures have arrived. Pages come before their pictures (a refresh may run before the
// pictures queued ahead of it have arrived, and on a loaded machine they take a while): until then
// the band and the thumbnails are black.
void waitForBand(Journey& journey, const Geometry& g) {
    const WindowPoint at = g.upperBand(0.5);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            closeAd(journey);
            return has(journey.viewsAt(at.first, at.second), "KRContentImageView") &&
                   journey.viewTree().find(" KRTimelineItemView ") != std::string::npos;
        },
        30))
        << "no band page:\n"
        << journey.viewsAt(at.first, at.second);
}

// The logo opens the strip, every channel's tile is in view, a tap on one plays it: heard, and the
// band shows its timeline.
void pickChannel(Journey& journey, const Geometry& g, int channel, Motion& opening) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    const auto before = windowtest::lastStation(journey.client());
    const auto screenBefore = journey.pixels();
    const WindowPoint logo = g.tile(0);
    journey.tap(logo.first, logo.second);
    // The strip's opening (0.616 s, easing in and out) is seen on its way.
    const auto frames = journey.watch("strip-opening-for-" + std::to_string(channel));
    journey.pause(1.3);
    const auto open = journey.step("strip-open-for-" + std::to_string(channel));
    opening.ran(screenBefore, frames, open);
    for (int i = 0; i < Channels; ++i) {
        const WindowPoint at = g.tile(i);
        EXPECT_TRUE(has(journey.viewsAt(at.first, at.second), "KRChannelPickerItem"))
            << "channel " << i << " is not in view in the open strip:\n"
            << journey.viewsAt(at.first, at.second);
    }
    journey.ear().mark();
    const WindowPoint tile = g.tile(channel);
    journey.tap(tile.first, tile.second);
    // Its closing (0.25 s), to be looked at.
    if (channel == 1) journey.watch("strip-closing", 1, false);
    ASSERT_TRUE(journey.waitForNewStationPlaying(before, 15))
        << "the pick did not change the station, or it did not play";
    waitForBand(journey, g);
    journey.pause(3);
    const auto screenAfter = journey.step("picked-" + std::to_string(channel));
    // Two channels of the demo may play the same song at once: the band then keeps its cover, and
    // only the overview, the thumbnails and the strip's lines change.
    EXPECT_GT(windowtest::differingPixels(screenBefore, screenAfter), screenBefore.size() / 20)
        << "the screen did not follow the pick";
    size_t samples = 0;
    journey.waitUntil([&] { return journey.ear().levelSinceMark(&samples), samples > 44100u; }, 10);
    EXPECT_GT(journey.ear().levelSinceMark(&samples), 300.0) << "the new channel is not heard";
    EXPECT_GT(samples, 44100u) << "less than half a second of the new channel";
}

void stripJourney(const Geometry& g) {
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    journey.step("first-channel");
    // The desktop's media controls show the newest page's picture, from a file of the app's.
    std::string metadata;
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            metadata = journey.mprisProperty("Metadata");
            return metadata.find("'mpris:artUrl': <'file:///") != std::string::npos;
        },
        // The picture is downloaded and written to a file first, which a loaded machine slows.
        30))
        << metadata;
    Motion opening(journey, "strip-opening");
    for (int channel : {1, 2, 3, 0})
        pickChannel(journey, g, channel, opening);
    opening.expectSeen();
    journey.expectCleanClose();
}

// Pulls with a held finger from `from` up by `distance`, looks half way, lets go.
void pullUp(Journey& journey, const Geometry& g, WindowPoint from, int distance, const std::string& name) {
    const std::string& display = journey.displayName();
    ASSERT_TRUE(windowtest::pressWindowNamed(display, journey.title(), from));
    for (int i = 1; i <= 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        windowtest::moveWindowNamed(display, journey.title(), {from.first, from.second - distance * i / 10});
    }
    journey.pause(0.3);
    journey.step(name + "-held");
    // The bar follows the finger: it has come up over the band by as much as the finger moved.
    const std::string under = journey.viewsAt(g.width / 2, g.contentBottom() - distance +
                                                               int(g.barHeight) / 2 + int(g.barHeight) / 4);
    EXPECT_TRUE(has(under, "KRToolbarView") || has(under, "KRToolbarButtonView"))
        << "the toolbar does not follow the finger:\n"
        << under;
    windowtest::releaseWindowNamed(display, journey.title());
    EXPECT_TRUE(journey.waitUntil([&] { return toolbarOpen(journey, g); }, 5)) << "the pull did not open it";
    journey.step(name + "-open");
}

void pullDown(Journey& journey, const Geometry& g, const std::string& name) {
    const WindowPoint bar{g.width / 16, int(g.contentTop() + g.barHeight / 2)};
    EXPECT_TRUE(gestureAroundTheAd(
        journey,
        [&] {
            journey.drag(bar, {bar.first, bar.second + g.contentHeight() * 2 / 3});
        },
        [&] { return !toolbarOpen(journey, g); }, 5))
        << "the pull down did not close it";
    journey.pause(0.5);
    journey.step(name + "-closed");
}

void bandJourney(const Geometry& g) {
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    journey.pause(2);
    const auto newest = journey.step("newest-page");

    // The upper half pages: to the right for an older page, back to the left for the newest.
    journey.drag(g.upperBand(0.2), g.upperBand(0.9));
    journey.pause(1.5);
    const auto older = journey.step("older-page");
    EXPECT_GT(windowtest::differingPixels(newest, older), newest.size() / 20) << "no older page came";
    journey.drag(g.upperBand(0.9), g.upperBand(0.2));
    journey.pause(1.5);
    const auto back = journey.step("newest-again");
    EXPECT_GT(windowtest::differingPixels(older, back), older.size() / 20)
        << "the newer page did not come back";
    EXPECT_FALSE(toolbarOpen(journey, g)) << "paging opened the toolbar";

    // The lower half and the grip pull the toolbar up with the finger; the bar pulls it down.
    pullUp(journey, g, g.lowerBand(), g.contentHeight() / 2, "band-pull");
    pullDown(journey, g, "band-pull");
    pullUp(journey, g, g.grip(), g.contentHeight() / 2, "grip-pull");
    pullDown(journey, g, "grip-pull");
    journey.expectCleanClose();
}

void toolbarJourney(const Geometry& g) {
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    journey.pause(2);
    const int panelY = int(g.contentTop() + g.barHeight + g.contentHeight() / 4);

    // A tap on the band opens the toolbar on the Radio tab; each tab shows its panel.
    closeAd(journey);
    const auto closed = journey.pixels();
    // The container glides up (0.3 s), seen on its way (here, or on a later tap on the band).
    Motion glide(journey, "band-tap-glide");
    std::vector<std::vector<std::uint32_t>> frames;
    ASSERT_TRUE(openByBandTap(journey, g, [&] { frames = journey.watch("band-tap-glide"); }));
    journey.pause(1);
    glide.ran(closed, frames, journey.step("band-tap-open"));
    const struct {
        int tab;
        const char* panel;
    } tabs[] = {{1, "KRToolbarPodcastView"},
                {2, "KRToolbarSpeakUpPanel"},
                {3, "KRToolbarAboutPanel"},
                {0, "KRToolbarInfoPanel"}};
    for (const auto& t : tabs) {
        const WindowPoint at = g.tab(t.tab);
        journey.tap(at.first, at.second);
        EXPECT_TRUE(journey.waitUntil([&] { return has(journey.viewsAt(g.width / 2, panelY), t.panel); }, 8))
            << t.panel << " is not shown:\n"
            << journey.viewsAt(g.width / 2, panelY);
        journey.pause(1);
        journey.step(std::string("tab-") + t.panel);
    }
    pullDown(journey, g, "tabs");

    // The Radio tab for the pages of the band, newest to older: each shows its sections.
    for (int page = 0; page < 6; ++page) {
        closeAd(journey);
        const auto before = journey.pixels();
        ASSERT_TRUE(openByBandTap(
            journey, g, [&] { frames = journey.watch("band-tap-glide-to-" + std::to_string(page)); }))
            << "page " << page;
        journey.pause(1.5);
        glide.ran(before, frames, journey.step("radio-page-" + std::to_string(page)));
        const std::string under = journey.viewsAt(g.width / 2, panelY);
        const std::string kind = sectionKind(under);
        EXPECT_FALSE(kind.empty()) << "no section on page " << page << ":\n" << under;
        pullDown(journey, g, "radio-page-" + std::to_string(page));
        pageBack(journey, g);
    }
    glide.expectSeen();
    journey.expectCleanClose();
}

TEST(ClassicJourney, TheStripPicksEveryChannelAndShowsThemAllWhenReopened) {
    stripJourney(Phone);
}

TEST(ClassicJourney, TheBandPagesAndItsLowerHalfAndTheGripPullTheToolbarUp) {
    bandJourney(Phone);
}

TEST(ClassicJourney, EveryToolbarTabShowsItsPanelAndTheRadioTabEachPagesSections) {
    toolbarJourney(Phone);
}

TEST(ClassicJourney, TheSpeakUpButtonPresentsTheSpeakUpScreenAndItsCloseButtonReturns) {
    const Geometry& g = Phone;
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    const auto before = journey.step("before-speak-up");
    const WindowPoint button = g.speakUp();
    journey.tap(button.first, button.second);
    journey.pause(1.5);
    const auto shown = journey.step("speak-up-shown");
    EXPECT_GT(windowtest::differingPixels(before, shown), before.size() / 5) << "no Speak Up screen";
    // Its close button in its top right corner.
    const WindowPoint close{g.width - 15 - 8 - 15, 154 + 8 + 15};
    const std::string under = journey.viewsAt(close.first, close.second);
    ASSERT_NE(under.find("lukkBar"), std::string::npos) << "no close button:\n" << under;
    journey.tap(close.first, close.second);
    journey.pause(1.5);
    journey.step("speak-up-closed");
    EXPECT_EQ(journey.viewsAt(close.first, close.second).find("lukkBar"), std::string::npos);
    const WindowPoint again = g.speakUp();
    EXPECT_NE(journey.viewsAt(again.first, again.second).find("Speak Up"), std::string::npos)
        << "the button is not back in reach";
    journey.expectCleanClose();
}

TEST(ClassicJourney, TheBannerAdComesAfterItsWaitAndItsCloseTakesItAway) {
    const Geometry& g = Phone;
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    journey.step("before-ad");
    // The demo's settings ask for the first ad 30 s after the first timeline.
    ASSERT_TRUE(
        journey.waitUntil([&] { return journey.viewTree().find("Annonse") != std::string::npos; }, 60))
        << "no ad came";
    journey.pause(1);
    journey.step("ad-shown");
    // The header's "Close" at its right end, over the middle of the band.
    const double panelHeight = g.contentHeight();
    const WindowPoint close{g.width - 40, int(g.contentTop() + (panelHeight - 350) / 2 + 15)};
    const std::string under = journey.viewsAt(close.first, close.second);
    ASSERT_NE(under.find("Close"), std::string::npos) << "no Close under the tap:\n" << under;
    journey.tap(close.first, close.second);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.viewTree().find("Annonse") == std::string::npos; }, 5))
        << "the ad stayed";
    journey.pause(0.5);
    journey.step("ad-closed");
    journey.expectCleanClose();
}

bool shown(const std::string& line);

// The text of a probe line ("text=\"...\""), empty when it has none.
std::string textOf(const std::string& line) {
    const size_t at = line.find("text=\"");
    if (at == std::string::npos) return {};
    return line.substr(at + 6, line.find('"', at + 6) - at - 6);
}

// What the on-demand bar shows: its frame, the elapsed time and the handle's place.
struct OnDemandBar {
    std::optional<std::array<double, 4>> frame;
    std::string elapsed, remaining;
    double handleX = -1;
    // Their window frames; a time's line as the probe wrote it.
    std::optional<std::array<double, 4>> handle, elapsedFrame, remainingFrame;
    std::string elapsedLine, remainingLine;
};

OnDemandBar readOnDemandBar(const std::string& tree) {
    OnDemandBar bar;
    std::istringstream lines(tree);
    size_t depth = std::string::npos;
    for (std::string line; std::getline(lines, line);) {
        // The depth is the indent after the frame, whose own length varies.
        const size_t frameEnd = line.find(") ") + 1;
        const size_t name = line.find_first_not_of(' ', frameEnd);
        if (depth == std::string::npos) {
            if (line.compare(name, 16, "KRPodcastPlayer ") == 0)
                depth = name - frameEnd, bar.frame = frameOf(line);
            continue;
        }
        if (name - frameEnd <= depth) break;
        if (line.find("podcastBarHandle") != std::string::npos && frameOf(line))
            bar.handleX = (*frameOf(line))[0], bar.handle = frameOf(line);
        if (line.compare(name, 6, "Label ") == 0) {
            const bool first = bar.elapsedLine.empty();
            (first ? bar.elapsed : bar.remaining) = textOf(line);
            (first ? bar.elapsedFrame : bar.remainingFrame) = frameOf(line);
            (first ? bar.elapsedLine : bar.remainingLine) = line;
        }
    }
    return bar;
}

// The centre of the first view in the band's place that shows text (a label or a button's title).
std::optional<WindowPoint> placeOfText(const std::string& tree, const std::string& text, const Geometry& g) {
    for (const auto& line : windowtest::linesWith(tree, {"\"" + text + "\""})) {
        const auto f = frameOf(line);
        if (!f || (*f)[0] < 0 || (*f)[0] + (*f)[2] > g.width) continue;
        if ((*f)[1] < g.contentTop() || (*f)[1] + (*f)[3] > g.contentBottom()) continue;
        return windowtest::centreOf(line);
    }
    return std::nullopt;
}

// The channel overview's play/pause button shows `image` ("pause" while something plays), and a
// press on it makes the sound stop and the image turn, a second press the sound come back.
void expectPlayPauseFollows(Journey& journey, const std::string& what) {
    SCOPED_TRACE(what);
    const auto buttons = windowtest::linesWith(journey.viewTree(), {"UIButtonWithBlock", "image=\"pause\""});
    ASSERT_FALSE(buttons.empty()) << "the button does not show that " << what << " plays";
    const WindowPoint button = *windowtest::centreOf(buttons.front());
    const auto shows = [&](const std::string& image) {
        return !windowtest::linesWith(journey.viewsAt(button.first, button.second),
                                      {"image=\"" + image + "\""})
                    .empty();
    };
    journey.tap(button.first, button.second);
    EXPECT_TRUE(journey.waitUntil([&] { return shows("play"); }, 5)) << "the button did not turn to play";
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 8))
        << "the press did not pause " << what;
    journey.step(what + "-paused");
    journey.tap(button.first, button.second);
    EXPECT_TRUE(journey.waitUntil([&] { return shows("pause"); }, 5)) << "the button did not turn to pause";
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15))
        << "the second press did not resume " << what;
}

TEST(ClassicJourney, AnEpisodeFromThePodcastTabPlaysWithItsBarAndTheStripLeadsBackToTheRadio) {
    const Geometry& g = Phone;
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    journey.pause(2);
    const auto station = windowtest::lastStation(journey.client());

    // The band opens the toolbar; its Podcast tab lists the station's programmes.
    ASSERT_TRUE(openByBandTap(journey, g));
    journey.tap(g.tab(1).first, g.tab(1).second);
    std::optional<WindowPoint> programme;
    ASSERT_TRUE(journey.waitUntil(
        [&] { return bool(programme = placeOfText(journey.viewTree(), "Morgenlys", g)); }, 20))
        << "no programme in the Podcast tab";
    journey.pause(0.5);
    journey.step("programmes");

    // The programme's episodes, the newest first; its choices; "Spill av".
    journey.tap(programme->first, programme->second);
    std::string newest;
    std::optional<WindowPoint> row;
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            double top = g.height;
            for (const auto& line : windowtest::linesWith(journey.viewTree(), {"text=\"Morgenlys #"}))
                if (auto f = frameOf(line); f && (*f)[1] > g.contentTop() && (*f)[1] < top)
                    top = (*f)[1], newest = textOf(line), row = windowtest::centreOf(line);
            return row.has_value();
        },
        20))
        << "the programme's episodes are not listed";
    journey.pause(0.5);
    journey.step("episodes");
    journey.tap(row->first, row->second);
    std::optional<WindowPoint> play;
    ASSERT_TRUE(
        journey.waitUntil([&] { return bool(play = placeOfText(journey.viewTree(), "Spill av", g)); }, 10))
        << "no choices for " << newest;
    journey.pause(0.5);
    journey.step("episode-choices");
    journey.tap(play->first, play->second);

    // Podcast mode: the episode heard, named over the band, its bar on screen above the thumbnails
    // with the time running and the handle moving.
    ASSERT_TRUE(journey.waitUntil([&] { return readOnDemandBar(journey.viewTree()).frame.has_value(); }, 15))
        << "no on-demand bar";
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 20)) << "the episode is not heard";
    EXPECT_TRUE(journey.waitUntil(
        [&] { return journey.viewTree().find("text=\"" + newest) != std::string::npos; }, 5))
        << "the episode is not named";
    const auto first = readOnDemandBar(journey.viewTree());
    const auto shotBefore = journey.step("episode-playing");
    ASSERT_TRUE(first.frame);
    const auto [barX, barY, barWidth, barHeight] = *first.frame;
    EXPECT_EQ(barX, 0);
    EXPECT_EQ(barWidth, g.width);
    EXPECT_GE(barY, g.contentTop());
    EXPECT_LE(barY + barHeight, g.height - g.stripHeight) << "the bar is not above the thumbnails";
    journey.pause(3);
    const auto later = readOnDemandBar(journey.viewTree());
    const auto shotLater = journey.step("episode-later");
    EXPECT_NE(first.elapsed, later.elapsed) << "the time stands still";
    EXPECT_FALSE(later.remaining.empty()) << "no remaining time";
    EXPECT_GT(later.handleX, first.handleX) << "the handle stands still";
    size_t changed = 0;
    for (int y = int(barY); y < int(barY + barHeight); ++y)
        for (int x = 0; x < g.width; ++x)
            changed += shotBefore[size_t(y * g.width + x)] != shotLater[size_t(y * g.width + x)];
    EXPECT_GT(changed, 20u) << "the bar on screen did not change";
    expectPlayPauseFollows(journey, "episode");

    // The way back: the channel strip; a pick plays live radio again, named and heard, the bar gone.
    const WindowPoint logo = g.tile(0);
    journey.tap(logo.first, logo.second);
    journey.pause(1.3);
    journey.step("strip-open");
    const WindowPoint other = g.tile(1);
    journey.tap(other.first, other.second);
    ASSERT_TRUE(journey.waitForNewStationPlaying(station, 20)) << "no live station came back";
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the radio is not heard";
    EXPECT_TRUE(journey.waitUntil([&] { return !readOnDemandBar(journey.viewTree()).frame; }, 5))
        << "the on-demand bar stayed";
    EXPECT_TRUE(journey.waitUntil(
        [&] { return journey.viewTree().find("text=\"" + newest) == std::string::npos; }, 5))
        << "the episode is still named";
    journey.pause(1);
    journey.step("radio-again");
    expectPlayPauseFollows(journey, "radio");
    journey.expectCleanClose();
}

// The channel strip's play/pause button: where it is, and whether it shows image ("play", "pause").
struct StripButton {
    Journey& journey;
    WindowPoint at{};
    bool find() {
        for (const char* image : {"pause", "play"}) {
            const auto lines = windowtest::linesWith(
                journey.viewTree(), {"UIButtonWithBlock", "image=\"" + std::string(image) + "\""});
            for (const auto& line : lines)
                if (auto centre = windowtest::centreOf(line);
                    centre && centre->second < 20 + Phone.onAirHeight * 2) {
                    at = *centre;
                    return true;
                }
        }
        return false;
    }
    bool shows(const std::string& image) {
        return !windowtest::linesWith(journey.viewsAt(at.first, at.second), {"image=\"" + image + "\""})
                    .empty();
    }
    // The button turns to image, and what the listener hears follows.
    void expectTurnsTo(const std::string& image, const std::string& why) {
        EXPECT_TRUE(journey.waitUntil([&] { return shows(image); }, 5))
            << why << ": the button did not turn to " << image;
        if (image == "play")
            EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 8)) << why << ": still heard";
        else
            EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << why << ": nothing heard";
    }
};

// Space, the keyboard's play key and the desktop's PlayPause reach the app as one toggle: the
// classic screen pauses and plays on it like the drawer screen, its button follows, and a tap on the
// button then does what the button shows.
TEST(ClassicJourney, SpaceAndTheDesktopsPlayPauseToggleTheStreamAndTheButtonFollows) {
    const Geometry& g = Phone;
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    StripButton button{journey};
    ASSERT_TRUE(button.find()) << "no play/pause button in the channel strip";
    ASSERT_TRUE(button.shows("pause"));
    journey.step("playing");
    journey.key("space");
    button.expectTurnsTo("play", "Space");
    journey.step("space-paused");
    journey.tap(button.at.first, button.at.second);
    button.expectTurnsTo("pause", "a tap after Space");
    journey.step("tap-plays");
    EXPECT_TRUE(journey.mprisCall("PlayPause"));
    button.expectTurnsTo("play", "the desktop's PlayPause");
    journey.step("desktop-paused");
    journey.key("space");
    button.expectTurnsTo("pause", "Space again");
    journey.step("space-plays");
    journey.expectCleanClose();
}

// No text the listener would read lies under the clip's bar: a text reached at a point of the bar
// is the bar's own.
void expectNoTextUnderTheBar(Journey& journey, const Geometry& g) {
    const auto bar = readOnDemandBar(journey.viewTree()).frame;
    ASSERT_TRUE(bar);
    for (const auto& line : windowtest::linesWith(journey.viewTree(), {"text=\""})) {
        const auto f = frameOf(line);
        if (!f || textOf(line).empty() || !shown(line)) continue;
        const auto& [x, y, w, h] = *f;
        const double top = std::max(y, (*bar)[1]), bottom = std::min(y + h, (*bar)[1] + (*bar)[3]);
        const double left = std::max(x, 0.0), right = std::min(x + w, double(g.width));
        if (top >= bottom || left >= right) continue;
        const std::string under = journey.viewsAt(int((left + right) / 2), int((top + bottom) / 2));
        const size_t text = under.find("text=\"" + textOf(line) + "\"");
        const size_t player = under.find("KRPodcastPlayer");
        EXPECT_FALSE(text != std::string::npos && player != std::string::npos && player < text)
            << "the clip's bar covers a text:\n"
            << under;
    }
}

// A clip of a news entry plays from the Radio tab over the live radio and ends: the strip's button
// then shows play, and the first tap on it plays the clip again. The clip's bar above the thumbnails
// leaves the news text whole, also once the toolbar was closed and opened again over the bar.
JourneyOptions clipOptions(const Geometry& g) {
    JourneyOptions options = classicOptions(g);
    options.demo.clock = [] { return 1797235200.0; }; // a timeline with an entry of every kind
    return options;
}

// Pages the band back until the Radio tab shows a clip's play button, and starts the clip there.
void playAClip(Journey& journey, const Geometry& g) {
    std::optional<WindowPoint> clip;
    for (int page = 0; page < 8 && !clip; ++page) {
        ASSERT_TRUE(openByBandTap(journey, g)) << "page " << page;
        journey.pause(1.5);
        for (const auto& line : windowtest::linesWith(journey.viewTree(), {"image=\"mediumPlayBTN\""}))
            if (auto at = windowtest::centreOf(line);
                at && at->second > g.contentTop() && at->second < g.contentBottom())
                clip = at;
        if (clip) break;
        pullDown(journey, g, "page-" + std::to_string(page));
        pageBack(journey, g);
    }
    ASSERT_TRUE(clip) << "no page with a clip";
    journey.step("news-with-clip");
    journey.tap(clip->first, clip->second);
    ASSERT_TRUE(journey.waitUntil([&] { return readOnDemandBar(journey.viewTree()).frame.has_value(); }, 10))
        << "no clip bar";
}

void clipJourney(const Geometry& g) {
    Journey journey(clipOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    journey.pause(2);
    StripButton button{journey};
    ASSERT_TRUE(button.find());
    playAClip(journey, g);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 10)) << "the clip is not heard";
    journey.step("clip-playing");
    expectNoTextUnderTheBar(journey, g);
    // Closed over the bar and opened again: the panel keeps above the bar.
    pullDown(journey, g, "over-the-clip");
    ASSERT_TRUE(openByBandTap(journey, g));
    journey.pause(1.5);
    journey.step("reopened-over-the-clip");
    expectNoTextUnderTheBar(journey, g);
    // The clip is 12 s long: it ends, the button shows play, and one tap plays the clip again.
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(2); }, 20)) << "the clip did not end";
    EXPECT_TRUE(journey.waitUntil([&] { return button.shows("play"); }, 5));
    journey.step("clip-ended");
    journey.tap(button.at.first, button.at.second);
    button.expectTurnsTo("pause", "the first tap after the clip ended");
    journey.step("clip-again");

    // The way back: the live radio from the channel strip.
    const WindowPoint logo = g.tile(0);
    journey.tap(logo.first, logo.second);
    journey.pause(1.3);
    const WindowPoint first = g.tile(0);
    journey.tap(first.first, first.second);
    EXPECT_TRUE(journey.waitUntil([&] { return !readOnDemandBar(journey.viewTree()).frame; }, 10));
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 15)) << "the radio is not heard";
    closeAd(journey);
    journey.step("radio-again");
    journey.expectCleanClose();
}

TEST(ClassicJourney, AfterAClipEndsTheFirstTapOnPlayPlaysItAgain) {
    clipJourney(Phone);
}

TEST(ClassicJourney, OnATabletAfterAClipEndsTheFirstTapOnPlayPlaysItAgain) {
    clipJourney(Tablet);
}

// Relative luminance of a window pixel and the contrast of two, as reading guidelines measure them.
double luminance(std::uint32_t p) {
    const auto linear = [](std::uint32_t c) {
        const double v = double(c & 0xFF) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p >> 16) + 0.7152 * linear(p >> 8) + 0.0722 * linear(p);
}
double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool overlap(const std::array<double, 4>& a, const std::array<double, 4>& b, double slack = 1) {
    return std::min(a[0] + a[2], b[0] + b[2]) - std::max(a[0], b[0]) > slack &&
           std::min(a[1] + a[3], b[1] + b[3]) - std::max(a[1], b[1]) > slack;
}

// The clip's bar reads: both times whole, apart from each other and from the knob, the remaining
// time dark enough on the bar, a track across the bar, and no text of the section cut by the bar.
void clipBarJourney(const Geometry& g) {
    Journey journey(clipOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    journey.pause(2);
    playAClip(journey, g);
    if (::testing::Test::HasFatalFailure()) return;
    OnDemandBar bar;
    std::string tree;
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            bar = readOnDemandBar(tree = journey.viewTree());
            return bar.frame && !bar.remaining.empty() && bar.elapsed != "0:00";
        },
        10))
        << "the clip's times do not run:\n"
        << tree;
    const auto pixels = journey.step("clip-bar");
    expectNoTextUnderTheBar(journey, g);
    ASSERT_TRUE(bar.elapsedFrame && bar.remainingFrame && bar.handle);
    const auto [bx, by, bw, bh] = *bar.frame;
    const auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(g.width) + size_t(x)]; };
    const std::uint32_t background = at(int(bx + bw) - 3, int(by + bh) - 3);
    SCOPED_TRACE(bar.elapsedLine + "\n" + bar.remainingLine);

    // The times: each whole in its place, apart from the other and from the knob.
    EXPECT_EQ(bar.elapsedLine.find(" cut"), std::string::npos) << bar.elapsedLine;
    EXPECT_EQ(bar.remainingLine.find(" cut"), std::string::npos) << bar.remainingLine;
    EXPECT_FALSE(overlap(*bar.elapsedFrame, *bar.remainingFrame)) << "the times run together:\n"
                                                                  << bar.elapsedLine << "\n"
                                                                  << bar.remainingLine;
    EXPECT_FALSE(overlap(*bar.handle, *bar.elapsedFrame) || overlap(*bar.handle, *bar.remainingFrame))
        << "the knob lies over the times";
    // No ink of the elapsed time at the window's left edge, where a glyph would be cut.
    const auto& [ex, ey, ew, eh] = *bar.elapsedFrame;
    int atTheEdge = 0;
    for (int y = int(ey); y < int(ey + eh) && y < g.height; ++y)
        for (int x = 0; x < 2; ++x)
            atTheEdge += contrast(at(x, y), background) >= 1.5;
    EXPECT_EQ(atTheEdge, 0) << "the elapsed time touches the screen's edge";
    // The remaining time reads on the bar: its darkest ink against the bar.
    double best = 1;
    const auto& [rx, ry, rw, rh] = *bar.remainingFrame;
    for (int y = int(ry); y < int(ry + rh) && y < int(by + bh); ++y)
        for (int x = int(rx); x < int(rx + rw); ++x)
            best = std::max(best, contrast(at(x, y), background));
    EXPECT_GE(best, 4.5) << "the remaining time " << bar.remaining << " is too faint";
    // A track: a row of the bar drawn across the track's length (237 points, 604 on tablets).
    const int track = g.tablet ? 604 : 237;
    int longest = 0;
    for (int y = int(by); y < int(by + bh); ++y) {
        int drawn = 0;
        for (int x = int(bx); x < int(bx + bw); ++x)
            drawn += contrast(at(x, y), background) >= 2;
        longest = std::max(longest, drawn);
    }
    EXPECT_GE(longest, track * 9 / 10) << "no track across the bar";
    journey.expectCleanClose();
}

TEST(ClassicJourney, TheClipsBarShowsItsTrackAndTimesReadably) {
    clipBarJourney(Phone);
}

TEST(ClassicJourney, OnATabletTheClipsBarShowsItsTrackAndTimesReadably) {
    clipBarJourney(Tablet);
}

// The podcast browser's pages each answer their segment, also after the downloads page found
// nothing to list.
void podcastPagesJourney(const Geometry& g) {
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    waitForBand(journey, g);
    journey.pause(2);
    ASSERT_TRUE(openByBandTap(journey, g));
    journey.tap(g.tab(1).first, g.tab(1).second);
    ASSERT_TRUE(
        journey.waitUntil([&] { return placeOfText(journey.viewTree(), "Morgenlys", g).has_value(); }, 20))
        << "no programme in the Podcast tab";
    const auto control = windowtest::linesWith(journey.viewTree(), {"SegmentedControl"});
    ASSERT_FALSE(control.empty());
    const auto [cx, cy, cw, ch] = *frameOf(control.front());
    // A tap on a segment reaches the control.
    const auto segment = [&, cx = cx, cy = cy, cw = cw, ch = ch](int i) {
        const WindowPoint at{int(cx + cw * (2 * i + 1) / 6), int(cy + ch / 2)};
        const std::string under = journey.viewsAt(at.first, at.second);
        EXPECT_TRUE(has(under, "SegmentedControl")) << "segment " << i << " is out of reach:\n" << under;
        journey.tap(at.first, at.second);
    };
    const auto listShows = [&] {
        for (const auto& line : windowtest::linesWith(journey.viewTree(), {" TableView "}))
            if (const auto f = frameOf(line); f && shown(line) && (*f)[3] > 0) return true;
        return false;
    };
    const auto emptyShows = [&] {
        for (const auto& line : windowtest::linesWith(journey.viewTree(), {"Ingen podcaster tilgjengelig"}))
            if (shown(line)) return true;
        return false;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        segment(2);
        EXPECT_TRUE(journey.waitUntil(emptyShows, 5)) << "the empty downloads do not say so";
        journey.pause(0.5);
        journey.step("downloads-" + std::to_string(round));
        segment(1);
        EXPECT_TRUE(journey.waitUntil(listShows, 15)) << "Nyeste does not list the recent episodes";
        EXPECT_FALSE(emptyShows());
        journey.pause(0.5);
        journey.step("recent-" + std::to_string(round));
        segment(2);
        EXPECT_TRUE(journey.waitUntil(emptyShows, 5));
        segment(0);
        EXPECT_TRUE(journey.waitUntil(
            [&] { return !listShows() && !emptyShows() && placeOfText(journey.viewTree(), "Morgenlys", g); },
            10))
            << "Programmer does not show the programmes";
        journey.pause(0.5);
        journey.step("programmes-" + std::to_string(round));
    }
    journey.expectCleanClose();
}

TEST(ClassicJourney, AfterTheEmptyDownloadsEveryPodcastPageStillAnswers) {
    podcastPagesJourney(Phone);
}

TEST(ClassicJourney, OnATabletAfterTheEmptyDownloadsEveryPodcastPageStillAnswers) {
    podcastPagesJourney(Tablet);
}

// Without a broadcaster the screen says so in light letters over its dark start, and the channels
// take its place once the broadcaster is up.
TEST(ClassicJourney, WithoutABroadcasterTheScreenSaysSoReadablyUntilTheChannelsCome) {
    const Geometry& g = Phone;
    JourneyOptions options = classicOptions(g);
    options.broadcasterDown = true;
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    const auto notice = [&] {
        for (const auto& line : windowtest::linesWith(journey.viewTree(), {"Label", "Får ikke kontakt"}))
            if (shown(line)) return line;
        return std::string();
    };
    ASSERT_TRUE(journey.waitUntil([&] { return !notice().empty(); }, 15))
        << "no word of the missing broadcaster:\n"
        << journey.viewTree();
    journey.pause(0.5);
    const auto pixels = journey.step("no-broadcaster");
    const auto [x, y, w, h] = *frameOf(notice());
    std::uint32_t darkest = 0xFFFFFFFF, lightest = 0;
    for (int row = std::max(0, int(y)); row < std::min(g.height, int(y + h)); ++row)
        for (int col = std::max(0, int(x)); col < std::min(g.width, int(x + w)); ++col) {
            const std::uint32_t p = pixels[size_t(row) * size_t(g.width) + size_t(col)];
            if (luminance(p) < luminance(darkest)) darkest = p;
            if (luminance(p) > luminance(lightest)) lightest = p;
        }
    EXPECT_GE(contrast(darkest, lightest), 7) << "the words do not stand out";

    ASSERT_TRUE(journey.startBroadcaster());
    ASSERT_TRUE(journey.waitForFirstStation()) << "the channels did not come once the broadcaster was up";
    EXPECT_TRUE(notice().empty()) << "the word of the missing broadcaster stayed";
    waitForBand(journey, g);
    journey.step("channels-came");
    journey.expectCleanClose();
}

// How many pixels of a window frame are plainly red (the ad header's "Close" is red on white).
int redPixelsIn(const std::vector<std::uint32_t>& pixels, const Geometry& g,
                const std::array<double, 4>& frame) {
    int red = 0;
    const auto& [fx, fy, fw, fh] = frame;
    for (int y = std::max(0, int(fy)); y < std::min(g.height, int(fy + fh)); ++y)
        for (int x = std::max(0, int(fx)); x < std::min(g.width, int(fx + fw)); ++x) {
            const std::uint32_t p = pixels[size_t(y) * size_t(g.width) + size_t(x)];
            const int r = int(p >> 16) & 0xFF, gr = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
            red += r > 160 && gr < 100 && b < 100;
        }
    return red;
}

// On a tablet with the toolbar open the banner's header with "Close" is in view and answers, and the
// banner leaves the channel strip's play button uncovered.
TEST(ClassicJourney, OnATabletWithTheToolbarOpenTheBannersCloseIsInReach) {
    const Geometry& g = Tablet;
    Journey journey(classicOptions(g));
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    // As in the other journeys, the band settles first: a tap while it still scrolls to its newest
    // page only stops the scroll.
    waitForBand(journey, g);
    journey.pause(2);
    const WindowPoint band = g.upperBand(0.5);
    journey.tap(band.first, band.second);
    ASSERT_TRUE(journey.waitUntil([&] { return toolbarOpen(journey, g); }, 5));
    journey.step("toolbar-open");
    ASSERT_TRUE(
        journey.waitUntil([&] { return journey.viewTree().find("\"Annonse\"") != std::string::npos; }, 70))
        << "no ad came";
    journey.pause(1);
    journey.step("ad-shown");
    const std::string tree = journey.viewTree();
    const auto header = windowtest::linesWith(tree, {"text=\"Annonse\""});
    ASSERT_FALSE(header.empty());
    EXPECT_GE((*frameOf(header.front()))[1], 20 + g.onAirHeight) << "the banner rises over the channel strip";
    StripButton button{journey};
    ASSERT_TRUE(button.find());
    EXPECT_TRUE(button.shows("pause")) << "the banner covers the strip's button:\n"
                                       << journey.viewsAt(button.at.first, button.at.second);
    const auto close = windowtest::linesWith(tree, {"title=\"Close\""});
    ASSERT_FALSE(close.empty());
    const WindowPoint at = *windowtest::centreOf(close.front());
    EXPECT_TRUE(at.second > 0 && at.second < g.height) << close.front();
    // The listener reads "Close": its red letters are drawn in the button's place.
    EXPECT_GT(redPixelsIn(journey.pixels(), g, *frameOf(close.front())), 100)
        << "no red text in Close's place: " << close.front();
    ASSERT_NE(journey.viewsAt(at.first, at.second).find("Close"), std::string::npos)
        << "Close is not the view under its own place:\n"
        << journey.viewsAt(at.first, at.second);
    journey.tap(at.first, at.second);
    EXPECT_TRUE(
        journey.waitUntil([&] { return journey.viewTree().find("\"Annonse\"") == std::string::npos; }, 5))
        << "the ad stayed";
    journey.pause(0.5);
    journey.step("ad-closed");
    pullDown(journey, g, "toolbar");
    journey.expectCleanClose();
}

TEST(ClassicJourney, OnATabletTheStripPicksEveryChannel) {
    stripJourney(Tablet);
}

TEST(ClassicJourney, OnATabletTheBandPagesAndPullsTheToolbarUp) {
    bandJourney(Tablet);
}

TEST(ClassicJourney, OnATabletEveryToolbarTabShowsItsPanel) {
    toolbarJourney(Tablet);
}

} // namespace

namespace {

// One view of the tree: its window frame, its depth, its line.
struct TreeView {
    std::array<double, 4> frame;
    size_t depth;
    std::string line;
};

// The views of the subtree under the first view of class name, the view itself first.
std::vector<TreeView> subtreeOf(const std::string& tree, const std::string& name) {
    std::vector<TreeView> views;
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(") ");
        const auto f = frameOf(line);
        if (at == std::string::npos || !f) continue;
        const size_t depth = line.find_first_not_of(' ', at + 1) - at;
        if (views.empty()) {
            if (line.compare(at + depth, name.size() + 1, name + " ") == 0)
                views.push_back({*f, depth, line});
            continue;
        }
        if (depth <= views.front().depth) break;
        views.push_back({*f, depth, line});
    }
    return views;
}

bool shown(const std::string& line) {
    return line.find(" hidden") == std::string::npos && line.find(" alpha=0 ") == std::string::npos &&
           line.find(" alpha=0\n") == std::string::npos;
}

// The info panel for each kind of entry the demo's schedule sends, as the Radio tab shows it: a
// section that shows content, and no text cut, outside its view's parent or over another text.
TEST(ClassicJourney, TheRadioTabShowsEachKindOfEntryWithNothingCutOrOverlapping) {
    for (const char* type : {"Music", "News", "Program", "Editorial", "Commercial", "Weather", "Traffic"}) {
        SCOPED_TRACE(type);
        JourneyOptions options;
        options.extraArgs = {"--toolbar-tab", "0", "--toolbar-element", type};
        options.readyLine = "Requesting timeline for";
        options.shotsSuffix = std::string("-") + type;
        // A moment whose timeline holds an entry of every kind.
        options.demo.clock = [] { return 1797235200.0; }; // 2026-12-14 08:00:00 GMT
        Journey journey(options);
        if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
        ASSERT_TRUE(journey.started());
        EXPECT_TRUE(journey.waitUntil(
            [&] {
                return !windowtest::linesWith(journey.viewTree(), {" KRInfoPanel", "Section frame="}).empty();
            },
            20))
            << "no section for " << type;
        journey.pause(4); // its pictures and the artist's details
        journey.step(std::string("info-") + type);
        const std::string tree = journey.viewTree();
        const auto panel = subtreeOf(tree, "KRToolbarInfoPanel");
        ASSERT_FALSE(panel.empty()) << tree;
        std::vector<const TreeView*> texts;
        std::vector<const TreeView*> parents{&panel.front()};
        for (const auto& view : panel) {
            while (parents.size() > 1 && parents.back()->depth >= view.depth)
                parents.pop_back();
            const TreeView& parent = *parents.back();
            parents.push_back(&view);
            const bool label = view.line.find(" Label ") != std::string::npos ||
                               view.line.find(" LinkLabel ") != std::string::npos ||
                               view.line.find(" UILabelWithLink ") != std::string::npos;
            if (!label || textOf(view.line).empty() || !shown(view.line)) continue;
            texts.push_back(&view);
            EXPECT_EQ(view.line.find(" cut"), std::string::npos) << "a text is cut:\n" << view.line;
            const auto& [x, y, w, h] = view.frame;
            const auto& [px, py, pw, ph] = parent.frame;
            EXPECT_TRUE(x >= px - 0.5 && y >= py - 0.5 && x + w <= px + pw + 0.5 && y + h <= py + ph + 0.5)
                << "a text lies outside its parent:\n"
                << view.line << "\n"
                << parent.line;
        }
        EXPECT_FALSE(texts.empty()) << "the panel shows no text";
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const auto& a = texts[i]->frame;
                const auto& b = texts[j]->frame;
                const double across = std::min(a[0] + a[2], b[0] + b[2]) - std::max(a[0], b[0]);
                const double down = std::min(a[1] + a[3], b[1] + b[3]) - std::max(a[1], b[1]);
                EXPECT_FALSE(across > 1 && down > 1) << "two texts overlap:\n"
                                                     << texts[i]->line << "\n"
                                                     << texts[j]->line;
            }
        journey.expectCleanClose();
    }
}

} // namespace
