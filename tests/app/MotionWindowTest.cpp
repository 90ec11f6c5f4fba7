// skora-radio in a window on an X server of the test's own, against the demo broadcaster: a click on
// the logo opens the drawer, and the window's pixels during the first 0.4 s show it on its way (a
// frame neither closed nor open), then open; a click beside the drawer closes it again.
//
// SKORA_TEST_FRAMES=DIR keeps the frames grabbed as PNGs in DIR, to be looked at.

#include "PrivateDisplay.hpp"
#include "TempFolder.hpp"
#include "WindowClient.hpp"
#include "XWindows.hpp"
#include "demo/DemoServer.hpp"

#include <cairo.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using windowtest::ClientProcess;

constexpr int Width = 320, Height = 568;

void keep(const std::vector<std::uint32_t>& pixels, const std::string& name) {
    const char* dir = std::getenv("SKORA_TEST_FRAMES");
    if (!dir || pixels.size() != size_t(Width) * Height) return;
    ui::ImagePtr image = ui::Image::create(Width, Height, 1.0, true);
    cairo_surface_t* surface = image->surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                0xff000000u | pixels[size_t(y) * Width + x];
    cairo_surface_mark_dirty(surface);
    image->writePng(std::string(dir) + "/" + name + ".png");
}

TEST(MotionWindow, TheDrawerIsSeenSlidingOpenAndClosed) {
    testsupport::PrivateDisplay privateDisplay;
    if (!privateDisplay.ok()) GTEST_SKIP() << "no X server could start: " << privateDisplay.error();
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));
    testsupport::TempFolder folder;
    const std::string shot = folder.path() + "/window.png";
    const std::string title = "Skora radio";
    const std::string& display = privateDisplay.name();

    ClientProcess client({"--host", server.baseUrl(), "--audio-out", folder.path() + "/out.wav", "--app-dir",
                          folder.path() + "/app", "--screenshot", shot, "--after", "3"});
    const windowtest::FirstFrame first =
        windowtest::waitForFirstFrame(client, display, title, shot, Width, Height);
    ASSERT_FALSE(first.station.empty());
    const std::vector<std::uint32_t> closed = first.pixels;
    keep(closed, "closed");

    ASSERT_TRUE(windowtest::clickWindowNamed(display, title, 160, 41)) << "no click on the logo";
    const auto clicked = std::chrono::steady_clock::now();
    // Grabs until the picture has settled open: on a loaded machine a grab can take a tenth of
    // the slide and the slide can start late, so a fixed span of grabs may miss it.
    std::vector<std::vector<std::uint32_t>> during;
    while (std::chrono::steady_clock::now() - clicked < std::chrono::seconds(3)) {
        during.push_back(windowtest::grabWindowNamed(display, title));
        const size_t n = during.size();
        if (n >= 3 && during[n - 1] == during[n - 2] && during[n - 2] == during[n - 3] &&
            windowtest::differingPixels(closed, during[n - 1]) > closed.size() / 5)
            break;
    }
    client.waitForLine("no such line", 1);
    const std::vector<std::uint32_t> open = windowtest::grabWindowNamed(display, title);
    keep(open, "open");
    const size_t openChange = windowtest::differingPixels(closed, open);
    ASSERT_GT(openChange, closed.size() / 5) << "the drawer did not open";

    // On its way: far from both ends, not a frame that differs only by a few pixels of text.
    size_t between = 0;
    for (size_t i = 0; i < during.size(); ++i) {
        keep(during[i], "opening-" + std::to_string(i));
        if (windowtest::differingPixels(closed, during[i]) > openChange / 10 &&
            windowtest::differingPixels(open, during[i]) > openChange / 10)
            ++between;
    }
    EXPECT_GE(between, 1u) << "of " << during.size()
                           << " frames grabbed while the drawer opened, none lay between";

    // The way back: a click beside the drawer closes it.
    ASSERT_TRUE(windowtest::clickWindowNamed(display, title, 305, 300));
    client.waitForLine("no such line", 1.5);
    const std::vector<std::uint32_t> back = windowtest::grabWindowNamed(display, title);
    keep(back, "closed-again");
    EXPECT_LT(windowtest::differingPixels(closed, back), openChange / 4) << "the drawer did not close";

    ASSERT_TRUE(windowtest::closeWindowNamed(display, title));
    EXPECT_EQ(client.wait(15), 0);
    server.stop();
}

} // namespace
