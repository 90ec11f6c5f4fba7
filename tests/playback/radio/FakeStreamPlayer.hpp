#pragma once
// A stream player that the test moves through its states by hand; it announces them synchronously.

#include "playback/LiveStreamPlayer.hpp"

#include <string>
#include <vector>

struct FakeStreamPlayer : LiveStreamPlayer {
    explicit FakeStreamPlayer(std::string requestAddress)
        : address(std::move(requestAddress)) {}

    void start() override {
        calls.push_back("start");
        if (currentState == Vantor::Initialized)
            announce(Vantor::StartingFileThread);
        else if (currentState == Vantor::Paused)
            announce(Vantor::Playing);
    }
    void stop() override {
        calls.push_back("stop");
        // A real player announces these too; an owner that stopped observing must not see them.
        if (currentState != Vantor::Initialized) announce(Vantor::Stopped);
        announce(Vantor::Initialized);
    }
    void setCurrentVolume(float volume) override { calls.push_back("volume:" + std::to_string(int(volume))); }
    void setStreamName(std::string name) override { streamName = std::move(name); }
    int state() const override { return currentState; }
    int errorCode() const override { return error; }
    bool isPlaying() const override { return currentState == Vantor::Playing; }
    bool isPaused() const override { return currentState == Vantor::Paused; }
    bool isWaiting() const override {
        const bool finishing = error ? currentState != Vantor::Initialized
                                     : (currentState == Vantor::Stopping || currentState == Vantor::Stopped);
        return finishing || currentState == Vantor::StartingFileThread ||
               currentState == Vantor::WaitingForData || currentState == Vantor::WaitingForQueueToStart ||
               currentState == Vantor::Buffering;
    }
    void observeStatus(StatusObserver o) override { observer = lastObserver = std::move(o); }
    void stopObserving() override { observer = nullptr; }

    void announce(int state) {
        currentState = state;
        if (observer) observer(state);
    }
    bool stopped() const {
        for (const auto& call : calls)
            if (call == "stop") return true;
        return false;
    }

    std::string address;
    std::string streamName;
    int currentState = Vantor::Initialized;
    int error = 0;
    std::vector<std::string> calls;
    StatusObserver observer;
    StatusObserver lastObserver; // what a notification already on its way would still reach
};
