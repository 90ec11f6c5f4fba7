/*
 * Covers KRPlaybackManager as a registry. Controllers become current once each. Remote play and
 * pause go to the current controller and to the indicators whose stream type matches it, with the
 * type asked anew at every event. The tests also check the log lines this routing writes. A second
 * group covers the exclusive players, which register with the manager statically. Starting one
 * through soundAlone tells every other registered player to give way, skipping any player
 * destroyed during that round.
 */
#include "playback/KRPlaybackManager.hpp"

#include "platform/Log.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Logs each request with its stream type, for example "play 1", so the order of calls across
// controllers and indicators can be compared in one list.
struct Controller : KRPlaybackControllerDelegate {
    Controller(int type, Events& log)
        : type_(type)
        , log_(log) {}
    void requestPlay() override { log_.push_back("play " + std::to_string(type_)); }
    void requestPause() override { log_.push_back("pause " + std::to_string(type_)); }
    int streamType() const override { return type_; }
    int type_;
    Events& log_;
};

// type is a plain field so a test can change it between events.
struct Indicator : KRPlaybackIndicatorDelegate {
    Indicator(std::string name, int initialType, Events& log)
        : name_(std::move(name))
        , type(initialType)
        , log_(log) {}
    void indicateStreamIsPlaying() override { log_.push_back(name_ + " playing"); }
    void indicateStreamIsPaused() override { log_.push_back(name_ + " paused"); }
    int streamType() const override { return type; }
    std::string description() const override { return name_; }
    std::string name_;
    int type;
    Events& log_;
};

class KRPlaybackManagerTest : public ::testing::Test {
protected:
    static KRPlaybackManager& freshRegistry() {
        KRPlaybackManager::resetSharedManager();
        return KRPlaybackManager::sharedManager();
    }
    void TearDown() override { KRPlaybackManager::resetSharedManager(); }

    // Reset while the fixture is being built, so no controller or indicator from an earlier test
    // is registered.
    KRPlaybackManager& registry = freshRegistry();
    Events events;
    // live is type 0, and podcast and strip are both type 1. A type-1 event therefore reaches two
    // indicators.
    std::shared_ptr<Indicator> live = std::make_shared<Indicator>("live", 0, events);
    std::shared_ptr<Indicator> podcast = std::make_shared<Indicator>("podcast", 1, events);
    std::shared_ptr<Indicator> strip = std::make_shared<Indicator>("strip", 1, events);
};

TEST_F(KRPlaybackManagerTest, MakeStreamCurrentRegistersOnce) {
    auto radio = std::make_shared<Controller>(0, events);
    auto bar = std::make_shared<Controller>(1, events);
    registry.makeStreamCurrent(radio);
    registry.makeStreamCurrent(bar);
    // Making radio current again adds no second entry. It stays first in registration order and
    // becomes current once more.
    registry.makeStreamCurrent(radio);
    ASSERT_EQ(registry.registeredControllers().size(), 2u);
    EXPECT_EQ(registry.registeredControllers()[0], radio);
    EXPECT_EQ(registry.currentStream(), radio);
}

TEST_F(KRPlaybackManagerTest, RemoteEventsReachTheCurrentStreamAndIndicatorsOfItsType) {
    registry.registerStreamIndicator(live);
    registry.registerStreamIndicator(podcast);
    registry.registerStreamIndicator(strip);
    registry.makeStreamCurrent(std::make_shared<Controller>(0, events));
    // The second controller, of type 1, becomes current, so events go to it and not to the type-0
    // controller.
    registry.makeStreamCurrent(std::make_shared<Controller>(1, events));

    platform::LogCapture log;
    registry.playCurrentStream();
    registry.pauseCurrentStream();
    EXPECT_EQ(events, (Events{"play 1", "podcast playing", "strip playing", "pause 1", "podcast paused",
                              "strip paused"}));
    EXPECT_TRUE(log.contains("---> PLAY"));
    EXPECT_TRUE(log.contains("--->Stream type = 1"));
    EXPECT_TRUE(log.contains("Checking indicator live for type 0"));
    EXPECT_TRUE(log.contains("Checking indicator strip for type 1"));
    EXPECT_TRUE(log.contains("---> PAUSE"));
    // Play checks every indicator and logs each check, which accounts for all three lines.
    EXPECT_EQ(log.count("Checking indicator"), 3u) << "pause writes no per-indicator line";
}

TEST_F(KRPlaybackManagerTest, IndicatorTypeIsAskedAtEachEvent) {
    registry.registerStreamIndicator(strip);
    registry.makeStreamCurrent(std::make_shared<Controller>(1, events));
    registry.playCurrentStream();
    // At the first pause strip reports type 2 and is skipped; at the second it reports type 1
    // again and is told.
    strip->type = 2;
    registry.pauseCurrentStream();
    strip->type = 1;
    registry.pauseCurrentStream();
    EXPECT_EQ(events, (Events{"play 1", "strip playing", "pause 1", "pause 1", "strip paused"}));
}

TEST_F(KRPlaybackManagerTest, WithoutACurrentStreamTypeZeroIndicatorsAreStillTold) {
    registry.registerStreamIndicator(live);
    registry.registerStreamIndicator(podcast);
    // With no current stream, play and pause act as type 0: only live is told and no controller
    // logs anything.
    registry.playCurrentStream();
    registry.pauseCurrentStream();
    EXPECT_EQ(events, (Events{"live playing", "live paused"}));
}

} // namespace

namespace {

// Registers itself on construction and unregisters on destruction, so its lifetime decides whether
// soundAlone can reach it.
struct Player : KRExclusivePlayer {
    Player(std::string name, Events& log)
        : name_(std::move(name))
        , log_(log) {
        KRPlaybackManager::addExclusivePlayer(this);
    }
    ~Player() override { KRPlaybackManager::removeExclusivePlayer(this); }
    void giveWayToOtherPlayer() override {
        log_.push_back(name_ + " gives way");
        if (onGiveWay) onGiveWay();
    }
    std::string name_;
    Events& log_;
    std::function<void()> onGiveWay;
};

// The live and on-demand players know each other only through here; a fresh registry still knows them.
TEST_F(KRPlaybackManagerTest, APlayerThatStartsSoundsAloneAndAPlayerGoneMeanwhileIsNotTold) {
    Player radio("live", events);
    auto clip = std::make_unique<Player>("clip", events);
    Player episode("episode", events);
    freshRegistry();
    // Every other registered player gives way in registration order. episode itself is not told.
    KRPlaybackManager::soundAlone(&episode);
    EXPECT_EQ(events, (Events{"live gives way", "clip gives way"}));
    events.clear();
    // radio's give-way destroys clip in the middle of the round. clip unregisters in its
    // destructor and must not be called afterwards.
    radio.onGiveWay = [&] { clip.reset(); };
    KRPlaybackManager::soundAlone(&episode);
    EXPECT_EQ(events, Events{"live gives way"});
}

} // namespace
