/*
 * Exercises QDRadioManager against FakeStreamPlayer. It covers the address each stream is
 * requested from and what a play call does for each state of an existing player. It also covers
 * station changes, failures with their one-second teardown, catalogue moves, pauses and the
 * playback registry. The factory installed in SetUp makes a fake only for addresses that start
 * with "http" and keeps every one in players, in creation order. playerIn is the usual starting
 * point: it selects P1, plays at volume 1000, then silently sets the wanted state and clears the
 * call history. Time moves only when a test advances the manual run loop.
 */
#include "playback/QDRadioManager.hpp"

#include "FakeStreamPlayer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/Settings.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRChannelProviderProtocol.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Only the text of these addresses matters, because the factory returns fakes that never connect.
constexpr const char* P1 = "http://127.0.0.1:9/p1.mp3";
constexpr const char* P2 = "http://127.0.0.1:9/p2.mp3";

class QDRadioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
        QDRadioManager::setStreamerFactory(
            [this](const std::string& address) -> std::shared_ptr<LiveStreamPlayer> {
                // Addresses that do not start with "http" get no player, which leaves the manager
                // without a stream.
                if (address.rfind("http", 0) != 0) return nullptr;
                players.push_back(std::make_shared<FakeStreamPlayer>(address));
                return players.back();
            });
        radio->setPauseNotify([this] { ++pauseNotifications; });
    }
    void TearDown() override {
        radio.reset();
        QDRadioManager::setStreamerFactory(nullptr);
        KRPlaybackManager::resetSharedManager();
        KRAnalytics::resetSharedManager();
    }

    // The cast holds only because the factory never builds anything but fakes.
    FakeStreamPlayer& current() { return static_cast<FakeStreamPlayer&>(*radio->streamer()); }
    // P1 selected and a player started and brought to the given state without announcing it.
    FakeStreamPlayer& playerIn(Vantor::State state, Vantor::ErrorCode error = Vantor::ErrorCode::NoError) {
        radio->setStationUrl(P1, "P1");
        // A volume of 100 or more sends no volume call, so before the clear the fresh player's
        // history is just "start".
        radio->playRadioStreamWithAlarmFallback(nullptr, 1000);
        current().currentState = state;
        current().error = error;
        current().calls.clear();
        return current();
    }
    // Gives -1 when the playStream timing has no total. at() throws if the event was never
    // recorded.
    double totalPlayStream() {
        return KRAnalytics::sharedManager().timedEvents().at("totalPlayStream").total.value_or(-1);
    }

    platform::ScopedManualRunLoop loop;
    std::shared_ptr<QDRadioManager> radio = std::make_shared<QDRadioManager>();
    std::vector<std::shared_ptr<FakeStreamPlayer>> players;
    int pauseNotifications = 0;
};

TEST(QDRadioManagerAddressTest, ClientTagJoinsTheQuery) {
    struct Case {
        const char* channel;
        const char* request;
    } cases[] = {
        {"http://h/p1.mp3", "http://h/p1.mp3?GqiWvlu&iOS"},
        {"http://h/p1.aac?type=live", "http://h/p1.aac?type=live&GqiWvlu&iOS"},
        {"http://h/p1?", "http://h/p1?GqiWvlu&iOS"},
        {"http://h/p1?a=1&", "http://h/p1?a=1&GqiWvlu&iOS"},
        {"http://h/p1#top", "http://h/p1?GqiWvlu&iOS#top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QDRadioManager::streamRequestAddress(c.channel, "GqiWvlu"), c.request);
}

TEST_F(QDRadioManagerTest, FirstPlayStartsANamedPlayerOnTheTaggedAddressAndRegistersIt) {
    // The expected addresses below are written with this tag, so the setting is checked first.
    ASSERT_EQ(platform::Settings::shared().get(platform::setting::ClientTag), "GqiWvlu");
    radio->setStationUrl(P1, "P1");
    EXPECT_FALSE(radio->hasStream());
    platform::LogCapture log;
    radio->playRadioStreamWithAlarmFallback(nullptr, 1000);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->address, std::string(P1) + "?GqiWvlu&iOS");
    EXPECT_EQ(players[0]->streamName, "P1");
    EXPECT_EQ(players[0]->calls, (std::vector<std::string>{"start"}));
    // A first play also makes the manager the registry's current stream and starts the playStream
    // timing.
    EXPECT_EQ(KRPlaybackManager::sharedManager().currentStream(), radio);
    EXPECT_TRUE(KRAnalytics::sharedManager().timedEvents().count("playStream"));
    EXPECT_TRUE(log.contains("AudioStream state change: 1"));
    EXPECT_TRUE(log.contains("Starting File Thread"));
}

TEST_F(QDRadioManagerTest, PlayCallOnAnExistingPlayer) {
    struct Case {
        Vantor::State state;
        Vantor::ErrorCode error;
        const char* logLine;
        bool starts;   // the existing player is sent start
        bool replaced; // a new player takes its place
    } cases[] = {
        {Vantor::State::Playing, Vantor::ErrorCode::NoError, "isPlaying = 1", false, false},
        {Vantor::State::StartingFileThread, Vantor::ErrorCode::NoError, "isWaiting = 0", false, false},
        {Vantor::State::WaitingForData, Vantor::ErrorCode::NoError, "isWaiting = 0", false, false},
        {Vantor::State::WaitingForQueueToStart, Vantor::ErrorCode::NoError, "isWaiting = 0", false, false},
        {Vantor::State::Buffering, Vantor::ErrorCode::NoError, "isWaiting = 0", false, false},
        {Vantor::State::Stopping, Vantor::ErrorCode::AudioDataNotFound, "isWaiting = 0", false, false},
        {Vantor::State::Paused, Vantor::ErrorCode::NoError, "start from paused", true, false},
        {Vantor::State::FlushingEOF, Vantor::ErrorCode::NoError, "stream already playing", false, false},
        {Vantor::State::Stopped, Vantor::ErrorCode::NoError, "isWaiting = 0", false, false},
        {Vantor::State::Initialized, Vantor::ErrorCode::NoError, "stream has ended, starting a new one",
         false, true},
    };
    // Each state is tried below and above the volume threshold, with a fresh manager and player
    // list for every case.
    for (float volume : {1.0f, 1000.0f}) {
        for (const auto& c : cases) {
            SCOPED_TRACE("state " + std::string(vantor::toString(c.state)) + " volume " +
                         std::to_string(volume));
            radio = std::make_shared<QDRadioManager>();
            players.clear();
            auto& existing = playerIn(c.state, c.error);
            // Marked paused beforehand, so the test shows that every play clears the flag,
            // whatever the state.
            radio->setPaused(true);
            platform::LogCapture log;
            radio->playRadioStreamWithAlarmFallback(nullptr, volume);
            EXPECT_TRUE(log.contains(c.logLine)) << log.text();
            EXPECT_FALSE(radio->paused());
            EXPECT_EQ(players.size(), c.replaced ? 2u : 1u);
            EXPECT_EQ(existing.stopped(), c.replaced);
            std::vector<std::string> expected;
            // The existing player gets "volume:1" only if it is kept and the volume is below 100.
            // It gets "start" only from Paused and "stop" only when Initialized shows the stream
            // has ended. At volume 1.0, Paused gives {"volume:1", "start"}. At 1000, Initialized
            // gives {"stop"} on the old player and {"start"} on the new one.
            if (!c.replaced && volume < 100) expected.push_back("volume:1");
            if (c.starts) expected.push_back("start");
            if (c.replaced) expected.push_back("stop");
            EXPECT_EQ(existing.calls, expected);
            if (c.replaced) {
                std::vector<std::string> fresh{"start"};
                if (volume < 100) fresh.insert(fresh.begin(), "volume:1");
                EXPECT_EQ(players[1]->calls, fresh);
            }
        }
    }
}

TEST_F(QDRadioManagerTest, StationChange) {
    struct Case {
        // Without a state only P1 is set, so no player exists.
        std::optional<Vantor::State> state; // none: no player (paused)
        const char* url;
        bool restarts;
    } cases[] = {
        {std::nullopt, P2, false},
        {Vantor::State::Playing, P2, true},
        {Vantor::State::Buffering, P2, false},
        {Vantor::State::Paused, P2, false},
        {Vantor::State::Playing, P1, false},
        {std::nullopt, P1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("state " + std::string(c.state ? vantor::toString(*c.state) : "none") + " " + c.url);
        radio = std::make_shared<QDRadioManager>();
        players.clear();
        if (c.state) {
            playerIn(*c.state);
        } else {
            radio->setStationUrl(P1, "P1");
        }
        const bool same = std::string(c.url) == P1;
        platform::LogCapture log;
        radio->setStationUrl(c.url, "New");
        // The log line is matched character for character, spacing included.
        EXPECT_TRUE(log.contains(std::string("setStaionUrl = ") + c.url + "  CurrentStation = " + P1));
        EXPECT_EQ(radio->streamUrl(), c.url);
        EXPECT_EQ(radio->stationName(), same ? "P1" : "New");
        // The same address keeps the old name "P1", logs "Already playing" and leaves any player
        // as it is.
        if (same) {
            EXPECT_TRUE(log.contains(std::string("Already playing ") + P1));
            EXPECT_EQ(radio->hasStream(), c.state.has_value());
            continue;
        }
        // A new address stops any existing player. Only a Playing one is restarted on the new
        // tagged address; Buffering and Paused ones are just dropped.
        if (c.state.has_value()) {
            EXPECT_TRUE(players[0]->stopped());
        }
        EXPECT_EQ(radio->hasStream(), c.restarts);
        EXPECT_EQ(log.contains("Restarting stream with updated url: " + std::string(P2)), c.restarts);
        if (c.restarts) {
            EXPECT_EQ(current().address, std::string(P2) + "?GqiWvlu&iOS");
            EXPECT_EQ(current().streamName, "New");
        }
    }
    // An empty address is ignored, so the last case's P1 stays selected.
    radio->setStationUrl("", "Nothing");
    EXPECT_EQ(radio->streamUrl(), P1);
}

// A stream address may carry a login or a token: the log names the address without them.
TEST_F(QDRadioManagerTest, StreamAddressLinesLeaveOutLoginAndQuery) {
    const std::string secret = "http://user:pw@127.0.0.1:9/p1.mp3?token=t0k";
    const std::string other = "http://user:pw@127.0.0.1:9/p2.mp3?token=t0k";
    platform::LogCapture log;
    radio->setStationUrl(secret, "P1");
    // The second identical call is what logs "Already playing".
    radio->setStationUrl(secret, "P1");
    radio->playRadioStreamWithAlarmFallback(nullptr, 1000);
    // Announcing Playing makes the later change of address a restart, which logs the new address.
    current().announce(Vantor::State::Playing);
    radio->setStationUrl(other, "P2");
    EXPECT_TRUE(log.contains("setStaionUrl = http://127.0.0.1:9/p1.mp3  CurrentStation = (null)"));
    EXPECT_TRUE(log.contains("Already playing http://127.0.0.1:9/p1.mp3"));
    EXPECT_TRUE(
        log.contains("setStaionUrl = http://127.0.0.1:9/p2.mp3  CurrentStation = http://127.0.0.1:9/p1.mp3"));
    EXPECT_TRUE(log.contains("Restarting stream with updated url: http://127.0.0.1:9/p2.mp3"));
    EXPECT_FALSE(log.contains("pw@"));
    EXPECT_FALSE(log.contains("t0k"));
}

TEST_F(QDRadioManagerTest, AddressThatIsNoUrlPlaysNothing) {
    radio->setStationUrl("not a url", "Broken");
    platform::LogCapture log;
    radio->playRadioStreamWithAlarmFallback(nullptr, 1000);
    // Without a player nothing is registered or timed, and the log says why.
    EXPECT_FALSE(radio->hasStream());
    EXPECT_FALSE(KRAnalytics::sharedManager().timedEvents().count("playStream"));
    EXPECT_EQ(KRPlaybackManager::sharedManager().currentStream(), nullptr);
    EXPECT_TRUE(log.contains("not a playable URL"));
}

TEST_F(QDRadioManagerTest, FailureNotifiesOnceAndDropsThePlayerAfterOneSecond) {
    auto& failed = playerIn(Vantor::State::WaitingForData);
    platform::LogCapture log;
    // The thread has already cleaned up to state 0 when the stopping notification is handled.
    failed.error = Vantor::ErrorCode::AudioDataNotFound;
    failed.currentState = Vantor::State::Initialized;
    // The observer is called directly so that currentState stays Initialized while Stopping is
    // handled. Three notifications still give one pause notification.
    failed.observer(Vantor::State::Stopping);
    failed.observer(Vantor::State::Stopped);
    failed.observer(Vantor::State::Initialized);
    EXPECT_EQ(pauseNotifications, 1);
    EXPECT_TRUE(log.contains("Stopping"));
    EXPECT_TRUE(log.contains("Error = 7"));
    // The failed player is kept just under one second and then stopped and dropped. paused stays
    // false and playStream is no longer among the timed events.
    loop->advance(0.999);
    EXPECT_TRUE(radio->hasStream());
    EXPECT_FALSE(failed.stopped());
    loop->advance(0.001);
    EXPECT_FALSE(radio->hasStream());
    EXPECT_TRUE(failed.stopped());
    EXPECT_FALSE(radio->paused());
    EXPECT_EQ(pauseNotifications, 1);
    EXPECT_FALSE(KRAnalytics::sharedManager().timedEvents().count("playStream"));
}

TEST_F(QDRadioManagerTest, ChannelPickWithinTheSecondAfterAFailureSurvivesTheTeardown) {
    auto& failed = playerIn(Vantor::State::Playing);
    failed.error = Vantor::ErrorCode::FileStreamParseBytesFailed;
    failed.announce(Vantor::State::Stopping);
    // Half a second into the failure's teardown a new station is picked, which creates a second
    // player.
    loop->advance(0.5);
    radio->setStationUrl(P2, "P2");
    radio->playRadioStreamWithAlarmFallback(nullptr, 1.0f);
    ASSERT_EQ(players.size(), 2u);
    auto picked = players[1];
    // This is past the one second from the failure, and the new player is neither dropped nor
    // stopped.
    loop->advance(1);
    EXPECT_EQ(radio->streamer(), picked);
    EXPECT_FALSE(picked->stopped());
    // A notification of the dropped player that was already on its way changes nothing.
    failed.lastObserver(Vantor::State::Stopping);
    failed.lastObserver(Vantor::State::Initialized);
    loop->advance(2);
    EXPECT_EQ(radio->streamer(), picked);
    EXPECT_EQ(pauseNotifications, 1);
}

TEST_F(QDRadioManagerTest, StreamClosedCleanlyIsDroppedAndPlayStartsANewOne) {
    auto& ended = playerIn(Vantor::State::Playing);
    ended.announce(Vantor::State::Stopping);
    // Stopping without an error is not yet treated as an end; the notification comes once
    // Initialized follows.
    EXPECT_EQ(pauseNotifications, 0) << "no error: not yet a failure";
    ended.announce(Vantor::State::Stopped);
    ended.announce(Vantor::State::Initialized);
    EXPECT_EQ(pauseNotifications, 1);
    // The ended player is dropped only after queued work runs, and the next play makes a new one.
    loop->runUntilIdle();
    EXPECT_FALSE(radio->hasStream());
    EXPECT_FALSE(radio->isPlaying());
    radio->playRadioStreamWithAlarmFallback(nullptr, 1000);
    EXPECT_EQ(players.size(), 2u);
    EXPECT_TRUE(radio->hasStream());
}

// The catalogue moved P1's stream to P2: a stream the listener wants to hear starts again there at
// once, whatever became of it at the old address; a radio that is silent by the listener's choice
// only takes the new address, which its next play starts. Another channel's move changes nothing.
TEST_F(QDRadioManagerTest, AStreamTheCatalogueMovedStartsAgainAtTheNewAddressOnlyForAListener) {
    const std::string moved = std::string(P2) + "?GqiWvlu&iOS";
    // The notification names the channel, its old stream address and its new one, as the catalogue
    // would post them.
    auto move = [](const std::string& from, const std::string& to) {
        platform::NotificationCenter::defaultCenter().post(
            std::string(KRChannelProviderProtocol::StreamAddressChangedNotification), nullptr,
            platform::Dictionary{{std::string(KRChannelProviderProtocol::ChannelNameKey), "P1"},
                                 {std::string(KRChannelProviderProtocol::OldStreamUrlKey), from},
                                 {std::string(KRChannelProviderProtocol::StreamUrlKey), to}});
    };
    const struct {
        const char* when;
        std::function<void()> before;
        bool startsAtOnce;
    } cases[] = {
        {"playing", [&] { playerIn(Vantor::State::Playing); }, true},
        {"still starting", [&] { playerIn(Vantor::State::WaitingForData); }, true},
        {"failed to start",
         [&] {
             auto& failed =
                 playerIn(Vantor::State::WaitingForData, Vantor::ErrorCode::NetworkConnectionFailed);
             failed.announce(Vantor::State::Stopping);
             loop->advance(2); // the failed player is gone
         },
         true},
        {"paused by the listener",
         [&] {
             playerIn(Vantor::State::Playing);
             radio->pauseRadioStream();
         },
         false},
        {"never played", [&] { radio->setStationUrl(P1, "P1"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        radio = std::make_shared<QDRadioManager>();
        players.clear();
        c.before();
        const size_t made = players.size();
        // An old address that is not P1's leaves the address and the players untouched.
        move("http://127.0.0.1:9/other.mp3", P2);
        EXPECT_EQ(radio->streamUrl(), P1) << "another channel's move";
        EXPECT_EQ(players.size(), made);
        // A matching move changes the address but keeps the station name. Every player made so far
        // loses its observer.
        move(P1, P2);
        EXPECT_EQ(radio->streamUrl(), P2);
        EXPECT_EQ(radio->stationName(), "P1");
        for (size_t i = 0; i < made; ++i)
            EXPECT_FALSE(players[i]->observer) << "the old address's player is let go";
        // A paused or never-played radio gets no player from the move, only from its next play.
        if (!c.startsAtOnce) {
            EXPECT_EQ(players.size(), made);
            EXPECT_FALSE(radio->hasStream());
            radio->playRadioStreamWithAlarmFallback(nullptr, 1000);
        }
        // Either way exactly one new player exists, on the tagged P2 address, and start was its
        // only call.
        ASSERT_EQ(players.size(), made + 1);
        EXPECT_EQ(players.back()->address, moved);
        EXPECT_EQ(players.back()->calls, std::vector<std::string>{"start"});
        EXPECT_EQ(radio->streamer(), players.back());
    }
}

TEST_F(QDRadioManagerTest, PauseDuringAnInterruptionIsKept) {
    // The loop is advanced before playing so the total measures only the 3 s between play and
    // pause.
    loop->advance(1);
    auto& player = playerIn(Vantor::State::Playing);
    loop->advance(3);
    player.currentState = Vantor::State::Paused; // an interruption began
    // The player is already Paused by the interruption, yet the pause still stops and drops it and
    // marks the radio paused.
    radio->pauseRadioStream();
    EXPECT_TRUE(player.stopped());
    EXPECT_FALSE(radio->hasStream());
    EXPECT_TRUE(radio->paused());
    EXPECT_EQ(pauseNotifications, 1);
    EXPECT_DOUBLE_EQ(totalPlayStream(), 3.0);
}

TEST_F(QDRadioManagerTest, PausingTwiceCountsThePlayTimeOnce) {
    playerIn(Vantor::State::Playing);
    loop->advance(2.5);
    platform::LogCapture log;
    radio->pauseRadioStream();
    radio->pauseRadioStream();
    // Both calls log and notify. Only the first ends the playStream timing, so the total is 2.5
    // and not 5.
    EXPECT_EQ(log.count("Pause radio stream"), 2u);
    EXPECT_EQ(log.count("AnalyticsTimedEvent: playStream"), 1u);
    EXPECT_DOUBLE_EQ(totalPlayStream(), 2.5);
    EXPECT_EQ(pauseNotifications, 2);
}

TEST_F(QDRadioManagerTest, ToggleAndRegistryRequests) {
    auto& player = playerIn(Vantor::State::Playing);
    // A playing radio toggles to paused, which stops the player and drops it.
    radio->toggleRadioStream();
    EXPECT_TRUE(player.stopped());
    EXPECT_TRUE(radio->paused());
    radio->toggleRadioStream();
    ASSERT_EQ(players.size(), 2u);
    // The second toggle plays again with a fresh player.
    EXPECT_EQ(players[1]->calls, (std::vector<std::string>{"start"})) << "volume 1000 leaves the volume";
    // The new player is marked Playing so that the registry's pause acts on a playing stream.
    players[1]->currentState = Vantor::State::Playing;
    KRPlaybackManager::sharedManager().pauseCurrentStream();
    EXPECT_FALSE(radio->hasStream());
    // The registry reaches the radio as its current stream: its pause drops the player and its
    // play makes a third one.
    KRPlaybackManager::sharedManager().playCurrentStream();
    EXPECT_EQ(players.size(), 3u);
    EXPECT_EQ(radio->streamType(), 0);
}

} // namespace
