#include "net/FileDownload.hpp"

#include "NetTest.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

using nettest::NetTest;
using testsupport::TestRoute;
using testsupport::TestServer;

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Outcome {
    bool succeeded = false;
    bool failed = false;
    std::string error;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    bool offMainThread = false;
};

class FileDownloadTest : public NetTest {
protected:
    FileDownloadTest() { fs::create_directories(downloads); }

    void watch(net::FileDownload& download, Outcome& outcome) {
        const auto main = std::this_thread::get_id();
        download.setProgress([&outcome, main](std::int64_t received, std::int64_t announced) {
            outcome.offMainThread |= std::this_thread::get_id() != main;
            outcome.progress.emplace_back(received, announced);
        });
        download.setSuccess([&outcome, main] {
            outcome.offMainThread |= std::this_thread::get_id() != main;
            outcome.succeeded = true;
        });
        download.setFailure([&outcome, main](const std::string& error) {
            outcome.offMainThread |= std::this_thread::get_id() != main;
            outcome.failed = true;
            outcome.error = error;
        });
    }

    Outcome download(const std::string& address, const std::string& path) {
        Outcome outcome;
        net::FileDownload operation(address, path);
        watch(operation, outcome);
        operation.start();
        loop->runUntil([&] { return outcome.succeeded || outcome.failed; }, nettest::WaitLimit);
        EXPECT_TRUE(outcome.succeeded || outcome.failed) << "no outcome";
        EXPECT_FALSE(outcome.offMainThread);
        EXPECT_FALSE(operation.isRunning());
        return outcome;
    }

    TestServer server;
    std::string downloads = folder.file("downloads");
    std::string target = folder.file("downloads/episode.mp3");
};

TEST_F(FileDownloadTest, ReplacesTheTargetOnlyOnSuccess) {
    const std::string episode(300000, 'e');
    server.route("/episode.mp3", {.body = episode, .contentType = "audio/mpeg"});
    std::ofstream(target) << "older episode";

    auto outcome = download(server.url("/episode.mp3"), target);
    EXPECT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_EQ(contents(target), episode);
    EXPECT_EQ(filesIn(downloads), std::vector<std::string>{"episode.mp3"});
}

TEST_F(FileDownloadTest, FailureKeepsAnEarlierFileAndLeavesNoPart) {
    const std::pair<const char*, TestRoute> routes[] = {
        {"/404", {.status = 404, .body = "not here"}},
        {"/500", {.status = 500}},
        {"/204", {.status = 204}},
        {"/cut", {.body = std::string(100000, 'c'), .cutAfter = 40000}},
        {"/redirect-to-ftp", {.redirectTo = "ftp://127.0.0.1/episode.mp3"}},
    };
    for (bool earlierFile : {true, false}) {
        for (const auto& [path, route] : routes) {
            SCOPED_TRACE(std::string(path) + (earlierFile ? " over an earlier file" : " without one"));
            fs::remove(target);
            if (earlierFile) std::ofstream(target) << "older episode";
            server.route(path, route);
            auto outcome = download(server.url(path) + "?token=SECRET", target);
            EXPECT_TRUE(outcome.failed);
            EXPECT_FALSE(outcome.succeeded);
            EXPECT_EQ(outcome.error.find("SECRET"), std::string::npos) << outcome.error;
            if (earlierFile) {
                EXPECT_EQ(contents(target), "older episode");
                EXPECT_EQ(filesIn(downloads), std::vector<std::string>{"episode.mp3"});
            } else {
                EXPECT_EQ(filesIn(downloads), std::vector<std::string>{});
            }
        }
    }
}

// An error page is not the file: the download ends at its first bytes and names the status, even
// when the page would never end.
TEST_F(FileDownloadTest, AnErrorAnswerEndsTheDownloadAtOnce) {
    constexpr size_t Endless = size_t(256) << 20;
    const std::pair<const char*, TestRoute> routes[] = {
        {"/500", {.status = 500, .body = std::string(4096, 'x'), .repeatUpTo = Endless}},
        {"/403", {.status = 403, .body = "forbidden"}},
        {"/503", {.status = 503}},
    };
    for (const auto& [path, route] : routes) {
        SCOPED_TRACE(path);
        server.route(path, route);
        auto outcome = download(server.url(path), target);
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.error.rfind("HTTP " + std::string(path + 1) + " (", 0), 0u) << outcome.error;
        EXPECT_TRUE(outcome.progress.empty());
        EXPECT_EQ(filesIn(downloads), std::vector<std::string>{});
    }
    // What the socket buffers took before the client closed, far from the whole body.
    EXPECT_LT(server.sent("/500"), size_t(32) << 20);
}

TEST_F(FileDownloadTest, StartFailuresAreReportedOnTheLoop) {
    std::string dead = server.url("/x");
    TestServer stopped;
    const std::string refused = stopped.url("/x");
    stopped.stop();
    const std::pair<std::string, std::string> cases[] = {
        {refused, target},
        {"ftp://127.0.0.1/x", target},
        {dead, folder.file("no-such-folder/episode.mp3")},
    };
    for (const auto& [address, path] : cases) {
        SCOPED_TRACE(address + " -> " + path);
        auto outcome = download(address, path);
        EXPECT_TRUE(outcome.failed);
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(filesIn(downloads), std::vector<std::string>{});
}

TEST_F(FileDownloadTest, ProgressWithAndWithoutAnAnnouncedLength) {
    const std::string episode(200000, 'p');
    server.route("/sized", {.body = episode});
    server.route("/chunked", {.body = episode, .chunked = true});
    for (const auto& [path, announced] :
         {std::pair{"/sized", std::int64_t(episode.size())}, {"/chunked", -1}}) {
        SCOPED_TRACE(path);
        auto outcome = download(server.url(path), target);
        ASSERT_TRUE(outcome.succeeded) << outcome.error;
        ASSERT_FALSE(outcome.progress.empty());
        for (size_t i = 0; i < outcome.progress.size(); ++i) {
            EXPECT_EQ(outcome.progress[i].second, announced);
            if (i > 0) {
                EXPECT_GT(outcome.progress[i].first, outcome.progress[i - 1].first);
            }
        }
        EXPECT_EQ(outcome.progress.back().first, std::int64_t(episode.size()))
            << "the last bytes are reported";
        EXPECT_EQ(contents(target), episode);
    }
}

TEST_F(FileDownloadTest, CancelCallsNothingAndLeavesTheTarget) {
    server.route("/slow", {.body = std::string(1000, 's'), .delay = 0.3});
    std::ofstream(target) << "older episode";
    Outcome outcome;
    {
        net::FileDownload operation(server.url("/slow"), target);
        watch(operation, outcome);
        operation.start();
        EXPECT_TRUE(operation.isRunning());
        operation.cancel();
        EXPECT_FALSE(operation.isRunning());
    }
    {
        net::FileDownload dropped(server.url("/slow"), target);
        watch(dropped, outcome);
        dropped.start();
    } // destroyed while running
    loop->runUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_FALSE(outcome.succeeded || outcome.failed);
    EXPECT_TRUE(outcome.progress.empty());
    EXPECT_EQ(contents(target), "older episode");
    EXPECT_EQ(filesIn(downloads), std::vector<std::string>{"episode.mp3"});
}

} // namespace
