// skora-radio's classic screen in a window on an X server of the test's own, against the demo
// broadcaster: it plays the first channel, a click on another channel on the channel strip plays
// that one (its stream asked for, its sound in the WAV file) and changes what the window shows, a
// click on the toolbar's grip opens the toolbar over the band with its info panel drawn, and
// closing the window ends the process cleanly.

#include "PrivateDisplay.hpp"
#include "TempFolder.hpp"
#include "WindowClient.hpp"
#include "XWindows.hpp"
#include "demo/DemoServer.hpp"

#include <gtest/gtest.h>

namespace {

using windowtest::ClientProcess;

constexpr int Width = 320, Height = 568;
// Where the phone layout puts things: the channel logo that opens the strip, the second channel's
// tile in the open strip, the closed toolbar's grip, and the band that the open toolbar covers
// (below its tab bar).
constexpr int LogoX = 34, LogoY = 50;
constexpr int SecondTileX = 102, SecondTileY = 40;
constexpr int GripX = 156, GripY = 463;
constexpr int PanelTop = 190, PanelBottom = 450;

// The share of near-white pixels in the rows [top, bottom) of the window.
double whiteShare(const std::vector<std::uint32_t>& pixels, int top, int bottom) {
    size_t white = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t p = pixels[size_t(y) * Width + size_t(x)];
            const bool light = ((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0;
            white += light;
            ++all;
        }
    return all ? double(white) / double(all) : 0;
}

TEST(ClassicWindow, AChannelPickOnTheStripPlaysItAndTheGripOpensTheToolbar) {
    testsupport::PrivateDisplay privateDisplay;
    if (!privateDisplay.ok()) GTEST_SKIP() << "no X server could start: " << privateDisplay.error();
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));
    testsupport::TempFolder folder;
    const std::string shot = folder.path() + "/window.png";
    const std::string wav = folder.path() + "/out.wav";
    const std::string title = "Skora radio";

    ClientProcess client({"--screen", "classic", "--host", server.baseUrl(), "--audio-out", wav, "--app-dir",
                          folder.path() + "/app", "--screenshot", shot, "--after", "3"});
    // The first timeline and its pictures arrive a moment after the stream starts.
    const windowtest::FirstFrame first =
        windowtest::waitForFirstFrame(client, privateDisplay.name(), title, shot, Width, Height);
    ASSERT_FALSE(first.station.empty());

    // The logo opens the channel strip; the second tile picks its channel.
    const std::vector<std::uint32_t> after = windowtest::pickAnotherChannel(
        client, privateDisplay.name(), title, first, {LogoX, LogoY}, {SecondTileX, SecondTileY}, 1);
    ASSERT_FALSE(after.empty());

    // The grip opens the toolbar: the info panel's light page covers the band.
    EXPECT_LT(whiteShare(after, PanelTop, PanelBottom), 0.3);
    ASSERT_TRUE(windowtest::clickWindowNamed(privateDisplay.name(), title, GripX, GripY));
    client.waitForLine("no such line", 2);
    std::vector<std::uint32_t> open = windowtest::grabWindowNamed(privateDisplay.name(), title);
    EXPECT_GT(whiteShare(open, PanelTop, PanelBottom), 0.5) << "no panel over the band";

    windowtest::expectCleanCloseWithTheNewStream(client, privateDisplay.name(), title, server, wav);
    server.stop();
}

} // namespace
