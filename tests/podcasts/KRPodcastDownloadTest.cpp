// Episode downloads on loopback and the downloads list file.

#include "../radio/store/TempAppRoot.hpp"
#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "podcasts/KRPodcastDownloadList.hpp"
#include "podcasts/KRPodcastService.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class KRPodcastDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("/files/ep1.mp3", {.body = body, .contentType = "audio/mpeg"});
        server.route("/other/ep1.mp3", {.body = "other episode", .contentType = "audio/mpeg"});
    }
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
        std::optional<bool> outcome;
        auto started = service->downloadPodcast(
            item,
            [progress](float p) {
                if (progress) progress->push_back(p);
            },
            [&](bool ok) {
                outcome = ok;
                if (ok) service->storeDownloadInfo();
            });
        loop->runUntil([&] { return outcome.has_value(); }, 10s);
        return {started, outcome.value_or(false)};
    }
    std::string folder() const { return KRPodcastService::episodesFolder(); }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
    std::shared_ptr<KRPodcastService> service = KRPodcastService::create();
    std::string body = std::string(200000, 'a') + "end";
};

TEST_F(KRPodcastDownloadTest, EpisodeIsStoredInThePodcastsFolderAndListed) {
    std::vector<float> progress;
    auto [first, ok] = download(episode("/files/ep1.mp3"), &progress);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(first->complete);
    EXPECT_EQ(first->progress, 1.0f);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(first->targetPath, folder() + "/ep1.mp3");
    EXPECT_EQ(readFile(first->targetPath), body);

    // A new service (a new browser screen) reads it back from the list file.
    auto again = KRPodcastService::create();
    ASSERT_TRUE(again->downloads());
    ASSERT_EQ(again->downloads()->size(), 1u);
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
    EXPECT_NE(xml.find("<key>path</key>\n\t\t<string>" + first->targetPath + "</string>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<date>2014-10-06T06:10:00Z</date>"), std::string::npos) << xml;
}

TEST_F(KRPodcastDownloadTest, FailureLeavesNoFileAndNoListEntry) {
    server.route("/files/cut.mp3", {.body = body, .contentType = "audio/mpeg", .cutAfter = 1000});
    for (const char* path : {"/files/missing.mp3", "/files/cut.mp3"}) {
        auto [failed, ok] = download(episode(path));
        EXPECT_FALSE(ok) << path;
        EXPECT_FALSE(failed->complete) << path;
        EXPECT_FALSE(fs::exists(failed->targetPath)) << path;
    }
    ASSERT_TRUE(fs::exists(folder()));
    EXPECT_TRUE(fs::is_empty(folder()));         // no partial file either
    EXPECT_EQ(service->downloads()->size(), 2u); // kept in the screen's list as unfinished
    EXPECT_FALSE(fs::exists(KRPodcastService::downloadListFile()));
    // An episode without an address fails too.
    auto [none, ok] = download(KRPodcastItem{});
    EXPECT_FALSE(ok);
}

TEST_F(KRPodcastDownloadTest, SameEpisodeSharesItsFileAnotherEpisodeWithTheSameNameDoesNot) {
    auto [a, okA] = download(episode("/files/ep1.mp3"));
    auto [b, okB] = download(episode("/other/ep1.mp3", "Other"));
    auto [c, okC] = download(episode("/files/ep1.mp3"));
    ASSERT_TRUE(okA && okB && okC);
    EXPECT_EQ(b->targetPath, folder() + "/ep1-2.mp3");
    EXPECT_EQ(c->targetPath, a->targetPath);
    EXPECT_EQ(readFile(a->targetPath), body);
    EXPECT_EQ(readFile(b->targetPath), "other episode");
    EXPECT_EQ(KRPodcastService::create()->downloads()->size(), 3u);
}

TEST_F(KRPodcastDownloadTest, UnknownLengthReportsNoFractionUntilItIsComplete) {
    server.route("/files/chunked.mp3", {.body = body, .contentType = "audio/mpeg", .chunked = true});
    std::vector<float> progress;
    auto [download_, ok] = download(episode("/files/chunked.mp3"), &progress);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(download_->progress, 1.0f);
}

TEST_F(KRPodcastDownloadTest, ListKeepsEntriesWhoseFilesExistAndOnlyFinishedOnes) {
    const std::string documents = platform::Folders::documents();
    fs::create_directories(folder());
    for (const char* name : {"a.mp3", "c.mp3"})
        std::ofstream(folder() + "/" + name) << name;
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
    EXPECT_EQ(xml.find("running.mp3"), std::string::npos);
    EXPECT_EQ(xml.find("imageUrl"), std::string::npos); // left out when missing
    EXPECT_NE(xml.find("<key>channelName</key>\n\t\t<string></string>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<key>date</key>"), std::string::npos);

    auto service2 = KRPodcastService::create();
    ASSERT_TRUE(service2->downloads());
    ASSERT_EQ(service2->downloads()->size(), 2u); // b.mp3's file is gone
    EXPECT_EQ(service2->downloads()->at(1)->targetPath, folder() + "/c.mp3");
    EXPECT_EQ(service2->downloads()->at(1)->progress, 1.0f);
    EXPECT_NEAR(service2->downloads()->at(1)->date->seconds, loop->now(), 1); // no date: the time of reading
    EXPECT_EQ(readFile(list.file()), xml);                                    // not rewritten by reading
}

TEST_F(KRPodcastDownloadTest, DamagedListIsKeptAsideAndLogged) {
    for (const char* damaged : {"<?xml version=\"1.0\"?><plist><array><dict><key>ti", "{\"not\": \"a list\"}",
                                "<plist version=\"1.0\"><dict/></plist>"}) {
        std::ofstream(KRPodcastService::downloadListFile()) << damaged;
        platform::LogCapture log;
        auto service2 = KRPodcastService::create();
        EXPECT_FALSE(service2->downloads()) << damaged;
        EXPECT_TRUE(log.contains("is damaged")) << damaged;
        EXPECT_FALSE(fs::exists(KRPodcastService::downloadListFile()));
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(platform::Folders::documents()))
            if (entry.path().filename().string().starts_with("poddownloads.plist.damaged-") &&
                readFile(entry.path().string()) == damaged) {
                kept = true;
                fs::remove(entry.path());
            }
        EXPECT_TRUE(kept) << damaged;
    }
}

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
    EXPECT_EQ(service2->downloads()->at(0)->targetPath, folder() + "/old.mp3");
    EXPECT_DOUBLE_EQ(service2->downloads()->at(0)->date->seconds, 1425556800);
}

} // namespace
