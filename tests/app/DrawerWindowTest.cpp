// A listener's journeys on the drawer screen: skora-radio in a window of a private X server against
// the demo broadcaster, driven by pointer and keys only (see Journey.hpp). Each journey checks what
// the listener sees (the window's pixels, the views under a tap) and hears (the WAV file), and that
// a way back exists.

#include "Journey.hpp"

#include <gtest/gtest.h>
#include <string>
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

// The last "station: " line, and how many there were.
std::pair<std::string, size_t> lastStation(const windowtest::ClientProcess& client) {
    std::pair<std::string, size_t> last{"", 0};
    for (const auto& line : client.lines)
        if (line.rfind("station: ", 0) == 0) last = {line, last.second + 1};
    return last;
}

// Whether the drawer panel lies open at the left: its rows' white fills the strip left of its edge.
bool drawerOpen(const std::vector<std::uint32_t>& pixels, const Geometry& g) {
    if (pixels.size() != size_t(g.width) * size_t(g.height)) return false;
    size_t white = 0, seen = 0;
    for (int y = g.rowTop; y < g.height - 10; y += 7)
        for (int x = 2; x < g.drawerWidth - 2; x += 9, ++seen)
            white += pixels[size_t(y) * size_t(g.width) + size_t(x)] == 0xFFFFFF;
    return white * 3 > seen; // rows are white, with a logo and a few lines of text each
}

// Opens the drawer with opener, picks the row, and checks that the new station plays and is heard
// and that the screen changed.
void pickRow(Journey& journey, const Geometry& g, int row, const std::string& opener) {
    SCOPED_TRACE("row " + std::to_string(row) + " through " + opener);
    const auto before = lastStation(journey.client());
    const auto screenBefore = journey.pixels();
    if (opener == "logo")
        journey.tap(g.logo.first, g.logo.second);
    else if (opener == "handle")
        journey.tap(g.handle.first, g.handle.second);
    else // a drag from the handle out to the right, the drawer following the finger
        journey.drag(g.handle, {g.handle.first + g.drawerWidth, g.handle.second + 20});
    ASSERT_TRUE(journey.waitUntil([&] { return drawerOpen(journey.pixels(), g); }, 5))
        << "the drawer did not open by the " << opener;
    journey.step("drawer-open-by-" + opener);
    const int y = g.rowTop + row * (g.rowHeight + 1) + g.rowHeight / 2;
    ASSERT_NE(
        windowtest::linesOfClass(journey.viewsAt(g.drawerWidth / 2, y), "KRChannelPickerElement").size(), 0u)
        << "no drawer row under the tap:\n"
        << journey.viewsAt(g.drawerWidth / 2, y);
    journey.ear().mark();
    journey.tap(g.drawerWidth / 2, y);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            auto now = lastStation(journey.client());
            return now.second > before.second && now.first != before.first;
        },
        15))
        << "the pick did not change the station";
    ASSERT_TRUE(windowtest::waitForPlayingAfter(journey.client(), lastStation(journey.client()).first));
    ASSERT_TRUE(journey.waitUntil([&] { return !drawerOpen(journey.pixels(), g); }, 5))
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

TEST(DrawerJourney, TheLogoAndTheHandleOpenTheDrawerAndEveryChannelIsHeardAndShown) {
    channelsJourney({}, Phone);
}

} // namespace
