/*
 * Stands in for LiveStreamPlayer. start and stop move through Vantor states the way a real player
 * would, and each call is recorded by name in calls. Each state change goes at once to the
 * observer registered through observeStatus. Tests can also set currentState and error directly,
 * without any announcement, to put the owner's player into a chosen situation. They can then
 * deliver notifications through announce or the saved observers. stopObserving clears only
 * observer, so lastObserver still reaches the owner the way a late notification would.
 */
#pragma once
// A stream player that the test moves through its states by hand; it announces them synchronously.

#include "playback/LiveStreamPlayer.hpp"
#include "playback/Vantor.hpp"

#include <string>
#include <vector>

struct FakeStreamPlayer : LiveStreamPlayer {
    explicit FakeStreamPlayer(std::string requestAddress)
        : address(std::move(requestAddress)) {}

    // From Initialized a start announces StartingFileThread, and from Paused it announces Playing.
    // In any other state only the call is recorded.
    void start() override {
        calls.push_back("start");
        if (currentState == Vantor::State::Initialized)
            announce(Vantor::State::StartingFileThread);
        else if (currentState == Vantor::State::Paused)
            announce(Vantor::State::Playing);
    }
    void stop() override {
        calls.push_back("stop");
        // A real player announces these too; an owner that stopped observing must not see them.
        if (currentState != Vantor::State::Initialized) announce(Vantor::State::Stopped);
        announce(Vantor::State::Initialized);
    }
    // The volume is recorded as a truncated integer, so 1.0f gives "volume:1" and 1000 gives
    // "volume:1000".
    void setCurrentVolume(float volume) override { calls.push_back("volume:" + std::to_string(int(volume))); }
    void setStreamName(std::string name) override { streamName = std::move(name); }
    Vantor::State state() const override { return currentState; }
    Vantor::ErrorCode errorCode() const override { return error; }
    bool isPlaying() const override { return currentState == Vantor::State::Playing; }
    bool isPaused() const override { return currentState == Vantor::State::Paused; }
    // With an error set, every state except Initialized counts as waiting. Without one, only
    // Stopping and Stopped do. The four start-up states count either way. For example, Stopping
    // with AudioDataNotFound is waiting, but Initialized with an error is not.
    bool isWaiting() const override {
        const bool finishing =
            error != Vantor::ErrorCode::NoError
                ? currentState != Vantor::State::Initialized
                : (currentState == Vantor::State::Stopping || currentState == Vantor::State::Stopped);
        return finishing || currentState == Vantor::State::StartingFileThread ||
               currentState == Vantor::State::WaitingForData ||
               currentState == Vantor::State::WaitingForQueueToStart ||
               currentState == Vantor::State::Buffering;
    }
    void observeStatus(StatusObserver o) override { observer = lastObserver = std::move(o); }
    void stopObserving() override { observer = nullptr; }

    void announce(Vantor::State state) {
        currentState = state;
        if (observer) observer(state);
    }
    // True once stop has been called since calls was last cleared; playerIn clears it.
    bool stopped() const {
        for (const auto& call : calls)
            if (call == "stop") return true;
        return false;
    }

    std::string address;
    std::string streamName;
    Vantor::State currentState = Vantor::State::Initialized;
    Vantor::ErrorCode error = Vantor::ErrorCode::NoError;
    std::vector<std::string> calls;
    StatusObserver observer;
    StatusObserver lastObserver; // what a notification already on its way would still reach
};
