// skora-radio in a window on an X server of the test's own, against the demo broadcaster: the
// drawer screen plays the first channel, a click on a drawer row plays another one (its sound
// reaches the WAV file) and changes what the window shows, and closing the window ends the process
// cleanly (the stream stopped and its thread joined before "stopped" is printed).

#include "PrivateDisplay.hpp"
#include "TempFolder.hpp"
#include "WindowClient.hpp"
#include "XWindows.hpp"
#include "demo/DemoServer.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using windowtest::ClientProcess;

TEST(DrawerWindow, AClickOnADrawerRowPlaysAnotherChannelAndClosingEndsCleanly) {
    testsupport::PrivateDisplay privateDisplay;
    if (!privateDisplay.ok()) GTEST_SKIP() << "no X server could start: " << privateDisplay.error();
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));
    testsupport::TempFolder folder;
    std::string shot = folder.path() + "/window.png";
    std::string wav = folder.path() + "/out.wav";
    const std::string title = "Skora radio";

    ClientProcess client({"--host", server.baseUrl(), "--audio-out", wav, "--app-dir", folder.path() + "/app",
                          "--screenshot", shot, "--after", "3"});
    const windowtest::FirstFrame first =
        windowtest::waitForFirstFrame(client, privateDisplay.name(), title, shot, 320, 568);
    ASSERT_FALSE(first.station.empty());

    // The logo opens the drawer; the second row (below the 20-point band and one 87-point row) picks.
    const std::vector<std::uint32_t> after = windowtest::pickAnotherChannel(
        client, privateDisplay.name(), title, first, {160, 41}, {92, 151}, 0.5);
    ASSERT_FALSE(after.empty());

    windowtest::expectCleanCloseWithTheNewStream(client, privateDisplay.name(), title, server, wav);
    server.stop();
}

} // namespace
