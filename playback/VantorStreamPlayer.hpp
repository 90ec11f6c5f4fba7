/*
 * Declares the stream player that puts a shared Vantor behind LiveStreamPlayer. Copying is deleted
 * because the object registers for notifications under its own address. vantor() hands out the
 * wrapped object by reference without changing who shares ownership.
 */
#pragma once
// The real stream player behind the live radio player's seam.

#include "playback/LiveStreamPlayer.hpp"

#include <memory>
#include <string>

class Vantor;

class VantorStreamPlayer : public LiveStreamPlayer {
public:
    // nullptr when the address is not a playable http(s) URL.
    static std::shared_ptr<LiveStreamPlayer> make(const std::string& address);

    explicit VantorStreamPlayer(std::shared_ptr<Vantor> vantor);
    ~VantorStreamPlayer() override;
    VantorStreamPlayer(const VantorStreamPlayer&) = delete;
    VantorStreamPlayer& operator=(const VantorStreamPlayer&) = delete;

    void start() override;
    void stop() override;
    void setCurrentVolume(float volume) override;
    void setStreamName(std::string name) override;
    vantor::State state() const override;
    vantor::ErrorCode errorCode() const override;
    bool isPlaying() const override;
    bool isPaused() const override;
    bool isWaiting() const override;
    void observeStatus(StatusObserver observer) override;
    void stopObserving() override;

    const std::shared_ptr<Vantor>& vantor() const { return vantor_; }

private:
    std::shared_ptr<Vantor> vantor_;
    // True between observeStatus() and stopObserving(), so a second stop, or the one in the
    // destructor, does nothing.
    bool observing_ = false;
};
