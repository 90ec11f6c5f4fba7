// The live radio player with the real stream player, a loopback server and the paced null sink.

#include "TestServer.hpp"
#include "host/MprisPlayer.hpp"
#include "media/AudioSink.hpp"
#include "platform/ManualRunLoop.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/Vantor.hpp"
#include "playback/mpris/NowPlayingMpris.hpp"
#include "radio/app/KRAnalytics.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SKORA_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class QDRadioManagerLoopbackTest : public ::testing::Test {
protected:
    // With a null factory, the manager builds real stream players. Their audio goes to a null sink
    // made for each request.
    void SetUp() override {
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        QDRadioManager::setStreamerFactory(nullptr);
        media::setAudioSinkFactory([] { return media::makeNullSink(true); });
        // Counts each time the manager reports that the stream stopped, whether the server ended
        // it or it failed.
        radio->setPauseNotify([this] { ++pauseNotifications; });
    }
    // The manager is released first and the loop is drained, so queued work runs while the sink
    // factory is still installed.
    void TearDown() override {
        radio.reset();
        loop->runUntilIdle();
        media::setAudioSinkFactory({});
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
    }

    platform::ScopedManualRunLoop loop;
    testsupport::TestServer server;
    // A manager of the test's own, not the shared one, so the registry and analytics see only this
    // instance.
    std::shared_ptr<QDRadioManager> radio = std::make_shared<QDRadioManager>();
    int pauseNotifications = 0;
};

TEST_F(QDRadioManagerLoopbackTest, PlaysATaggedStreamToItsEndThenFailsOverAMissingOne) {
    std::string audio = fixture("chords.mp3");
    ASSERT_GT(audio.size(), 32000u);
    audio.resize(32000); // about 2 s: enough to start the queue, then the server ends the response
    server.route("/p1.mp3", {.body = audio, .contentType = "audio/mpeg"});

    radio->setStationUrl(server.url("/p1.mp3"), "P1");
    radio->playRadioStreamWithAlarmFallback(nullptr, 1.0f);
    ASSERT_TRUE(radio->hasStream());
    ASSERT_TRUE(loop->runUntil([&] { return radio->isPlaying(); }, 5s));
    ASSERT_EQ(server.requests().size(), 1u);
    // The query holds only the client tag and the platform, joined by '&'.
    EXPECT_EQ(server.requests()[0].query, "GqiWvlu&iOS");
    const std::string agent = server.requests()[0].header("User-Agent");
    // The User-Agent begins with the client tag and "iOS-" and ends with the station name, here
    // "-P1".
    EXPECT_EQ(agent.rfind("GqiWvlu/iOS-", 0), 0u) << agent;
    EXPECT_EQ(agent.substr(agent.size() - 3), "-P1") << agent;

    // The server's clean end: the listener is told and the idle player does not linger.
    ASSERT_TRUE(loop->runUntil([&] { return pauseNotifications == 1; }, 10s));
    loop->runUntilIdle();
    // A server end is not a listener's pause, so paused stays false once the player is gone.
    EXPECT_FALSE(radio->hasStream());
    EXPECT_FALSE(radio->paused());

    radio->setStationUrl(server.url("/missing.mp3"), "P2");
    // An unrouted path fails with AudioDataNotFound. The failed player is kept for exactly one
    // second: at 0.9 s it is still there and at 1.0 s it is gone, with no further notification.
    radio->playRadioStreamWithAlarmFallback(nullptr, 1000.0f);
    ASSERT_TRUE(loop->runUntil([&] { return pauseNotifications == 2; }, 5s));
    ASSERT_TRUE(radio->hasStream());
    EXPECT_EQ(radio->streamer()->errorCode(), Vantor::ErrorCode::AudioDataNotFound);
    loop->advance(0.9);
    EXPECT_TRUE(radio->hasStream());
    loop->advance(0.1);
    EXPECT_FALSE(radio->hasStream());
    EXPECT_EQ(pauseNotifications, 2);
}

// The desktop's media controls follow the shared live player: a pause lets the connection go but is
// shown as a pause; a stream that fails is shown stopped.
TEST_F(QDRadioManagerLoopbackTest, TheDesktopSeesAPausedStreamPausedAndAFailedOneStopped) {
    server.route("/p1.mp3", {.body = fixture("chords.mp3"), .contentType = "audio/mpeg"});
    host::MprisPlayer desktop; // not on a bus: it keeps what it would publish
    NowPlayingMpris bridge(desktop);
    QDRadioManager::resetSharedManager();
    auto& shared = QDRadioManager::sharedManager();
    using Status = host::MprisPlayer::Status;
    // Reads what the desktop object would publish, without any bus.
    auto status = [&] { return desktop.playbackStatus(); };

    shared.setStationUrl(server.url("/p1.mp3"), "P1");
    shared.playRadioStreamWithAlarmFallback(nullptr, 1000.0f);
    ASSERT_TRUE(loop->runUntil([&] { return status() == Status::Playing; }, 5s));
    // The pause releases the stream, yet the bridge shows Paused rather than Stopped.
    shared.pauseRadioStream();
    loop->runUntilIdle();
    EXPECT_FALSE(shared.hasStream());
    EXPECT_EQ(status(), Status::Paused);

    shared.playRadioStreamWithAlarmFallback(nullptr, 1000.0f);
    EXPECT_TRUE(loop->runUntil([&] { return status() == Status::Playing; }, 5s));

    bool failed = false;
    // Replaces the counting listener, so only this failure sets the flag.
    shared.setPauseNotify([&] { failed = true; });
    shared.setStationUrl(server.url("/missing.mp3"), "P2");
    shared.playRadioStreamWithAlarmFallback(nullptr, 1000.0f);
    ASSERT_TRUE(loop->runUntil([&] { return failed; }, 5s));
    loop->runUntilIdle();
    // A failure does not count as a pause, and the desktop shows Stopped.
    EXPECT_FALSE(shared.paused());
    EXPECT_EQ(status(), Status::Stopped);
    // The shared manager is reset and the loop drained so that no queued work from it outlives the
    // test.
    QDRadioManager::resetSharedManager();
    loop->runUntilIdle();
}

} // namespace
