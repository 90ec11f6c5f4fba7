// The on-demand media player against the loopback server and local files: playing to the end,
// pause and resume, seeking by range requests and in files, and every way an item can fail.

#include "media/MediaPlayer.hpp"

#include "CaptureSink.hpp"
#include "TempFolder.hpp"
#include "TestCertificate.hpp"
#include "TestServer.hpp"
#include "demo/AudioClips.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

using media::MediaPlayer;
using namespace std::chrono_literals;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class MediaPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo::AudioClips clips;
        auto bytes = clips.episode("test-episode");
        ASSERT_TRUE(bytes);
        episode_ = new std::string(bytes->begin(), bytes->end());
        extension_ = new std::string(clips.extension());
    }
    static void TearDownTestSuite() {
        delete episode_;
        delete extension_;
    }

    void SetUp() override {
        server.route("/episode", {.body = *episode_, .contentType = "audio/mpeg"});
        options.sinkFactory = [capture = capture] { return std::make_unique<CaptureSink>(capture); };
        options.progressInterval = 0;
        observer.statusChanged = [this](MediaPlayer::Status status, const std::string& error) {
            statuses.push_back(status);
            lastError = error;
        };
        observer.ended = [this] { ++ends; };
        observer.seeked = [this](double seconds) { seeks.push_back(seconds); };
    }

    std::unique_ptr<MediaPlayer> open(const std::string& address) {
        return std::make_unique<MediaPlayer>(address, observer, options);
    }
    std::unique_ptr<MediaPlayer> openFile(const std::string& path) {
        return std::make_unique<MediaPlayer>(MediaPlayer::File{path}, observer, options);
    }
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
        return loop->runUntil(pred, limit);
    }
    double capturedSeconds() {
        auto frames = capture->frames();
        std::lock_guard lock(capture->mutex);
        return capture->format.sampleRate ? double(frames) / capture->format.sampleRate : 0;
    }

    static inline std::string* episode_ = nullptr;
    static inline std::string* extension_ = nullptr;
    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
    testsupport::TempFolder folder;
    std::shared_ptr<Capture> capture = std::make_shared<Capture>();
    MediaPlayer::Options options;
    MediaPlayer::Observer observer;
    std::vector<MediaPlayer::Status> statuses;
    std::string lastError;
    std::vector<double> seeks;
    int ends = 0;
};

// An address comes from a document: it never names a local file, however it is written.
TEST(MediaPlayerAddressTest, AcceptsOnlyWebAddresses) {
    struct Case {
        const char* address;
        bool accepted;
    };
    for (auto [address, accepted] : std::initializer_list<Case>{
             {"http://127.0.0.1:8080/a.mp3", true},
             {"https://example.org/podcast/ep1.mp3?x=1", true},
             {"file:///home/me/podcasts/ep1.mp3", false},
             {"/home/me/podcasts/ep1.mp3", false},
             {"file://localhost/etc/shadow", false},
             {"file:///etc/passwd", false},
             {"/etc/passwd", false},
             {"file:///proc/self/environ", false},
             {"FILE:///etc/passwd", false},
             {"javascript:alert(1)", false},
             {"ftp://example.org/a.mp3", false},
             {"data:audio/mpeg;base64,AAAA", false},
             {"concat:/tmp/a.mp3|/tmp/b.mp3", false},
             {"pipe:0", false},
             {"rtmp://example.org/live", false},
             {"file://otherhost/tmp/a.mp3", false},
             {"podcasts/ep1.mp3", false},
             {"http:///nohost.mp3", false},
             {"", false},
         })
        EXPECT_EQ(MediaPlayer::isAcceptedAddress(address), accepted) << address;
}

TEST_F(MediaPlayerTest, PlaysAWebFileToItsEndIntoAWavFile) {
    const auto wav = folder.file("out.wav");
    options.sinkFactory = [wav] { return media::makeWavSink(wav, false); };
    auto player = open(server.url("/episode"));
    player->play();
    ASSERT_TRUE(waitFor([&] { return ends == 1; }, 20s)) << lastError;
    ASSERT_EQ(statuses, std::vector{MediaPlayer::Status::ReadyToPlay});
    ASSERT_TRUE(player->duration());
    EXPECT_NEAR(*player->duration(), demo::AudioClips::kEpisodeSeconds, 0.2);
    EXPECT_NEAR(player->currentTime(), demo::AudioClips::kEpisodeSeconds, 0.2);
    EXPECT_EQ(player->rate(), 0);
    player.reset(); // closes the WAV file
    // 44-byte header, then 16-bit stereo at the episode's rate.
    struct stat info {};
    ASSERT_EQ(::stat(wav.c_str(), &info), 0);
    double seconds = double(info.st_size - 44) / (4 * 44100);
    EXPECT_NEAR(seconds, demo::AudioClips::kEpisodeSeconds, 0.2);
}

TEST_F(MediaPlayerTest, PlaysALocalFileOnlyWhenNamedAsOne) {
    const auto path = folder.file("ep.mp3");
    writeFile(path, *episode_);
    for (const auto& address : {path, "file://" + path}) {
        statuses.clear();
        auto refused = open(address);
        ASSERT_TRUE(waitFor([&] { return !statuses.empty(); })) << address;
        EXPECT_EQ(statuses.back(), MediaPlayer::Status::Failed) << address;
        EXPECT_NE(lastError.find("refused address"), std::string::npos) << lastError;
    }
    auto player = openFile(path);
    player->play();
    ASSERT_TRUE(waitFor([&] { return ends == 1; }, 20s)) << lastError;
    EXPECT_NEAR(capturedSeconds(), demo::AudioClips::kEpisodeSeconds, 0.2);
    EXPECT_GT(capture->rms(), 100);
}

TEST_F(MediaPlayerTest, SeeksOnTheWebWithARangeRequestAndPlaysOnlyFromThere) {
    auto player = open(server.url("/episode"));
    ASSERT_TRUE(waitFor([&] { return !statuses.empty(); }));
    player->seek(80);
    player->play();
    ASSERT_TRUE(waitFor([&] { return ends == 1; }, 20s)) << lastError;
    EXPECT_EQ(seeks, std::vector{80.0});
    // Only the last ten seconds were played, and they were fetched from the middle of the file.
    EXPECT_NEAR(capturedSeconds(), 10, 0.3);
    bool ranged = false;
    for (const auto& request : server.requests())
        if (request.header("Range").starts_with("bytes=") && request.header("Range") != "bytes=0-")
            ranged = true;
    EXPECT_TRUE(ranged);
}

TEST_F(MediaPlayerTest, SeeksInALocalFileWhilePausedAndStaysPaused) {
    const auto path = folder.file("ep.mp3");
    writeFile(path, *episode_);
    auto player = openFile(path);
    ASSERT_TRUE(waitFor([&] { return !statuses.empty(); }));
    player->seek(1e9); // clamped to the end
    player->seek(85);
    // Seeks made before the thread took the first one count as one.
    ASSERT_TRUE(waitFor([&] { return !seeks.empty() && seeks.back() == 85; }));
    EXPECT_EQ(player->rate(), 0);
    EXPECT_EQ(capture->frames(), 0u);
    EXPECT_DOUBLE_EQ(player->currentTime(), 85);
    player->play();
    ASSERT_TRUE(waitFor([&] { return ends == 1; }, 20s)) << lastError;
    EXPECT_NEAR(capturedSeconds(), 5, 0.3);
}

TEST_F(MediaPlayerTest, PauseHoldsThePositionAndResumeGoesOnFromIt) {
    capture->gated = true; // the sink takes one write at a time, when the test lets it
    auto player = open(server.url("/episode"));
    player->play();
    ASSERT_TRUE(capture->waitForWrites(1));
    player->pause();
    EXPECT_EQ(player->rate(), 0);
    capture->openGate();
    // At most the write under way completes; then nothing more is played.
    auto heldAt = capture->frames();
    loop->runUntil([] { return false; }, 200ms);
    EXPECT_LE(capture->frames(), heldAt + 1152 * 2);
    heldAt = capture->frames();
    loop->runUntil([] { return false; }, 100ms);
    EXPECT_EQ(capture->frames(), heldAt);
    player->play();
    EXPECT_EQ(player->rate(), 1);
    ASSERT_TRUE(waitFor([&] { return ends == 1; }, 20s)) << lastError;
    EXPECT_NEAR(capturedSeconds(), demo::AudioClips::kEpisodeSeconds, 0.2);
}

TEST_F(MediaPlayerTest, ReportsProgressOnTheLoopsClockWhilePlaying) {
    options.progressInterval = 0.5;
    std::vector<double> reports;
    observer.progress = [&](double seconds) { reports.push_back(seconds); };
    capture->gated = true;
    capture->passWrites = 40; // about a second of audio, then the sink holds
    auto player = open(server.url("/episode"));
    player->play();
    ASSERT_TRUE(capture->waitForWrites(40));
    loop->advance(0.5);
    loop->advance(0.5);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_GT(reports[0], 0.5);
    player->pause();
    loop->advance(2);
    EXPECT_EQ(reports.size(), 2u);
    capture->openGate();
}

TEST_F(MediaPlayerTest, EveryFailureReachesTheObserverAndNothingPlays) {
    server.route("/cut", {.body = *episode_, .contentType = "audio/mpeg", .cutAfter = episode_->size() / 2});
    server.route("/page",
                 {.body = std::string(20000, 'x') + "<html>not audio</html>", .contentType = "text/html"});
    server.route("/hang", {.hang = true});
    // A web address may not become a local file by a redirect either.
    const auto secret = folder.file("secret.mp3");
    writeFile(secret, *episode_);
    server.route("/to-file", {.redirectTo = "file://" + secret});
    testsupport::TestCertificate certificate =
        testsupport::TestCertificate::create(folder.path(), "127.0.0.1");
    testsupport::TestServer tls(certificate);
    tls.route("/episode", {.body = *episode_, .contentType = "audio/mpeg"});
    options.ioTimeout = 1;
    struct Case {
        std::string address;
        std::string errorPart;
        bool file = false;
    };
    for (const auto& [address, errorPart, file] : std::vector<Case>{
             {server.url("/missing.mp3"), "cannot open"},
             {server.url("/page"), "cannot"},
             {server.url("/cut"), "read error"},
             {server.url("/hang"), "cannot open"},
             {"ftp://127.0.0.1/a.mp3", "refused address"},
             {"concat:" + secret, "refused address"},
             {server.url("/to-file"), "cannot open"},
             {"/dev/zero", "no such file", true},
             {folder.file("absent.mp3"), "no such file", true},
             {"relative.mp3", "no such file", true},
             {tls.url("/episode"), "cannot open"}, // self-signed: not trusted
         }) {
        statuses.clear();
        lastError.clear();
        ends = 0;
        auto player = file ? openFile(address) : open(address);
        player->play();
        ASSERT_TRUE(
            waitFor([&] { return !statuses.empty() && statuses.back() == MediaPlayer::Status::Failed; }, 20s))
            << address;
        EXPECT_NE(lastError.find(errorPart), std::string::npos) << address << ": " << lastError;
        EXPECT_EQ(player->rate(), 0) << address;
        EXPECT_EQ(ends, 0) << address;
    }
}

// Ours and the library's own lines alike: the address without its login and query.
TEST_F(MediaPlayerTest, FailuresAreLoggedWithoutTheAddressesCredentials) {
    options.ioTimeout = 1;
    const std::string withLogin = "http://listener:secret@127.0.0.1:";
    for (const auto& address : {withLogin + std::to_string(server.port()) + "/missing.mp3?token=abc",
                                withLogin + "1/closed-port.mp3?token=abc"}) {
        platform::LogCapture log;
        statuses.clear();
        auto player = open(address);
        ASSERT_TRUE(waitFor([&] { return !statuses.empty(); }, 20s)) << address;
        EXPECT_TRUE(log.contains("MediaPlayer: http://127.0.0.1:")) << log.text();
        EXPECT_FALSE(log.contains("secret")) << log.text();
        EXPECT_FALSE(log.contains("token")) << log.text();
    }
}

TEST_F(MediaPlayerTest, PlaysOverTlsWhenTheCertificateIsTrusted) {
    auto certificate = testsupport::TestCertificate::create(folder.path(), "127.0.0.1");
    testsupport::TestServer tls(certificate);
    tls.route("/episode", {.body = *episode_, .contentType = "audio/mpeg"});
    options.caFile = certificate.certificateFile;
    auto player = open(tls.url("/episode"));
    player->seek(85);
    player->play();
    ASSERT_TRUE(waitFor([&] { return ends == 1; }, 20s)) << lastError;
    EXPECT_NEAR(capturedSeconds(), 5, 0.3);
}

TEST_F(MediaPlayerTest, DestroyingDuringAStalledOpenReturnsAtOnce) {
    server.route("/hang", {.hang = true});
    auto player = open(server.url("/hang"));
    loop->runUntil([] { return false; }, 100ms);
    auto started = std::chrono::steady_clock::now();
    player.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    loop->runUntilIdle();
    EXPECT_TRUE(statuses.empty()); // nothing reaches the observer of a player that is gone
}

} // namespace
