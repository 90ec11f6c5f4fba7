// Episode downloads on loopback and the downloads list file.

#include "../radio/store/TempAppRoot.hpp"
#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "platform/WorkHold.hpp"
#include "podcasts/KRPodcastDownloadList.hpp"
#include "podcasts/KRPodcastService.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A missing file gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Members are built in declaration order: the temporary app root comes first, so the service
// created last reads and writes its list file under it.
class KRPodcastDownloadTest : public ::testing::Test {
protected:
    // ep1.mp3 is served from two paths with different bodies, which lets the tests tell apart two
    // episodes that share a file name.
    void SetUp() override {
        server.route("/files/ep1.mp3", {.body = body, .contentType = "audio/mpeg"});
        server.route("/other/ep1.mp3", {.body = "other episode", .contentType = "audio/mpeg"});
    }
    // The date 1412575800 is the instant the list file writes as 2014-10-06T06:10:00Z.
    KRPodcastItem episode(const std::string& path, const std::string& title = "Ep") {
        KRPodcastItem item;
        item.title = title;
        item.url = server.url(path);
        item.channelName = "Alpha";
        item.imageUrl = "http://img/alpha.png";
        item.date = platform::Moment{1412575800};
        return item;
    }
    // Starts a download and waits for its outcome.
    std::pair<std::shared_ptr<KRPodcastDownload>, bool> download(const KRPodcastItem& item,
                                                                 std::vector<float>* progress = nullptr) {
        // The outcome is empty until the completion block runs, so an empty value after the wait
        // means the download timed out.
        std::optional<bool> outcome;
        auto started = service->downloadPodcast(
            item,
            [progress](float p) {
                // The pointer is captured by value and is null when the caller does not want
                // progress.
                if (progress) progress->push_back(p);
            },
            [&](bool ok) {
                outcome = ok;
                // The list file is stored only on success, the way the browser screen does it.
                // Failed downloads therefore never reach this call.
                if (ok) service->storeDownloadInfo();
            });
        // The run loop is pumped until the completion arrives or ten seconds pass.
        loop->runUntil([&] { return outcome.has_value(); }, 10s);
        // A timeout counts as a failure.
        return {started, outcome.value_or(false)};
    }
    std::string folder() const { return KRPodcastService::episodesFolder(); }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
    std::shared_ptr<KRPodcastService> service = KRPodcastService::create();
    // 200000 bytes plus a trailing "end" marker, so reading the file back shows whether the end
    // arrived.
    std::string body = std::string(200000, 'a') + "end";
};

TEST_F(KRPodcastDownloadTest, EpisodeIsStoredInThePodcastsFolderAndListed) {
    std::vector<float> progress;
    // The target file name comes from the last path component of the episode address.
    auto [first, ok] = download(episode("/files/ep1.mp3"), &progress);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(first->complete);
    EXPECT_EQ(first->progress, 1.0f);
    ASSERT_FALSE(progress.empty());
    // The last progress callback reports exactly 1.0, and the download's own progress field
    // agrees.
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(first->targetPath, folder() + "/ep1.mp3");
    EXPECT_EQ(readFile(first->targetPath), body);

    // A new service (a new browser screen) reads it back from the list file.
    auto again = KRPodcastService::create();
    ASSERT_TRUE(again->downloads());
    ASSERT_EQ(again->downloads()->size(), 1u);
    // A new service loads the entry from the list file that storeDownloadInfo wrote, not from the
    // first service's memory.
    const auto& read = *again->downloads()->at(0);
    EXPECT_EQ(read.targetPath, first->targetPath);
    EXPECT_EQ(read.remoteUrl, server.url("/files/ep1.mp3"));
    EXPECT_EQ(read.title, "Ep");
    EXPECT_EQ(read.channelName, "Alpha");
    EXPECT_EQ(read.imageUrl, "http://img/alpha.png");
    ASSERT_TRUE(read.date);
    EXPECT_DOUBLE_EQ(read.date->seconds, 1412575800);
    EXPECT_TRUE(read.complete);
    // "path" is the file's full path; the date a property-list date.
    std::string xml = readFile(KRPodcastService::downloadListFile());
    // The path is searched with the plist's newline-and-two-tabs indentation, so it must be stored
    // as the full absolute path.
    EXPECT_NE(xml.find("<key>path</key>\n\t\t<string>" + first->targetPath + "</string>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<date>2014-10-06T06:10:00Z</date>"), std::string::npos) << xml;
}

TEST_F(KRPodcastDownloadTest, FailureLeavesNoFileAndNoListEntry) {
    // The server breaks the connection after 1000 of the 200003 bytes, a failure that comes after
    // data has been written.
    server.route("/files/cut.mp3", {.body = body, .contentType = "audio/mpeg", .cutAfter = 1000});
    // The missing path has no route, so the server refuses it before any data arrives.
    for (const char* path : {"/files/missing.mp3", "/files/cut.mp3"}) {
        auto [failed, ok] = download(episode(path));
        EXPECT_FALSE(ok) << path;
        EXPECT_FALSE(failed->complete) << path;
        // The target path is still set on a failed download, but no file is at it.
        EXPECT_FALSE(fs::exists(failed->targetPath)) << path;
    }
    ASSERT_TRUE(fs::exists(folder()));
    // The folder exists but holds no partial file from the cut download either.
    EXPECT_TRUE(fs::is_empty(folder()));         // no partial file either
    // Both failed downloads stay in this service's in-memory list. The list file was never stored,
    // because the completion only stores on success.
    EXPECT_EQ(service->downloads()->size(), 2u); // kept in the screen's list as unfinished
    EXPECT_FALSE(fs::exists(KRPodcastService::downloadListFile()));
    // An episode without an address fails too.
    auto [none, ok] = download(KRPodcastItem{});
    EXPECT_FALSE(ok);
}

// Episode addresses relative to the web host are fetched from it; what they resolve to still has to
// be a web address.
TEST_F(KRPodcastDownloadTest, RelativeAddressesAreFetchedFromTheWebHost) {
    // The web host setting is the base against which relative episode addresses are resolved.
    platform::Settings::shared().set(platform::setting::WebHost, server.url("/"));
    const struct {
        std::string url;
        bool ok;
    } cases[] = {{"files/ep1.mp3", true},
                 {"/other/ep1.mp3", true},
                 {"//127.0.0.1:" + std::to_string(server.port()) + "/files/ep1.mp3", true},
                 {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/files/ep1.mp3", false}};
    for (const auto& c : cases) {
        KRPodcastItem item = episode("/files/ep1.mp3");
        item.url = c.url;
        auto [started, ok] = download(item);
        EXPECT_EQ(ok, c.ok) << c.url;
        // The stored remote address is the one the episode gave, not the resolved one.
        EXPECT_EQ(started->remoteUrl, c.url) << "listed as the episode gave it";
    }
    // The relative and scheme-relative cases both reach /files/ep1.mp3, which gives two hits. The
    // ftp case never reaches the server.
    EXPECT_EQ(server.hits("/files/ep1.mp3"), 2u);
    EXPECT_EQ(server.hits("/other/ep1.mp3"), 1u);
    platform::Settings::shared().reload();
}

TEST_F(KRPodcastDownloadTest, SameEpisodeSharesItsFileAnotherEpisodeWithTheSameNameDoesNot) {
    auto [a, okA] = download(episode("/files/ep1.mp3"));
    auto [b, okB] = download(episode("/other/ep1.mp3", "Other"));
    auto [c, okC] = download(episode("/files/ep1.mp3"));
    ASSERT_TRUE(okA && okB && okC);
    // The second episode has another remote address but the same file name, so it gets a "-2"
    // suffix instead of overwriting the first file.
    EXPECT_EQ(b->targetPath, folder() + "/ep1-2.mp3");
    // A download of an already downloaded address reuses its file.
    EXPECT_EQ(c->targetPath, a->targetPath);
    EXPECT_EQ(readFile(a->targetPath), body);
    EXPECT_EQ(readFile(b->targetPath), "other episode");
    // All three downloads are listed, two of them pointing at the same file.
    EXPECT_EQ(KRPodcastService::create()->downloads()->size(), 3u);
}

TEST_F(KRPodcastDownloadTest, UnknownLengthReportsNoFractionUntilItIsComplete) {
    // A chunked answer carries no Content-Length, so no fraction can be computed while the data
    // arrives.
    server.route("/files/chunked.mp3", {.body = body, .contentType = "audio/mpeg", .chunked = true});
    std::vector<float> progress;
    auto [download_, ok] = download(episode("/files/chunked.mp3"), &progress);
    ASSERT_TRUE(ok);
    // No progress callback fires at all, yet the download's progress field is set to 1.0 once it
    // completes.
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(download_->progress, 1.0f);
}

TEST_F(KRPodcastDownloadTest, ListKeepsEntriesWhoseFilesExistAndOnlyFinishedOnes) {
    const std::string documents = platform::Folders::documents();
    // Files exist for a.mp3 and c.mp3 only. b.mp3 is listed without a file, and running.mp3 is
    // unfinished.
    fs::create_directories(folder());
    for (const char* name : {"a.mp3", "c.mp3"})
        std::ofstream(folder() + "/" + name) << name;
    // The list is given its file and the documents folder it resolves paths against.
    KRPodcastDownloadList list(KRPodcastService::downloadListFile(), documents);
    KRPodcastDownloadList::Downloads entries;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "running.mp3"}) {
        auto d = std::make_shared<KRPodcastDownload>();
        d->targetPath = folder() + "/" + name;
        d->remoteUrl = std::string("http://h/") + name;
        d->complete = std::string(name) != "running.mp3";
        entries.push_back(d);
    }
    ASSERT_TRUE(list.write(entries));
    std::string xml = readFile(list.file());
    // Unfinished entries are left out of the written list.
    EXPECT_EQ(xml.find("running.mp3"), std::string::npos);
    // An empty image address omits its key. An empty channel name is still written as an empty
    // string. An unset date omits its key.
    EXPECT_EQ(xml.find("imageUrl"), std::string::npos); // left out when missing
    EXPECT_NE(xml.find("<key>channelName</key>\n\t\t<string></string>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<key>date</key>"), std::string::npos);

    auto service2 = KRPodcastService::create();
    ASSERT_TRUE(service2->downloads());
    // Reading drops b.mp3 because its file is missing, which leaves a.mp3 at 0 and c.mp3 at 1.
    ASSERT_EQ(service2->downloads()->size(), 2u); // b.mp3's file is gone
    EXPECT_EQ(service2->downloads()->at(1)->targetPath, folder() + "/c.mp3");
    // A listed entry is finished, so it is read back with progress 1.0.
    EXPECT_EQ(service2->downloads()->at(1)->progress, 1.0f);
    // An entry stored without a date gets the time of reading.
    EXPECT_NEAR(service2->downloads()->at(1)->date->seconds, loop->now(), 1); // no date: the time of reading
    // Dropping b.mp3 while reading does not rewrite the file on disk.
    EXPECT_EQ(readFile(list.file()), xml);                                    // not rewritten by reading
}

TEST_F(KRPodcastDownloadTest, DamagedListIsKeptAsideAndLogged) {
    // Four damaged inputs: truncated XML, JSON, a property list whose root is a dictionary rather
    // than an array, and a string holding a NUL.
    for (const std::string& damaged :
         {std::string("<?xml version=\"1.0\"?><plist><array><dict><key>ti"),
          std::string("{\"not\": \"a list\"}"), std::string("<plist version=\"1.0\"><dict/></plist>"),
          // A NUL inside a text: the property list library aborts on copying it.
          std::string(
              "<plist "
              "version=\"1.0\"><array><dict><key>title</key><string>a\0b</string></dict></array></plist>",
              93)}) {
        std::ofstream(KRPodcastService::downloadListFile(), std::ios::binary) << damaged;
        platform::LogCapture log;
        auto service2 = KRPodcastService::create();
        // A damaged list gives no download list at all, not an empty one.
        EXPECT_FALSE(service2->downloads()) << damaged;
        EXPECT_TRUE(log.contains("is damaged")) << damaged;
        // The damaged file is moved out of the list's place rather than left to fail again on the
        // next read.
        EXPECT_FALSE(fs::exists(KRPodcastService::downloadListFile()));
        bool kept = false;
        // The copy is matched by name prefix and by exact content. It is then deleted so the next
        // case cannot match a stale copy.
        for (const auto& entry : fs::directory_iterator(platform::Folders::documents()))
            if (entry.path().filename().string().starts_with("poddownloads.plist.damaged-") &&
                readFile(entry.path().string()) == damaged) {
                kept = true;
                fs::remove(entry.path());
            }
        EXPECT_TRUE(kept) << damaged;
    }
}

TEST_F(KRPodcastDownloadTest, DatesTheListCannotHoldAreLeftOutNotWrapped) {
    fs::create_directories(folder());
    const struct {
        const char* name;
        double date;
        bool kept;
    } cases[] = {{"y1999.mp3", 915148800, true},    {"y1901.mp3", -2145916800, false},
                 {"y1800.mp3", -5364662400, false}, {"y2100.mp3", 4102444800, false},
                 {"huge.mp3", 1e300, false},        {"nan.mp3", std::nan(""), false}};
    KRPodcastDownloadList::Downloads entries;
    for (const auto& c : cases) {
        std::ofstream(folder() + "/" + c.name) << c.name;
        // Every entry has a file and is finished, so all of them survive reading. Only their dates
        // differ.
        entries.push_back(std::make_shared<KRPodcastDownload>());
        entries.back()->targetPath = folder() + "/" + c.name;
        entries.back()->complete = true;
        entries.back()->date = platform::Moment{c.date};
    }
    KRPodcastDownloadList list(KRPodcastService::downloadListFile(), platform::Folders::documents());
    ASSERT_TRUE(list.write(entries));
    auto read = list.read();
    ASSERT_TRUE(read);
    // Entries whose date was dropped are kept with no date, and the order of the cases is
    // preserved.
    ASSERT_EQ(read->size(), std::size(cases));
    for (std::size_t i = 0; i < read->size(); ++i) {
        EXPECT_EQ(read->at(i)->date.has_value(), cases[i].kept) << cases[i].name;
        if (cases[i].kept) {
            EXPECT_DOUBLE_EQ(read->at(i)->date->seconds, cases[i].date);
        }
    }
}

// The download limit, whether the answer announces its length or not.
TEST_F(KRPodcastDownloadTest, DownloadsLargerThanTheLimitFail) {
    // The limit is counted in mebibytes, so the body one byte over a mebibyte exceeds a limit of
    // "1".
    platform::Settings::shared().set(platform::setting::EpisodeDownloadLimit, "1");
    const std::string large(KRPodcastDownload::Mebibyte + 1, 'x');
    server.route("/files/large.mp3", {.body = large, .contentType = "audio/mpeg"});
    server.route("/files/large-chunked.mp3", {.body = large, .contentType = "audio/mpeg", .chunked = true});
    // The limit applies both when the length is announced up front and when it only shows up while
    // chunks arrive.
    for (const char* path : {"/files/large.mp3", "/files/large-chunked.mp3"}) {
        platform::LogCapture log;
        auto [failed, ok] = download(episode(path));
        EXPECT_FALSE(ok) << path;
        EXPECT_TRUE(log.contains("larger than the download limit")) << path << log.text();
        EXPECT_FALSE(fs::exists(failed->targetPath)) << path;
    }
    EXPECT_TRUE(fs::is_empty(folder())); // no part file either
    // Within the limit the same service downloads as before.
    EXPECT_TRUE(download(episode("/files/ep1.mp3")).second);
    // Zero and negative limits mean no limit, reported as -1.
    for (const char* text : {"0", "-5"}) { // no limit
        platform::Settings::shared().set(platform::setting::EpisodeDownloadLimit, text);
        EXPECT_EQ(KRPodcastDownload::sizeLimit(), -1) << text;
    }
    // Text that is not a number falls back to the default limit.
    platform::Settings::shared().set(platform::setting::EpisodeDownloadLimit, "lots");
    EXPECT_EQ(KRPodcastDownload::sizeLimit(), KRPodcastDownload::DefaultSizeLimit);
    platform::Settings::shared().reload();
}

// What a kill leaves behind: part files and list temporaries written before this process started go
// at start, unless a running instance holds them (newer ones and held ones are a second running
// instance's, whose server may have been silent for long); a finished episode whose list entry was
// lost is taken over by its next download rather than doubled.
TEST_F(KRPodcastDownloadTest, LeftoversOfAKillAreClearedAndAnUnlistedEpisodeFileTakenOver) {
    const std::string documents = platform::Folders::documents();
    fs::create_directories(folder());
    // Stale files have a token between the name and the suffix and were last written before this
    // process started.
    const std::vector<std::string> stale{folder() + "/ep1.mp3.a1B2c3.part",
                                         documents + "/poddownloads.plist.Zx9Yw8"};
    // These are kept because they do not follow the token form (notes.part, ep1.mp3.part) or
    // because they are set-aside damaged lists.
    const std::vector<std::string> kept{folder() + "/notes.part", folder() + "/ep1.mp3.part",
                                        documents + "/poddownloads.plist.damaged-1700000000"};
    // These have the stale form but a current write time, so they may belong to another running
    // instance.
    const std::vector<std::string> running{folder() + "/ep2.mp3.Q1w2E3.part",
                                           documents + "/poddownloads.plist.Ab12Cd"};
    // One hour back stands for a time before this process started.
    const auto beforeThisProcess = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& path : stale) {
        std::ofstream(path) << "left";
        fs::last_write_time(path, beforeThisProcess);
    }
    for (const auto& path : kept) {
        std::ofstream(path) << "mine";
        fs::last_write_time(path, beforeThisProcess);
    }
    for (const auto& path : running)
        std::ofstream(path) << "another instance's";
    // These are old and have the stale form, but a WorkHold taken on each one marks it as in use.
    const std::vector<std::string> held{folder() + "/ep3.mp3.R4t5Y6.part",
                                        documents + "/poddownloads.plist.Ef34Gh"};
    std::vector<platform::WorkHold> holds;
    for (const auto& path : held) {
        std::ofstream(path) << "another instance's, its server silent since";
        fs::last_write_time(path, beforeThisProcess);
        holds.push_back(*platform::WorkHold::take(path));
    }
    // A finished episode file that no list entry names.
    std::ofstream(folder() + "/ep1.mp3") << "finished before the kill";
    KRPodcastService::removeStaleFiles();
    for (const auto& path : stale)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    for (const auto& path : running)
        EXPECT_TRUE(fs::exists(path)) << path;
    for (const auto& path : held)
        EXPECT_TRUE(fs::exists(path)) << path;
    // Releasing the holds makes the held files removable on the next sweep.
    holds.clear();
    KRPodcastService::removeStaleFiles();
    for (const auto& path : held)
        EXPECT_FALSE(fs::exists(path)) << path << ": no longer held";

    // The unlisted ep1.mp3 is overwritten by the new download instead of pushing it to ep1-2.mp3.
    auto [again, ok] = download(episode("/files/ep1.mp3"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(again->targetPath, folder() + "/ep1.mp3");
    EXPECT_EQ(readFile(again->targetPath), body);
    EXPECT_FALSE(fs::exists(folder() + "/ep1-2.mp3"));
}

// The list names a finished episode before its file is in place: a process stopped as the file lands
// (its success block never runs, so nothing stores the list) leaves the episode on disk and listed.
TEST_F(KRPodcastDownloadTest, AnEpisodeIsListedBeforeItsFileIsInPlace) {
    // The completion deliberately does not call storeDownloadInfo, so any list entry it sees was
    // written by the download itself.
    std::optional<bool> outcome;
    bool listedWhenItLanded = false;
    std::shared_ptr<KRPodcastDownload> started;
    // started is captured by reference. It is assigned before the run loop is pumped, and the
    // completion only runs from the loop, so the value is set when it is read. A null progress
    // callback is accepted.
    started = service->downloadPodcast(episode("/files/ep1.mp3"), nullptr, [&](bool ok) {
        outcome = ok;
        // The list is read from disk at the moment of completion, with the file already in place.
        auto listed =
            KRPodcastDownloadList(KRPodcastService::downloadListFile(), platform::Folders::documents())
                .read();
        listedWhenItLanded =
            listed && listed->size() == 1 && listed->at(0)->targetPath == started->targetPath;
    });
    loop->runUntil([&] { return outcome.has_value(); }, 10s);
    ASSERT_TRUE(outcome.value_or(false));
    EXPECT_TRUE(listedWhenItLanded);
    auto next = KRPodcastService::create();
    ASSERT_TRUE(next->downloads());
    ASSERT_EQ(next->downloads()->size(), 1u);
    EXPECT_EQ(readFile(next->downloads()->at(0)->targetPath), body);
}

// An earlier list stores an absolute path from another root and keeps the remote address under
// "origin".
TEST_F(KRPodcastDownloadTest, OldListsWithAbsolutePathsAreRead) {
    fs::create_directories(folder());
    std::ofstream(folder() + "/old.mp3") << "old";
    std::ofstream(KRPodcastService::downloadListFile())
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
           "<key>title</key><string>Old</string><key>path</key><string>/var/mobile/Documents/podcasts/"
           "old.mp3</string>"
           "<key>origin</key><string>http://h/old.mp3</string><key>channelName</key><string>A</string>"
           "<key>date</key><date>2015-03-05T12:00:00Z</date></dict></array></plist>";
    auto service2 = KRPodcastService::create();
    ASSERT_TRUE(service2->downloads());
    ASSERT_EQ(service2->downloads()->size(), 1u);
    // The stored path is mapped into this root's podcasts folder, keyed by its part below the
    // documents folder.
    EXPECT_EQ(service2->downloads()->at(0)->targetPath, folder() + "/old.mp3");
    // 2015-03-05T12:00:00Z is 1425556800 seconds.
    EXPECT_DOUBLE_EQ(service2->downloads()->at(0)->date->seconds, 1425556800);
}

} // namespace
