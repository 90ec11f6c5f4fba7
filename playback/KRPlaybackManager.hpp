#pragma once
// The playback registry: which stream is current (remote play and pause go to it) and which views
// show a play state. Controllers and indicators are held strongly and stay registered for the life
// of the process. Main thread only.

#include "playback/KRExclusivePlayer.hpp"
#include "playback/KRPlaybackControllerDelegate.hpp"
#include "playback/KRPlaybackIndicatorDelegate.hpp"

#include <memory>
#include <vector>

class KRPlaybackManager {
public:
    using Controller = std::shared_ptr<KRPlaybackControllerDelegate>;
    using Indicator = std::shared_ptr<KRPlaybackIndicatorDelegate>;

    static KRPlaybackManager& sharedManager();
    // Tests: forgets the shared registry so the next sharedManager() makes a fresh one.
    static void resetSharedManager();

    // The players that sound one at a time, each added while it exists. They are kept apart from the
    // shared registry, so that a registry made afresh (tests) still knows every player.
    static void addExclusivePlayer(KRExclusivePlayer* player);
    static void removeExclusivePlayer(KRExclusivePlayer* player);
    // player is about to sound: every other exclusive player gives way.
    static void soundAlone(const KRExclusivePlayer* player);

    // Registers the controller once, then makes it current.
    void makeStreamCurrent(const Controller& controller);
    void registerStreamController(Controller controller);
    void registerStreamIndicator(Indicator indicator);
    // Remote play/pause: forwarded to the current stream; indicators of its type are told at once.
    void playCurrentStream();
    void pauseCurrentStream();

    const Controller& currentStream() const { return currentStream_; }
    void setCurrentStream(Controller controller) { currentStream_ = std::move(controller); }
    const std::vector<Controller>& registeredControllers() const { return registeredControllers_; }
    void setRegisteredControllers(std::vector<Controller> controllers);
    const std::vector<Indicator>& registeredIndicators() const { return registeredIndicators_; }
    void setRegisteredIndicators(std::vector<Indicator> indicators);

private:
    int currentStreamType() const { return currentStream_ ? currentStream_->streamType() : 0; }

    std::vector<Controller> registeredControllers_;
    std::vector<Indicator> registeredIndicators_;
    Controller currentStream_;
};
