// skora-radio in a window on an X server of the test's own, against the demo broadcaster: the
// drawer screen plays the first channel, a click on a drawer row plays another one (its sound
// reaches the WAV file) and changes what the window shows, and closing the window ends the process
// cleanly (the stream stopped and its thread joined before "stopped" is printed).

#include "PrivateDisplay.hpp"
#include "TempFolder.hpp"
#include "WindowClient.hpp"
#include "XWindows.hpp"
#include "demo/DemoServer.hpp"
#include "platform/Folders.hpp"
#include "ui/Image.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using windowtest::blank;
using windowtest::ClientProcess;
using windowtest::differingPixels;
using windowtest::wavLevel;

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
    ASSERT_TRUE(client.waitForLine("station: ", 30));
    const std::string firstStation = client.lines.back();
    ASSERT_TRUE(client.waitForLine("stream: Playing", 30));
    // The log line goes to standard error: watch for the file (renamed into place once written).
    for (int i = 0; i < 100 && access(shot.c_str(), F_OK) != 0; ++i)
        client.waitForLine("no such line", 0.2);
    ui::ImagePtr image = ui::Image::fromFile(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), ui::Size(320, 568));
    // The first timeline arrives with the first on-air update; give it a moment on a busy machine.
    client.waitForLine("no such line", 3);
    std::vector<std::uint32_t> before = windowtest::grabWindowNamed(privateDisplay.name(), title);
    ASSERT_EQ(before.size(), 320u * 568u);
    EXPECT_FALSE(blank(before));

    // The logo opens the drawer; the second row (below the 20-point band and one 87-point row) picks.
    ASSERT_TRUE(windowtest::clickWindowNamed(privateDisplay.name(), title, 160, 41));
    client.waitForLine("no such line", 0.5);
    ASSERT_TRUE(windowtest::clickWindowNamed(privateDisplay.name(), title, 92, 151));
    const std::string secondStation = windowtest::waitForOtherStation(client, firstStation);
    ASSERT_FALSE(secondStation.empty()) << "the pick did not change the station";
    ASSERT_TRUE(windowtest::waitForPlayingAfter(client, secondStation));
    client.waitForLine("no such line", 4);
    std::vector<std::uint32_t> after = windowtest::grabWindowNamed(privateDisplay.name(), title);
    EXPECT_FALSE(blank(after));
    EXPECT_GT(differingPixels(before, after), before.size() / 10) << "the screen did not follow the pick";

    ASSERT_TRUE(windowtest::closeWindowNamed(privateDisplay.name(), title));
    EXPECT_EQ(client.wait(15), 0);
    SCOPED_TRACE(windowtest::transcript(client));
    ASSERT_FALSE(client.lines.empty());
    EXPECT_EQ(client.lines.back(), "skora-radio: stopped");

    // The new channel's stream was asked for, and sound went on reaching the file after the pick.
    const std::string slug = secondStation.substr(std::string("station: ").size());
    bool asked = false;
    for (const auto& request : server.requests())
        asked = asked || (request.path.rfind("/live/", 0) == 0 && request.path != "/live/skora-radio.aac" &&
                          request.path.find("skora-radio") == std::string::npos);
    EXPECT_TRUE(asked) << "no request for " << slug << "'s stream";
    // Each stream player opens the file afresh, so what it holds at the end is the new stream's.
    size_t samples = 0;
    double level = wavLevel(wav, &samples);
    EXPECT_GT(samples, 44100u * 2 * 2) << "at least two seconds of the new stream";
    EXPECT_GT(level, 300.0) << "the new stream is not silence";
    server.stop();
}

} // namespace
