/*
 * Keeps two registries on the main thread. One is a process-wide list of exclusive players; the
 * other, held by the shared manager, holds the stream controllers, the indicators and the current
 * stream. soundAlone asks each other player still registered to give way. playCurrentStream and
 * pauseCurrentStream drive the current controller, then tell each indicator whose stream type
 * matches. makeStreamCurrent registers a controller it has not seen.
 */
#include "playback/KRPlaybackManager.hpp"

#include "platform/Log.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"

#include <algorithm>

namespace {
constexpr size_t InitialCapacity = 8;

// Never destroyed: a player leaves it from its destructor, which for a shared player runs at exit,
// after whatever the exit destroyed before it.
std::vector<KRExclusivePlayer*>& exclusivePlayers() {
    static auto* players = new std::vector<KRExclusivePlayer*>;
    return *players;
}

} // namespace

KRPlaybackManager& KRPlaybackManager::sharedManager() {
    return platform::SharedInstance<KRPlaybackManager>::get();
}

void KRPlaybackManager::resetSharedManager() {
    platform::SharedInstance<KRPlaybackManager>::reset();
}

void KRPlaybackManager::addExclusivePlayer(KRExclusivePlayer* player) {
    platform::assertMainThread();
    exclusivePlayers().push_back(player);
}

void KRPlaybackManager::removeExclusivePlayer(KRExclusivePlayer* player) {
    platform::assertMainThread();
    // Removes every copy of the pointer, so a player added twice leaves no entry behind.
    std::erase(exclusivePlayers(), player);
}

void KRPlaybackManager::soundAlone(const KRExclusivePlayer* player) {
    platform::assertMainThread();
    // A copy: a player that gives way may add or remove players.
    const auto players = exclusivePlayers();
    // Each player is checked against the live list, so one removed by an earlier player's giveWay
    // is skipped. A player added during the loop is not in the copy and is not asked.
    for (auto* other : players)
        if (other != player && std::ranges::find(exclusivePlayers(), other) != exclusivePlayers().end())
            other->giveWayToOtherPlayer();
}

void KRPlaybackManager::makeStreamCurrent(const Controller& controller) {
    platform::assertMainThread();
    // Compared by equality, so making the same controller current twice registers it only once.
    if (std::find(registeredControllers_.begin(), registeredControllers_.end(), controller) ==
        registeredControllers_.end())
        registerStreamController(controller);
    currentStream_ = controller;
}

void KRPlaybackManager::registerStreamController(Controller controller) {
    platform::assertMainThread();
    if (registeredControllers_.empty()) registeredControllers_.reserve(InitialCapacity);
    registeredControllers_.push_back(std::move(controller));
}

void KRPlaybackManager::registerStreamIndicator(Indicator indicator) {
    platform::assertMainThread();
    if (registeredIndicators_.empty()) registeredIndicators_.reserve(InitialCapacity);
    registeredIndicators_.push_back(std::move(indicator));
}

// Replaces the list wholesale; the current stream is left as it was.
void KRPlaybackManager::setRegisteredControllers(std::vector<Controller> controllers) {
    registeredControllers_ = std::move(controllers);
}

void KRPlaybackManager::setRegisteredIndicators(std::vector<Indicator> indicators) {
    registeredIndicators_ = std::move(indicators);
}

void KRPlaybackManager::playCurrentStream() {
    platform::assertMainThread();
    platform::log("---> PLAY");
    // Hold the stream and the list: a controller or indicator may register others while it runs.
    Controller current = currentStream_;
    if (current) current->requestPlay();
    // With no current stream the type falls back to 0, so the indicators of type 0 (live radio)
    // are still told to show play.
    const int type = current ? current->streamType() : 0;
    platform::logf("--->Stream type = %d", type);
    const auto indicators = registeredIndicators_;
    for (const auto& indicator : indicators) {
        const int indicatorType = indicator->streamType();
        platform::logf("Checking indicator %s for type %d", indicator->description().c_str(), indicatorType);
        if (indicatorType == type) indicator->indicateStreamIsPlaying();
    }
}

void KRPlaybackManager::pauseCurrentStream() {
    platform::assertMainThread();
    platform::log("---> PAUSE");
    Controller current = currentStream_;
    // Same steps as play, without the per-indicator log lines.
    if (current) current->requestPause();
    const int type = current ? current->streamType() : 0;
    const auto indicators = registeredIndicators_;
    for (const auto& indicator : indicators)
        if (indicator->streamType() == type) indicator->indicateStreamIsPaused();
}
