/*
 * Folds the live and on-demand players' status notifications into one listener state. Each
 * observer updates its own half (live_ or onDemand_) and then calls tell, which reports the
 * combined state on every notification, even when it has not changed. The observers capture this,
 * so the destructor must remove them before the object goes. Live idle states read the shared
 * radio manager's paused flag, so a listener pause reads as Paused rather than Stopped.
 */
#include "playback/PlaybackStatus.hpp"

#include "platform/NotificationCenter.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/Vantor.hpp"

namespace {

// Maps a stream player state to the listener's state; only Paused and the three idle states are
// told apart, the rest are Playing.
PlaybackStatus::State liveState(Vantor::State state) {
    switch (state) {
    case Vantor::State::Paused:
        return PlaybackStatus::State::Paused;
    case Vantor::State::Initialized:
    case Vantor::State::Stopping:
    case Vantor::State::Stopped:
        // A pause lets the stream's connection go, so that playing again starts at the live
        // position; the listener still paused it.
        return QDRadioManager::sharedManager().paused() ? PlaybackStatus::State::Paused
                                                        : PlaybackStatus::State::Stopped;
    default:
        return PlaybackStatus::State::Playing; // connecting and buffering count as playing
    }
}

} // namespace

PlaybackStatus::PlaybackStatus(std::function<void(State)> changed)
    : changed_(std::move(changed)) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserverFor(this, std::string(Vantor::StatusChangedNotification), nullptr,
                          [this](const platform::Notification& note) {
                              // Notifications with another name, a non-integer state or one out of
                              // range give no state and are ignored.
                              if (auto state = Vantor::stateFromNotification(note)) {
                                  live_ = liveState(*state);
                                  tell();
                              }
                          });
    center.addObserverFor(this, std::string(KROfflinePlayer::StatusChangedNotification), nullptr,
                          [this](const platform::Notification& note) {
                              // Any state text other than the playing or paused constants, a
                              // missing one included, counts as Stopped.
                              const std::string state = note.userInfo["state"].stringOr();
                              onDemand_ = state == KROfflinePlayer::StatePlaying  ? State::Playing
                                          : state == KROfflinePlayer::StatePaused ? State::Paused
                                                                                  : State::Stopped;
                              tell();
                          });
}

PlaybackStatus::~PlaybackStatus() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Example: live Playing and on-demand Paused gives Paused; once on-demand returns to Stopped the
// live Playing shows again.
PlaybackStatus::State PlaybackStatus::state() const {
    // The radio waits paused under on-demand content: the toggle and the desktop's controls are
    // that content's.
    return onDemand_ != State::Stopped ? onDemand_ : live_;
}

void PlaybackStatus::tell() {
    if (changed_) changed_(state());
}
