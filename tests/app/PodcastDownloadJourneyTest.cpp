// A listener's journey on the classic screen (see Journey.hpp): an episode downloaded from the
// toolbar's Podcast tab lands and is listed although the listener changed tab and closed the toolbar
// while it was still coming (the toolbar makes its podcast panel anew on every tab change).

#include "Journey.hpp"
#include "platform/Folders.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using windowtest::Journey;
using windowtest::JourneyOptions;

// Where things are on the phone-sized classic screen, in window points: the closed toolbar's grip;
// once open, its tab bar and grip, the podcast browser's three segments and its first list row; and
// the "Last ned" button of an episode's choices.
constexpr windowtest::WindowPoint ClosedGrip{156, 463}, OpenGrip{160, 128};
constexpr int TabY = 160, RadioTabX = 40, PodcastTabX = 120;
constexpr int SegmentY = 206, RecentX = 160, DownloadsX = 260;
constexpr windowtest::WindowPoint FirstRow{160, 250}, DownloadButton{160, 314};
// The demo encodes an episode when it is asked for: on a loaded machine that takes a while.
constexpr double DownloadSeconds = 120;
// What the views say is drawn a frame or two later.
constexpr double ShowSeconds = 0.5;

bool hasClass(Journey& journey, windowtest::WindowPoint at, const std::string& name) {
    return !windowtest::linesOfClass(journey.viewsAt(at.first, at.second), name).empty();
}

TEST(PodcastDownloadJourney, AnEpisodeDownloadedInThePodcastTabLandsAfterTheToolbarClosed) {
    JourneyOptions options;
    options.extraArgs = {"--screen", "classic"};
    options.readyLine = "--Updating timeline after each image load";
    Journey journey(options);
    if (!journey.started()) {
        if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
        FAIL() << "the classic screen did not start";
    }
    journey.pause(3); // the band's first pictures
    journey.step("classic-screen");

    // The grip opens the toolbar; its Podcast tab shows the station's programmes.
    journey.tap(ClosedGrip.first, ClosedGrip.second);
    journey.pause(1.5);
    journey.step("toolbar-open");
    journey.tap(PodcastTabX, TabY);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return hasClass(journey, {RecentX, SegmentY}, "SegmentedControl");
        },
        20))
        << journey.viewsAt(RecentX, SegmentY);
    journey.pause(ShowSeconds);
    journey.step("podcast-tab");

    // "Nyeste": the station's recent episodes; the first one's choices; "Last ned".
    journey.tap(RecentX, SegmentY);
    ASSERT_TRUE(journey.waitUntil([&] { return hasClass(journey, FirstRow, "KRPodcastListCell"); }, 20));
    journey.pause(ShowSeconds);
    journey.step("recent-episodes");
    journey.tap(FirstRow.first, FirstRow.second);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return journey.viewsAt(DownloadButton.first, DownloadButton.second).find("Last ned") !=
                   std::string::npos;
        },
        10));
    journey.pause(ShowSeconds);
    journey.step("episode-choices");
    journey.tap(DownloadButton.first, DownloadButton.second);
    ASSERT_TRUE(journey.waitUntil(
        [&] { return journey.viewTree().find("text=\"Downloading") != std::string::npos; }, 10))
        << journey.viewTree();
    journey.pause(ShowSeconds);
    journey.step("downloading");

    // The listener moves on at once: the Radio tab, then the toolbar pulled down shut.
    journey.tap(RadioTabX, TabY);
    journey.pause(1);
    journey.step("radio-tab");
    journey.drag(OpenGrip, {OpenGrip.first, journey.height() - 40});
    journey.pause(4); // past the toolbar's 3 s return to its first tab
    journey.step("toolbar-closed");
    EXPECT_FALSE(hasClass(journey, {RecentX, SegmentY}, "SegmentedControl")) << "the toolbar is still open";

    const std::string documents = journey.folder() + "/app/Documents";
    const std::string list = documents + "/poddownloads.plist";
    ASSERT_TRUE(journey.waitUntil([&] { return std::filesystem::exists(list); }, DownloadSeconds))
        << "the downloads list was never written";
    std::string landed;
    for (const auto& entry : std::filesystem::directory_iterator(documents + "/podcasts"))
        if (entry.is_regular_file() && entry.path().extension() == ".mp3") landed = entry.path().string();
    ASSERT_FALSE(landed.empty()) << "no episode file landed";
    EXPECT_GT(std::filesystem::file_size(landed), 10000u);
    const std::string text = platform::readFile(list).value_or("");
    EXPECT_NE(text.find("<string>" + landed + "</string>"), std::string::npos) << text;

    // Back in the Podcast tab, its downloads name the episode as complete.
    journey.tap(ClosedGrip.first, ClosedGrip.second);
    journey.pause(1.5);
    journey.tap(PodcastTabX, TabY);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return hasClass(journey, {DownloadsX, SegmentY}, "SegmentedControl");
        },
        20));
    journey.tap(DownloadsX, SegmentY);
    ASSERT_TRUE(journey.waitUntil(
        [&] { return journey.viewTree().find("text=\"Complete\"") != std::string::npos; }, 10))
        << journey.viewTree();
    journey.pause(ShowSeconds);
    journey.step("downloads-list");
    journey.expectCleanClose();
}

} // namespace
