// A listener's journeys on the drawer screen when the broadcaster is not there: it goes down while a
// channel plays, or it is down when the client starts. Driven by pointer only (see Journey.hpp), each
// checks what the listener sees and hears, and ends where it began: the radio playing.

#include "Journey.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using windowtest::Journey;
using windowtest::JourneyOptions;

// The play/pause button of the phone-sized drawer screen, in window points.
constexpr int PauseX = 287, PauseY = 409;
// "Send inn", the rightmost of the top buttons: its title's middle.
constexpr int SendInnX = 280, SendInnY = 106;
// The popup bar's close mark.
constexpr int CloseX = 12, CloseY = 545;

std::string buttonImage(Journey& journey) {
    const std::string under = journey.viewsAt(PauseX, PauseY);
    if (under.find("play_btn_n") != std::string::npos) return "play";
    if (under.find("pause_btn_n") != std::string::npos) return "pause";
    return under;
}

// The share of a box's pixels lit towards white (the launch picture's magenta has next to no
// green), and of those near black.
std::pair<double, double> lightAndDark(const std::vector<std::uint32_t>& pixels, int width, int x0, int y0,
                                       int x1, int y1) {
    size_t light = 0, dark = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const std::uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            light += g > 120;
            dark += r < 40 && g < 40 && b < 40;
        }
    return {double(light) / double(all), double(dark) / double(all)};
}

TEST(DrawerStatesJourney, TheButtonOffersPlayWhenTheBroadcasterGoesAndOneTapPlaysOnceItIsBack) {
    Journey journey;
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    ASSERT_TRUE(journey.hears(2));
    EXPECT_EQ(buttonImage(journey), "pause");
    journey.step("playing");

    journey.stopBroadcaster();
    EXPECT_TRUE(journey.waitUntil([&] { return journey.silentFor(1); }, 15)) << "the sound went on";
    EXPECT_TRUE(journey.waitUntil([&] { return buttonImage(journey) == "play"; }, 10))
        << "the button still offers pause:\n"
        << buttonImage(journey);
    journey.step("broadcaster-gone");

    ASSERT_TRUE(journey.startBroadcaster());
    journey.pause(1);
    journey.tap(PauseX, PauseY);
    EXPECT_TRUE(journey.waitUntil([&] { return journey.hears(2); }, 20)) << "one tap did not play again";
    EXPECT_TRUE(journey.waitUntil([&] { return buttonImage(journey) == "pause"; }, 5))
        << buttonImage(journey);
    journey.step("playing-again");
    journey.expectCleanClose();
}

TEST(DrawerStatesJourney, WithoutABroadcasterTheScreenSaysSoReadablyAndTheChannelsComeOnceItIsUp) {
    JourneyOptions options;
    options.broadcasterDown = true;
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    // The catalogue is asked for at once and again every 10 s.
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            return !windowtest::linesWith(journey.viewTree(), {"Label", "Får ikke kontakt"}).empty();
        },
        15))
        << "no word of the missing broadcaster:\n"
        << journey.viewTree();
    journey.pause(0.5);
    const auto waiting = journey.step("no-broadcaster");
    // "Send inn" reads light on the dark launch picture.
    const auto [light, dark] =
        lightAndDark(waiting, journey.width(), SendInnX - 25, SendInnY - 8, SendInnX + 25, SendInnY + 8);
    EXPECT_GT(light, 0.008) << "no light text in the title of Send inn";
    EXPECT_LT(dark, 0.02) << "dark text on the dark launch picture";
    EXPECT_NE(journey.viewsAt(SendInnX, SendInnY).find("Send inn"), std::string::npos)
        << journey.viewsAt(SendInnX, SendInnY);

    // Send inn opens its popup over the waiting screen: the spinner and the word of the missing
    // broadcaster stay under it, and its close mark brings them back.
    journey.tap(SendInnX, SendInnY);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return !windowtest::linesWith(journey.viewTree(), {"ImageView", "speakUpMic"}).empty();
        },
        10))
        << "no Send inn popup:\n"
        << journey.viewTree();
    journey.pause(1);
    journey.step("send-inn-over-the-waiting-screen");
    const std::string tree = journey.viewTree();
    const size_t notice = tree.find("Får ikke kontakt"), spinner = tree.find("ActivityIndicator"),
                 blur = tree.find("BlurView");
    ASSERT_NE(blur, std::string::npos);
    EXPECT_LT(notice, blur) << "the word of the missing broadcaster lies over the popup";
    EXPECT_LT(spinner, blur) << "the spinner lies over the popup";
    journey.tap(CloseX, CloseY);
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            return windowtest::linesWith(journey.viewTree(), {"ImageView", "speakUpMic"}).empty();
        },
        10))
        << "the close mark did not take the popup away";

    ASSERT_TRUE(journey.startBroadcaster());
    ASSERT_TRUE(journey.waitForFirstStation()) << "the channels did not come once the broadcaster was up";
    EXPECT_TRUE(journey.hears(2));
    EXPECT_TRUE(windowtest::linesWith(journey.viewTree(), {"Label", "Får ikke kontakt"}).empty())
        << "the word of the missing broadcaster stayed";
    journey.pause(1);
    journey.step("channels-came");
    journey.expectCleanClose();
}

} // namespace
