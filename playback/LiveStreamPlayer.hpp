#pragma once
// What the live radio player needs of a stream player: the seam between QDRadioManager and Vantor,
// so that tests can drive the radio player with a player of their own. States and error codes are
// the stream player's. Owner's (main) thread only.

#include "playback/VantorTypes.hpp"

#include <functional>
#include <memory>
#include <string>

class LiveStreamPlayer {
public:
    // Called on the main thread with each state the player announces, in order, even when the
    // player has moved on by the time it runs.
    using StatusObserver = std::function<void(vantor::State state)>;
    // Makes a player for a stream request address; nullptr when the address is not a playable URL.
    using Factory = std::function<std::shared_ptr<LiveStreamPlayer>(const std::string& address)>;

    virtual ~LiveStreamPlayer() = default;

    virtual void start() = 0;
    // Returns once the player's thread has ended.
    virtual void stop() = 0;
    virtual void setCurrentVolume(float volume) = 0;
    virtual void setStreamName(std::string name) = 0;

    virtual vantor::State state() const = 0;
    // NoError until the first failure; kept after the player ended.
    virtual vantor::ErrorCode errorCode() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isPaused() const = 0;
    virtual bool isWaiting() const = 0;

    virtual void observeStatus(StatusObserver observer) = 0;
    virtual void stopObserving() = 0;
};
