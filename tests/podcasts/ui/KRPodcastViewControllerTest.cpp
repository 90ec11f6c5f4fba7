// The podcast browser against the demo broadcaster's podcast documents: the grid, a programme's
// episodes, the recent episodes, the downloads, streaming and downloading, and the pages' sizes.

#include "PodcastBrowserFixture.hpp"
#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "platform/Url.hpp"
#include "podcasts/KRPodcastDownloadList.hpp"
#include "podcasts/ui/KRPodcastPlaybackContext.hpp"
#include "podcasts/ui/KRPodcastViewCell.hpp"
#include "ui/Screen.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// Missing keys give a reference to one static empty Value, so callers can chain asInteger or
// asString without checking for presence; the static outlives every caller.
const platform::Value& at(const platform::Dictionary& dictionary, const std::string& key) {
    static const platform::Value null;
    auto found = dictionary.find(key);
    return found == dictionary.end() ? null : found->second;
}

const platform::Array& timelineOf(const platform::Dictionary& context) {
    return at(context, "timeline").array();
}

// Puts `count` finished downloads (with their files) into the downloads list file.
void storeDownloads(size_t count) {
    // Each download gets a real file with a space in its name ("e 0.mp3") and is marked complete
    // with full progress. The list is written through KRPodcastDownloadList relative to the
    // documents folder, the same way the browser reads it back.
    const std::string folder = KRPodcastService::episodesFolder();
    std::filesystem::create_directories(folder);
    KRPodcastDownloadList::Downloads downloads;
    for (size_t i = 0; i < count; ++i) {
        auto download = std::make_shared<KRPodcastDownload>();
        download->title = "Episode " + std::to_string(i + 1);
        download->remoteUrl = "http://127.0.0.1/e" + std::to_string(i) + ".mp3";
        download->targetPath = folder + "/e " + std::to_string(i) + ".mp3";
        download->complete = true;
        download->progress = 1;
        std::ofstream(download->targetPath) << "audio";
        downloads.push_back(download);
    }
    KRPodcastDownloadList(KRPodcastService::downloadListFile(), platform::Folders::documents())
        .write(downloads);
}

void choosePage(KRPodcastViewController& browser, int segment) {
    // The handler is called by hand after the index is set, the way a tap on the control reaches
    // the browser.
    auto& control = must(browser.segmentControl());
    control.setSelectedSegmentIndex(segment);
    browser.segmentSelected(control);
}

class KRPodcastViewControllerTest : public PodcastBrowserFixture {};

TEST_F(KRPodcastViewControllerTest, FirstSetUpShowsTheStationsProgrammesAndAsksForTheGridHeight) {
    // The screen's width is picked from its height, phone or tablet. The grid height asked for is
    // 48 less than the screen height: 568 gives 520, 1024 gives 960.
    for (auto [screenHeight, gridHeight] : {std::pair{568.0, 520}, {1024.0, 960}}) {
        ui::ScopedScreen screen({screenHeight < 768 ? 320.0 : 768.0, screenHeight});
        sizes.clear();
        openBrowser();
        // Exactly one size request is expected on a first open, so sizes is cleared before each
        // device.
        EXPECT_EQ(sizes, std::vector<int>{gridHeight}) << screenHeight;
        EXPECT_FALSE(must(browser->activityIndicator()).isAnimating());
        EXPECT_TRUE(must(browser->emptyPodcastLabel()).isHidden());
        auto grid = browser->collectionView();
        grid->layoutIfNeeded();
        ASSERT_EQ(grid->numberOfItems(0), 3); // Skora Radio's three programmes
        auto cell = std::dynamic_pointer_cast<KRPodcastViewCell>(grid->cellForItem({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->channelLabel().text(), "Morgenlys");
        EXPECT_TRUE(cell->channelImage().image()); // the programme's thumbnail from the demo
    }
    // The messages are matched as the code logs them, misspelling included.
    EXPECT_TRUE(log.contains("Configuring collection"));
    EXPECT_TRUE(log.contains("Podcast colection loaded"));
}

TEST_F(KRPodcastViewControllerTest, AProgrammeOpensAfterTheFadeAndBackReturnsToTheGrid) {
    openBrowser();
    auto programme = browser->podcasts().at(1);
    browser->itemSelected(1);
    EXPECT_TRUE(log.contains("Podcast cell selected"));
    EXPECT_TRUE(log.contains("--> AnalyticsEvent: podcastSubSectionOpen [" + programme->title + "]"));
    // Selecting a programme starts the fade at once, and the grid's alpha is already 0.
    EXPECT_EQ(must(browser->collectionView()).alpha(), 0);
    // The programme's episodes are only asked for after the fade ends, which fadeAndWaitForList
    // drives.
    EXPECT_EQ(serviceHits("Podcast"), 0u); // not before the fade has ended
    ASSERT_TRUE(fadeAndWaitForList());

    EXPECT_EQ(browser->page(), KRPodcastViewController::Page::Episodes);
    EXPECT_EQ(browser->podcastTitle(), programme->title);
    EXPECT_FALSE(must(browser->backButton()).isHidden());
    EXPECT_TRUE(must(browser->segmentControl()).isHidden());
    EXPECT_FALSE(must(browser->titleLabel()).isHidden());
    EXPECT_EQ(must(browser->titleLabel()).text(), programme->title);
    EXPECT_FALSE(must(browser->activityIndicator()).isAnimating());
    const int rows = browser->numberOfRows();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(browser->rowTitle(0), browser->episodes().at(0)->title);
    EXPECT_EQ(browser->rowDetail(0), "");
    // The list is at least 20 rows of 44 tall: 5 episodes give 880 and 25 give 1100, floored to
    // whole points. The size reported adds 80 for the header, so 25 rows report 1180.
    const double height = std::floor(std::max(rows, 20) * 44.0);
    EXPECT_EQ(must(browser->tableView()).frame().height(), height);
    EXPECT_EQ(sizes.back(), static_cast<int>(height) + 80);

    must(browser->backButton()).sendTap();
    EXPECT_EQ(browser->page(), KRPodcastViewController::Page::Programmes);
    EXPECT_EQ(must(browser->collectionView()).alpha(), 1);
    EXPECT_TRUE(must(browser->tableView()).isHidden());
    EXPECT_TRUE(must(browser->backButton()).isHidden());
    EXPECT_TRUE(must(browser->titleLabel()).isHidden());
    EXPECT_FALSE(must(browser->segmentControl()).isHidden());
    // Back restores the grid page and reports the grid's own height again, 520 on the default
    // phone screen.
    EXPECT_EQ(sizes.back(), 520);
}

// The header over the grid and the list reads on both devices: its titles at the device's size,
// the programme's title whole (descenders and all), and the first row clear below it.
TEST_F(KRPodcastViewControllerTest, TheHeaderFitsItsTitlesAndTheRowsStartBelowIt) {
    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        ui::ScopedScreen device(tablet ? ui::Size{768, 1024} : ui::Size{320, 568});
        openBrowser();
        const auto& segments = must(browser->segmentControl());
        // The segment font doubles on the tablet, and the control must be at least twice its font
        // size tall and stay inside the view's width.
        EXPECT_EQ(segments.font().size(), tablet ? 26 : 13);
        EXPECT_GE(segments.frame().height(), 2 * segments.font().size());
        EXPECT_LE(segments.frame().maxX(), browser->view()->bounds().width());
        const ui::Rect grid = must(browser->collectionView()).frame();
        EXPECT_GT(grid.y(), segments.frame().maxY());

        browser->itemSelected(0);
        ASSERT_TRUE(fadeAndWaitForList());
        const auto& title = must(browser->titleLabel());
        // The title's natural height at unbounded width is measured, so a frame cut to one line or
        // clipped below the baseline fails.
        const double needed = title.sizeThatFits({ui::UnboundedWidth, 0}).height;
        EXPECT_GE(title.frame().height(), needed) << title.text() << " is cut";
        const auto& back = must(browser->backButton());
        // The back button must end before the title starts, and the list must start below both of
        // them.
        EXPECT_LE(back.frame().maxX(), title.frame().x());
        const ui::Rect list = must(browser->tableView()).frame();
        EXPECT_GT(list.y(), title.frame().maxY()) << "the title touches the first row";
        EXPECT_GT(list.y(), back.frame().maxY());
    }
}

TEST_F(KRPodcastViewControllerTest, AnswersAndFadesAreDroppedOnceTheListenerHasMovedOn) {
    openBrowser();
    // Back to the programmes before the fade ends: nothing is asked.
    choosePage(*browser, 1);
    choosePage(*browser, 0);
    advance(KRPodcastViewController::FadeDuration);
    loop->runUntilIdle();
    EXPECT_EQ(serviceHits("PodcastItems"), 0u);

    // Back to the programmes while the answer travels: it changes nothing on the grid.
    choosePage(*browser, 1);
    // This time the fade ends, so the request goes out before the listener returns to the
    // programmes.
    advance(KRPodcastViewController::FadeDuration);
    choosePage(*browser, 0);
    const auto sizesBefore = sizes;
    EXPECT_TRUE(waitFor([&] { return serviceHits("PodcastItems") == 1; }));
    // The loop runs a fixed 500 ms after the answer is counted, so a late handler would have had
    // time to fill the list or report a size.
    loop->runUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(browser->recentEpisodes().empty());
    EXPECT_TRUE(must(browser->tableView()).isHidden());
    EXPECT_EQ(must(browser->collectionView()).alpha(), 1);
    EXPECT_FALSE(must(browser->activityIndicator()).isAnimating());
    // No size may have been reported since the return to the grid.
    EXPECT_EQ(sizes, sizesBefore);
}

TEST_F(KRPodcastViewControllerTest, StreamingARecentEpisodeHandsItsListToThePlayerAndClosesThePanel) {
    openBrowser();
    choosePage(*browser, 1);
    EXPECT_TRUE(log.contains("--> AnalyticsEvent: podcastSubSectionOpen [Recent]"));
    ASSERT_TRUE(fadeAndWaitForList());
    // The Recent page keeps the segment control and never shows a title.
    EXPECT_TRUE(must(browser->titleLabel()).isHidden()); // "Recent" is never shown
    EXPECT_FALSE(must(browser->segmentControl()).isHidden());
    ASSERT_EQ(browser->numberOfRows(), 20);
    auto third = browser->recentEpisodes().at(2);

    browser->rowSelected(2);
    auto alert = ui::AlertView::visibleAlert(third->title);
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->buttons().size(), 3u);
    // The three buttons, in order, are cancel, play and download; index 1 plays and index 2
    // downloads.
    EXPECT_EQ(alert->buttons()[0].title, "Avbryt");
    EXPECT_EQ(alert->buttons()[1].title, "Spill av");
    EXPECT_EQ(alert->buttons()[2].title, "Last ned");
    alert->dismissWithButtonIndex(1);

    auto& player = KROfflinePlayer::sharedPlayer();
    EXPECT_EQ(player.currentStream(), third->url);
    const auto& context = player.contentInfo();
    // The recent list plays under the list id 9000, the same id KRPodcastPlaybackContextTest
    // passes for the recent list.
    EXPECT_EQ(at(context, "channelId").asInteger(), 9000);
    EXPECT_EQ(at(context, "title").asString(), third->title);
    EXPECT_EQ(at(context, "program").asString(),
              browser->podcastService()->channelNameForPodcastId(third->podcastId));
    const auto& timeline = timelineOf(context);
    // The context keeps only entries whose programme has an image; in the demo all 20 do, and only
    // the tapped third is marked playing.
    ASSERT_EQ(timeline.size(), 20u); // every demo programme has an image
    for (size_t i = 0; i < timeline.size(); ++i)
        EXPECT_EQ(at(timeline[i].dictionary(), "playing").asBool(), i == 2) << i;
    // Playing asks the hosting panel to close exactly once.
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(log.contains("--> AnalyticsEvent: podcastStream [" + third->title + "]"));
}

TEST_F(KRPodcastViewControllerTest, DownloadingSwitchesToTheDownloadsWhichPlayFromTheirFiles) {
    openBrowser();
    choosePage(*browser, 1);
    ASSERT_TRUE(fadeAndWaitForList());
    auto episode = browser->recentEpisodes().at(0);
    // The episode has no channel name until it is downloaded; downloading fills it in from the
    // service.
    ASSERT_TRUE(episode->channelName.empty());
    browser->rowSelected(0);
    ui::AlertView::visibleAlert(episode->title)->dismissWithButtonIndex(2);

    // Download moves the segment control to index 2 and the downloads page, where the new download
    // is the only row.
    EXPECT_EQ(must(browser->segmentControl()).selectedSegmentIndex(), 2);
    EXPECT_EQ(browser->page(), KRPodcastViewController::Page::Downloads);
    EXPECT_EQ(episode->channelName, browser->podcastService()->channelNameForPodcastId(episode->podcastId));
    ASSERT_EQ(browser->numberOfRows(), 1);
    EXPECT_EQ(browser->rowTitle(0), episode->title);
    EXPECT_TRUE(log.contains("--> AnalyticsEvent: podcastDownload [" + episode->title + "]"));
    // The demo encodes the episode when it is asked for: on a loaded machine that takes a while.
    ASSERT_TRUE(
        loop->runUntil([&] { return browser->rowDetail(0) == "Complete"; }, std::chrono::seconds(90)));
    EXPECT_TRUE(log.contains("PodDownload success = 1"));
    // The list file exists once the download has succeeded.
    EXPECT_TRUE(std::filesystem::exists(KRPodcastService::downloadListFile()));

    browser->rowSelected(0);
    auto& player = KROfflinePlayer::sharedPlayer();
    const auto& download = browser->podcastService()->downloads()->at(0);
    // A download plays from the file URL of its target path, not from the remote URL.
    EXPECT_EQ(player.currentStream(), platform::fileUrlForPath(download->targetPath));
    EXPECT_TRUE(log.contains("Playing download at file://"));
    const auto& context = player.contentInfo();
    // Downloads play under id 9500 with the fixed programme name "Program", and the timeline holds
    // the one download, its stream equal to what the player plays.
    EXPECT_EQ(at(context, "channelId").asInteger(), 9500);
    EXPECT_EQ(at(context, "program").asString(), "Program");
    ASSERT_EQ(timelineOf(context).size(), 1u);
    EXPECT_EQ(at(timelineOf(context)[0].dictionary(), "stream").asString(), player.currentStream());
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(log.contains("--> AnalyticsEvent: podcastListenOffline [" + episode->title + "]"));
}

TEST_F(KRPodcastViewControllerTest, ADownloadOutlivesItsScreenAndWritesTheListWhenItLands) {
    testsupport::TestServer files;
    const std::string audio(150000, 'a');
    // The 0.3 s delay keeps the transfer in flight while the browser is released.
    files.route("/files/late.mp3", {.body = audio, .contentType = "audio/mpeg", .delay = 0.3});
    openBrowser();
    auto episode = std::make_shared<KRPodcastItem>();
    episode->title = "Sent om kvelden";
    episode->url = files.url("/files/late.mp3");
    browser->downloadPodcast(episode);
    std::weak_ptr<KRPodcastService> service = browser->podcastService();
    // The toolbar changed tab: the panel, its browser and the browser's service are let go.
    browser.reset();

    ASSERT_TRUE(waitFor([&] { return log.contains("PodDownload success = 1"); }));
    // The file name comes from the address's last segment, "late.mp3".
    const std::string file = KRPodcastService::episodesFolder() + "/late.mp3";
    EXPECT_EQ(std::filesystem::file_size(file), audio.size());
    // A fresh service reads the list back from disk, which proves it was written when the download
    // landed.
    auto next = KRPodcastService::create(); // the next browser's list
    ASSERT_TRUE(next->downloads());
    ASSERT_EQ(next->downloads()->size(), 1u);
    EXPECT_EQ(next->downloads()->at(0)->title, "Sent om kvelden");
    EXPECT_EQ(next->downloads()->at(0)->targetPath, file);
    loop->runUntilIdle();
    // After idle the released service must be gone: the finished download may not keep it alive.
    EXPECT_TRUE(service.expired()) << "the finished download still holds its service";
}

TEST_F(KRPodcastViewControllerTest, EveryRowOfAListCanBeSeenAndAnEmptyListShowsTheEmptyText) {
    struct Case {
        size_t downloads;
        double rowHeight;
        double listHeight;
    };
    // The list's height is the larger of the row count and 20, times the row height: 7 rows of 44
    // give 880, 7 of 44.5 give 890, 21 of 44 give 924. With no downloads the height is 0 and the
    // empty label shows.
    for (Case c : {Case{7, 44, 880}, Case{7, 44.5, 890}, Case{21, 44, 924}, Case{0, 44, 0}}) {
        SCOPED_TRACE(std::to_string(c.downloads) + " rows of " + std::to_string(c.rowHeight));
        // The folder and list are removed so each case starts from exactly its own downloads.
        std::filesystem::remove_all(KRPodcastService::episodesFolder());
        std::filesystem::remove(KRPodcastService::downloadListFile());
        storeDownloads(c.downloads);
        openBrowser();
        must(browser->tableView()).setRowHeight(c.rowHeight);
        choosePage(*browser, 2);
        EXPECT_EQ(browser->numberOfRows(), static_cast<int>(c.downloads));
        EXPECT_EQ(must(browser->tableView()).frame().height(), c.listHeight);
        // The 80-point header is added to the list height, so an empty page reports 80.
        EXPECT_EQ(sizes.back(), static_cast<int>(c.listHeight) + 80);
        EXPECT_EQ(must(browser->tableView()).isHidden(), c.downloads == 0);
        EXPECT_EQ(must(browser->emptyPodcastLabel()).isHidden(), c.downloads != 0);
        EXPECT_GE(must(browser->tableView()).frame().height(),
                  static_cast<double>(c.downloads) * c.rowHeight);
        if (c.downloads == 0) {
            EXPECT_EQ(must(browser->emptyPodcastLabel()).text(), "Ingen podcaster tilgjengelig");
            // Going back to the programmes, which the demo has, hides the empty text again.
            choosePage(*browser, 0); // programmes to show: the empty text goes
            EXPECT_TRUE(must(browser->emptyPodcastLabel()).isHidden());
        }
    }
}

TEST(KRPodcastDownloadDetail, ShowsTheRoundedPercentageUntilComplete) {
    struct Case {
        float progress;
        bool complete;
        const char* text;
    };
    // The percentage is the progress times 100, rounded to the nearest whole: 0.376 gives 38.
    // 0.999 shows "Downloading 100%" while still incomplete, and only the complete flag gives
    // "Complete".
    for (Case c : {Case{0.376f, false, "Downloading 38%"}, Case{0, false, "Downloading 0%"},
                   Case{0.999f, false, "Downloading 100%"}, Case{1, true, "Complete"}}) {
        KRPodcastDownload download;
        download.progress = c.progress;
        download.complete = c.complete;
        EXPECT_EQ(KRPodcastViewController::downloadDetail(download), c.text);
    }
}

// The contexts on a small index: programme 42 has an image, 43 has none.
class KRPodcastPlaybackContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Programme 42 has one 640-wide image and 43 has none, so only 42's episodes can appear in
        // an episode timeline.
        service->parsePodcastIndex(R"([
            {"Id": 42, "Name": "Alpha", "Images": [{"Width": 640, "Url": "http://127.0.0.1/alpha640.png"}]},
            {"Id": 43, "Name": "Beta"}])");
        for (int i = 0; i < 5; ++i) {
            auto item = std::make_shared<KRPodcastItem>();
            item->title = "E" + std::to_string(i + 1);
            // Even indexes go to 42 (E1, E3, E5) and odd ones to 43 (E2, E4); the dates fall one
            // day apart, newest first.
            item->podcastId = i % 2 == 0 ? 42 : 43;
            item->url = "http://127.0.0.1/e" + std::to_string(i + 1) + ".mp3";
            item->date = platform::Moment{1797235200.0 - i * 86400};
            recent.push_back(item);
        }
    }
    // Members are built in declared order, so the service is created after the temporary app root
    // and the run loop exist.
    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<KRPodcastService> service = KRPodcastService::create();
    KRPodcastItemList recent;
};

TEST_F(KRPodcastPlaybackContextTest, AnEpisodesListKeepsTheEntriesWithAnImageAndMarksTheTappedOne) {
    // E3 belongs to Alpha, so the context's title and programme come from it while the channel id
    // is the list id passed in.
    auto context = KRPodcastPlaybackContext::forEpisode(*recent[2], recent, 9000, *service);
    EXPECT_EQ(at(context, "channelId").asInteger(), 9000);
    EXPECT_EQ(at(context, "title").asString(), "E3");
    EXPECT_EQ(at(context, "program").asString(), "Alpha");
    const auto& timeline = timelineOf(context);
    ASSERT_EQ(timeline.size(), 3u); // E1, E3, E5: Beta's have no image
    std::vector<std::string> titles;
    for (const auto& entry : timeline) {
        const auto& fields = entry.dictionary();
        titles.push_back(*at(fields, "title").asString());
        EXPECT_EQ(at(fields, "imageUrl").asString(), "http://127.0.0.1/alpha640.png");
        EXPECT_EQ(at(fields, "program").asString(), "Alpha");
        EXPECT_EQ(at(fields, "playing").asBool(), titles.back() == "E3");
        EXPECT_TRUE(at(fields, "date").asMoment());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"E1", "E3", "E5"}));

    // From a programme's own list the list goes by the programme's id; a tapped episode without an
    // image still plays, it only has no entry.
    auto programme = KRPodcastPlaybackContext::forEpisode(*recent[1], recent, 43, *service);
    EXPECT_EQ(at(programme, "channelId").asInteger(), 43);
    EXPECT_EQ(at(programme, "program").asString(), "Beta");
    for (const auto& entry : timelineOf(programme))
        EXPECT_FALSE(at(entry.dictionary(), "playing").asBool().value_or(false));
}

TEST_F(KRPodcastPlaybackContextTest, TheDownloadsListHasEveryDownloadAsALocalFile) {
    KRPodcastService::Downloads downloads;
    for (const char* title : {"One", "Two"}) {
        auto download = std::make_shared<KRPodcastDownload>();
        download->title = title;
        download->targetPath = std::string("/tmp/pod casts/") + title + ".mp3";
        downloads.push_back(download);
    }
    // Only the first download is complete and named, to show that the timeline keeps every
    // download either way.
    downloads[0]->complete = true;
    downloads[0]->channelName = "Alpha";
    auto context = KRPodcastPlaybackContext::forDownload(*downloads[1], downloads);
    EXPECT_EQ(at(context, "channelId").asInteger(), 9500);
    EXPECT_EQ(at(context, "program").asString(), "Program");
    EXPECT_EQ(at(context, "title").asString(), "Two");
    const auto& timeline = timelineOf(context);
    ASSERT_EQ(timeline.size(), 2u);
    // The stream is a file URL of the target path, with the space percent-encoded.
    EXPECT_EQ(at(timeline[0].dictionary(), "stream").asString(), "file:///tmp/pod%20casts/One.mp3");
    EXPECT_EQ(at(timeline[0].dictionary(), "program").asString(), "Alpha");
    EXPECT_TRUE(at(timeline[1].dictionary(), "program").isNull()); // no programme: the key is left out
    // Only the download passed in is marked playing; the other carries playing false.
    EXPECT_FALSE(at(timeline[0].dictionary(), "playing").asBool().value_or(true));
    EXPECT_TRUE(at(timeline[1].dictionary(), "playing").asBool().value_or(false));
}

} // namespace
