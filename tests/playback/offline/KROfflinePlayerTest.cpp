// The on-demand player: its virtual podcast channel and timeline, the status blocks (also for
// failures, the end and seeks), and the hand-over with the live radio.

#include "playback/KROfflinePlayer.hpp"

#include "../radio/FakeStreamPlayer.hpp"
#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Url.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "podcasts/KRPodcastDownloadList.hpp"
#include "podcasts/KRPodcastService.hpp"
#include "radio/app/KRAnalytics.hpp"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// Records only the flag of each showPodcastPlayerWithSameChannel call, in order. The other
// overrides do nothing and no station name is offered.
struct FakeMainController : KRMainControllerDelegate {
    std::vector<bool> shown;
    void contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo>) override {}
    void contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo>) override {}
    void showPodcastPlayerWithSameChannel(bool same) override { shown.push_back(same); }
    void closePodcastPlayer() override {}
    void applyBackgroundSkin() override {}
    void showAdView(ui::ViewPtr, ui::Size) override {}
    void hideAdView() override {}
    std::optional<std::string> currentStationName() override { return std::nullopt; }
};

// A silent sink that takes audio as fast as it comes, so items end in a moment.
struct FastSink : media::AudioSink {
    bool open(const media::SinkFormat&) override { return true; }
    bool write(const std::int16_t*, std::size_t) override { return true; }
    std::string name() const override { return "fast"; }
};

// Reads a file from the audio fixtures folder whole, in binary mode, so the MP3 bytes are served
// or written unchanged.
std::string fixture(const char* name) {
    std::ifstream in(std::string(SKORA_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Builds one timeline entry the way a list context carries it. The programme is the title prefixed
// with "Prog ", and the image address comes from the title. A at 1425513600 is 86400 s, one day,
// newer than B at 1425427200.
platform::Dictionary entry(const std::string& title, const std::string& stream, double date) {
    return {
        {"title", title},   {"program", "Prog " + title},     {"imageUrl", "http://img/" + title + ".jpg"},
        {"playing", false}, {"date", platform::Moment{date}}, {"stream", stream}};
}

class KROfflinePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shared singletons are reset so that no current stream, timing or radio from another test
        // leaks in.
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        QDRadioManager::resetSharedManager();
        // Every live player the radio manager makes is a fake kept in radioPlayers, so the
        // hand-over test never opens a network stream.
        QDRadioManager::setStreamerFactory(
            [this](const std::string& address) -> std::shared_ptr<LiveStreamPlayer> {
                radioPlayers.push_back(std::make_shared<FakeStreamPlayer>(address));
                return radioPlayers.back();
            });
        // Decoded audio goes to FastSink, and the I/O timeout keeps a failing request from holding
        // a test long. TearDown clears these options again.
        media::MediaPlayer::Options options;
        options.sinkFactory = [] { return std::make_unique<FastSink>(); };
        options.ioTimeout = 2;
        KROfflinePlayer::setPlayerOptions(options);
        KROfflinePlayer::resetSharedPlayer();
        // Only these two paths are served, so /missing.mp3 fails as a missing resource.
        server.route("/a.mp3", {.body = fixture("chords.mp3"), .contentType = "audio/mpeg"});
        server.route("/b.mp3", {.body = fixture("chords.mp3"), .contentType = "audio/mpeg"});
        player().setMainController(controller);
        // Each block appends its flag, so tests compare the full order of reports.
        player().setPauseStatusChanged([this](bool stopped) { pauseStatus.push_back(stopped); });
        player().setItemStoppedBlock([this](bool stopped) { itemStopped.push_back(stopped); });
        player().setFinishedBlock([this](bool failed) { finished.push_back(failed); });
    }
    // The shared player is reset first. Options and the streamer factory are then cleared, so
    // later tests build real players.
    void TearDown() override {
        KROfflinePlayer::resetSharedPlayer();
        KROfflinePlayer::setPlayerOptions({});
        QDRadioManager::resetSharedManager();
        QDRadioManager::setStreamerFactory(nullptr);
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
    }
    KROfflinePlayer& player() { return KROfflinePlayer::sharedPlayer(); }
    // A list context whose entries come newest first, A before B. Its channelId decides when the
    // virtual channel is kept.
    platform::Dictionary listContext(int id) {
        return {{"channelId", id},
                {"title", "T"},
                {"program", "P"},
                {"timeline", platform::Array{entry("A", server.url("/a.mp3"), 1425513600),
                                             entry("B", server.url("/b.mp3"), 1425427200)}}};
    }

    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
    std::shared_ptr<FakeMainController> controller = std::make_shared<FakeMainController>();
    std::vector<std::shared_ptr<FakeStreamPlayer>> radioPlayers;
    std::vector<bool> pauseStatus, itemStopped, finished;
};

TEST_F(KROfflinePlayerTest, AListKeepsItsVirtualChannelAnotherListOrAClipReplacesIt) {
    // The first play of list 42 creates the channel. It is named "Podcast", takes the context's
    // id, and has an empty timeline flagged noSortOrFilter until one is requested.
    player().playContentAtUrl(server.url("/a.mp3"), listContext(42));
    auto first = player().virtualChannel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->channelName, "Podcast");
    EXPECT_EQ(first->channelId, 42);
    EXPECT_TRUE(first->timeLine && first->timeLine->items.empty() && first->timeLine->noSortOrFilter);
    // The screen stores the timeline on the channel; the next episode of the list is marked in it.
    player().requestTimelineForChannel(first, [&](const auto& timeline) { first->timeLine = timeline; });
    // The tiles that show the entries on a screen are told too.
    struct Tile : KRTimelineItemTile {
        void setIsPlaying(bool playing) override { told.push_back(playing); }
        std::vector<bool> told;
    };
    // Items are oldest first, so older is attached to B at index 0 and newer to A at index 1.
    auto older = std::make_shared<Tile>(), newer = std::make_shared<Tile>();
    first->timeLine->items.at(0)->associatedView = older;
    first->timeLine->items.at(1)->associatedView = newer;
    // Playing B from the same list id keeps the channel object. It marks B playing in the stored
    // timeline and tells each tile exactly once.
    player().playContentAtUrl(server.url("/b.mp3"), listContext(42));
    EXPECT_EQ(player().virtualChannel(), first);
    EXPECT_TRUE(first->timeLine->items.at(0)->playing); // B, the older one, comes first
    EXPECT_FALSE(first->timeLine->items.at(1)->playing);
    EXPECT_EQ(older->told, std::vector<bool>{true});
    EXPECT_EQ(newer->told, std::vector<bool>{false});
    // A different list id replaces the channel.
    player().playContentAtUrl(server.url("/a.mp3"), listContext(9000));
    EXPECT_NE(player().virtualChannel(), first);
    // Without a channelId there is no virtual channel at all.
    player().playContentAtUrl(server.url("/a.mp3"), {{"title", "Clip"}, {"program", "News"}});
    EXPECT_FALSE(player().virtualChannel());
    // One flag per play: only the second play, of the same list 42, reports the same channel.
    EXPECT_EQ(controller->shown, (std::vector<bool>{false, true, false, false}));
    // Ids that no played list used still give "Podcast".
    EXPECT_EQ(player().channelNameForId(14), "Podcast");
    EXPECT_EQ(player().channelNameForId(9500), "Podcast");
}

TEST_F(KROfflinePlayerTest, AnotherListUnderTheSameIdStillReplacesTheVirtualChannel) {
    // A programme whose id is 9000, then the recent list that goes by 9000 too.
    player().playContentAtUrl(server.url("/a.mp3"), listContext(9000));
    auto programme = player().virtualChannel();
    auto recent = listContext(9000);
    // The extra entry C makes this list differ from the first. The channel is replaced even though
    // the id is again 9000, so the id alone does not keep it.
    recent["timeline"].mutableArray()->push_back(entry("C", server.url("/c.mp3"), 1425340800));
    player().playContentAtUrl(server.url("/a.mp3"), recent);
    EXPECT_NE(player().virtualChannel(), programme);
    EXPECT_EQ(controller->shown, (std::vector<bool>{false, false}));
}

TEST_F(KROfflinePlayerTest, TimelineHoldsTheEntriesOldestFirstWithTheirDates) {
    auto context = listContext(7);
    // C is two days older than B.
    context["timeline"].mutableArray()->push_back(entry("C", "http://x/c.mp3", 1425254400));
    // A, B, C newest first (5, 4 and 2 March 2015 at noon GMT).
    for (auto& e : *context["timeline"].mutableArray())
        (*e.mutableDictionary())["date"] =
            platform::Moment{(*e.mutableDictionary())["date"].asMoment()->seconds + 43200};
    player().playContentAtUrl(server.url("/a.mp3"), context);
    std::shared_ptr<KRTimeline> timeline;
    // A null channel still yields the timeline of the list being played.
    player().requestTimelineForChannel(nullptr, [&](const auto& t) { timeline = t; });
    ASSERT_TRUE(timeline);
    // The three entries are reversed to oldest first: C, B, A.
    ASSERT_EQ(timeline->items.size(), 3u);
    EXPECT_EQ(timeline->items[0]->title, "C");
    EXPECT_EQ(timeline->items[2]->title, "A");
    // The date shows as day.month.two-digit year.
    EXPECT_EQ(timeline->items[2]->time, "05.03.15");
    EXPECT_EQ(timeline->items[2]->artist, "Prog A");
    EXPECT_EQ(timeline->items[2]->elementType, "Podcast");
    EXPECT_EQ(timeline->items[2]->image->fullSizeUrl, "http://img/A.jpg");
    EXPECT_EQ(timeline->items[2]->stream, server.url("/a.mp3"));
    EXPECT_TRUE(timeline->noSortOrFilter);

    // Title and program come from the entry whose stream matches, and only that entry is marked
    // playing. The list keeps its newest-first order, so B sits at index 1.
    auto marked = player().contextWithPlayingUrl(server.url("/b.mp3"));
    EXPECT_EQ(marked["title"].stringOr(), "B");
    EXPECT_EQ(marked["program"].stringOr(), "Prog B");
    EXPECT_FALSE(marked["timeline"].at(0)["playing"].boolOr());
    EXPECT_TRUE(marked["timeline"].at(1)["playing"].boolOr());
}

TEST_F(KROfflinePlayerTest, TheEndAndFailuresAreToldAsStops) {
    player().playContentAtUrl(server.url("/a.mp3"), {});
    // The loop runs until the end is reported, for at most 10 s. false means the item ended
    // without failing, and the pause status reports a stop.
    ASSERT_TRUE(loop->runUntil([&] { return !finished.empty(); }, 10s));
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_EQ(pauseStatus, std::vector<bool>{true});
    EXPECT_FALSE(player().isPlaying());
    // About 4.05 s is the length of the chords fixture, with 0.1 s allowed either way.
    EXPECT_NEAR(player().contentDuration(), 4.05, 0.1);

    platform::LogCapture log;
    finished.clear();
    pauseStatus.clear();
    player().setItemStoppedBlock([this](bool stopped) { itemStopped.push_back(stopped); });
    player().playContentAtUrl(server.url("/missing.mp3"), {});
    EXPECT_TRUE(player().isPlaying()); // until the failure is known
    ASSERT_TRUE(loop->runUntil([&] { return !finished.empty(); }, 10s));
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_EQ(pauseStatus, std::vector<bool>{true});
    EXPECT_FALSE(player().isPlaying());
    // A failed item has no duration.
    EXPECT_TRUE(std::isnan(player().contentDuration()));
    EXPECT_TRUE(log.contains("Playing content failed: cannot open"));

    // An address of another scheme plays nothing at all.
    player().playContentAtUrl("smb://server/share/ep.mp3", {{"channelId", 1}});
    EXPECT_TRUE(log.contains("Refused content address: smb://server/share/ep.mp3"));
    EXPECT_FALSE(player().isPlaying());
    EXPECT_TRUE(std::isnan(player().contentElapsed()));
}

// Addresses come from documents and pages: a local file plays only when it is one of our downloads,
// inside the documents folder, and every refusal ends the request as a failure.
TEST_F(KROfflinePlayerTest, LocalFilesPlayOnlyFromOurDownloadsAndEveryRefusalIsAFailure) {
    namespace fs = std::filesystem;
    // Redirects the folders into a temporary root, so the documents and episodes folders live
    // inside it.
    testsupport::TempFolder root;
    platform::Folders::setRoot(root.path());
    const std::string folder = KRPodcastService::episodesFolder();
    fs::create_directories(folder);
    // listed is downloaded and inside the folder. unlisted is inside but not downloaded, and
    // outside is downloaded but lies outside. link is downloaded and inside, but resolves outside.
    // Of these, only listed may play.
    const std::string listed = folder + "/listed.mp3", unlisted = folder + "/unlisted.mp3";
    const std::string outside = root.file("outside.mp3"), link = folder + "/link.mp3";
    for (const auto& path : {listed, unlisted, outside})
        std::ofstream(path, std::ios::binary) << fixture("chords.mp3");
    fs::create_symlink(outside, link);
    KRPodcastService::Downloads downloads;
    for (const auto& path : {listed, link, outside}) {
        downloads.push_back(std::make_shared<KRPodcastDownload>());
        downloads.back()->title = path;
        downloads.back()->targetPath = path;
        downloads.back()->complete = true;
    }
    // The service reads this list to decide whether a local file is one of the downloads.
    ASSERT_TRUE(KRPodcastDownloadList(KRPodcastService::downloadListFile(), platform::Folders::documents())
                    .write(downloads));

    // Each address must be refused before playing starts, unlike the network failure above. Each
    // refusal still reports one finish as a failure, with lastError "refused address".
    for (const std::string& address :
         {std::string("file:///etc/passwd"), std::string("/etc/passwd"),
          std::string("file://localhost/etc/shadow"), std::string("file:///proc/self/environ"),
          platform::fileUrlForPath(unlisted), outside, platform::fileUrlForPath(link),
          std::string("ftp://127.0.0.1/a.mp3"), std::string("javascript:alert(1)"),
          std::string("concat:/etc/passwd|/etc/passwd")}) {
        finished.clear();
        player().playContentAtUrl(address, {});
        EXPECT_FALSE(player().isPlaying()) << address;
        ASSERT_TRUE(loop->runUntil([&] { return !finished.empty(); }, 5s)) << address;
        EXPECT_EQ(finished, std::vector<bool>{true}) << address;
        EXPECT_EQ(player().lastError(), "refused address") << address;
    }
    // A refusal that a new play overtakes is not told.
    finished.clear();
    // The refusal is followed at once by a listed file. Only the listed file's successful end is
    // reported.
    player().playContentAtUrl("/etc/passwd", {});
    player().playContentAtUrl(platform::fileUrlForPath(listed), {});
    ASSERT_TRUE(loop->runUntil([&] { return !finished.empty(); }, 10s));
    EXPECT_EQ(finished, std::vector<bool>{false}) << player().lastError();
    platform::Folders::setRoot("");
}

TEST_F(KROfflinePlayerTest, PositionSeeksToWholeSecondsAndPlaysWhenPausedTellingTheBlocks) {
    player().playContentAtUrl(server.url("/a.mp3"), {});
    // A clip section sets its block once its clip plays (a play call stops and forgets the last one).
    player().setItemStoppedBlock([this](bool stopped) { itemStopped.push_back(stopped); });
    player().pause();
    pauseStatus.clear();
    itemStopped.clear();
    // Seeking to 2.9 lands on 2, the whole second below.
    player().setPlaybackPosition(2.9);
    EXPECT_DOUBLE_EQ(player().contentElapsed(), 2);
    // A seek while paused also resumes, which both blocks report as not stopped.
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(pauseStatus, std::vector<bool>{false});
    EXPECT_EQ(itemStopped, std::vector<bool>{false});
}

TEST_F(KROfflinePlayerTest, StopTellsTheClipBlockOnceAndForgetsIt) {
    player().playContentAtUrl(server.url("/a.mp3"), {});
    itemStopped.clear();
    player().setItemStoppedBlock([this](bool stopped) { itemStopped.push_back(stopped); });
    // The stop reports true once. The later resume and pause reach no block, because the stop
    // forgets it.
    player().stop();
    player().resume();
    player().pause();
    EXPECT_EQ(itemStopped, std::vector<bool>{true});
    EXPECT_TRUE(std::isnan(player().contentElapsed()));
    EXPECT_EQ(player().currentStream(), server.url("/a.mp3")); // kept after a stop
}

TEST_F(KROfflinePlayerTest, OnlyOnePlayerSoundsAtATime) {
    auto& radio = QDRadioManager::sharedManager();
    // The radio gets a fake player, so this address is never contacted.
    radio.setStationUrl("http://127.0.0.1:9/live.mp3", "P1");
    radio.playRadioStreamWithAlarmFallback(nullptr, 1.0f);
    ASSERT_TRUE(radio.hasStream());
    // Starting on-demand playback drops the live player.
    player().playContentAtUrl(server.url("/a.mp3"), {});
    EXPECT_FALSE(radio.hasStream()); // paused: the live player is dropped
    EXPECT_TRUE(player().isPlaying());
    // Starting the radio stops the on-demand player completely.
    radio.playRadioStreamWithAlarmFallback(nullptr, 1.0f);
    EXPECT_TRUE(radio.hasStream());
    EXPECT_FALSE(player().isPlaying());
    EXPECT_TRUE(std::isnan(player().contentElapsed())); // stopped, not paused
}

} // namespace
