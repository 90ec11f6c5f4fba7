#include "mainscreen/drawer/KRDrawerPlayPause.hpp"

#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/RunLoop.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/Vantor.hpp"

KRDrawerPlayPause::KRDrawerPlayPause(const KRDrawerOutlets& outlets, std::function<bool()> podcastMode)
    : outlets_(outlets)
    , podcastMode_(std::move(podcastMode)) {
    KRPlaybackManager::addExclusivePlayer(this);
}

KRDrawerPlayPause::~KRDrawerPlayPause() {
    KRPlaybackManager::removeExclusivePlayer(this);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void KRDrawerPlayPause::updatePlayPauseButton() {
    const bool paused = podcastMode_() ? !KROfflinePlayer::sharedPlayer().isPlaying()
                                       : QDRadioManager::sharedManager().pausedOrEnded();
    if (auto button = outlets_.pauseButton.lock())
        button->setImage(ui::Image::named(paused ? "play_btn_n" : "pause_btn_n"));
    if (auto bar = outlets_.bottomBar()) bar->updatePlayPauseButton();
}

void KRDrawerPlayPause::pauseButtonPressed() {
    if (podcastMode_())
        KROfflinePlayer::sharedPlayer().togglePlayback();
    else
        QDRadioManager::sharedManager().toggleRadioStream();
    updatePlayPauseButton();
}

void KRDrawerPlayPause::pauseStream() {
    if (podcastMode_())
        KROfflinePlayer::sharedPlayer().pause();
    else
        QDRadioManager::sharedManager().pauseRadioStream();
    if (auto popup = outlets_.popupContentView.lock()) popup->updateBottomBarState();
    updatePlayPauseButton();
}

void KRDrawerPlayPause::remoteControlReceivedWithEvent(ui::RemoteEvent event) {
    platform::log("---> VC Remote control event received");
    if (podcastMode_()) {
        // Play plays and pause pauses: a second press of the same key never turns it around.
        auto& player = KROfflinePlayer::sharedPlayer();
        switch (event) {
        case ui::RemoteEvent::Play:
            player.resume();
            break;
        case ui::RemoteEvent::Pause:
        case ui::RemoteEvent::Stop:
            player.pause();
            break;
        case ui::RemoteEvent::TogglePlayPause:
            player.togglePlayback();
            break;
        }
    } else {
        // Through the registry, so that every play-state indicator hears of it.
        auto& registry = KRPlaybackManager::sharedManager();
        const bool play = event == ui::RemoteEvent::Play || (event == ui::RemoteEvent::TogglePlayPause &&
                                                             QDRadioManager::sharedManager().paused());
        play ? registry.playCurrentStream() : registry.pauseCurrentStream();
    }
    updatePlayPauseButton();
}

void KRDrawerPlayPause::enableRemoteControl() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserversOf(this);
    // The screen owns this object and removes it before it goes: the observers end with it.
    center.addObserverFor(this, std::string(ui::kRemoteControlEvent), nullptr,
                          [this](const platform::Notification& note) {
                              if (auto event = ui::remoteEventOf(note))
                                  remoteControlReceivedWithEvent(*event);
                          });
    // After the live player has taken in the state (it hears the same notice, perhaps later): a
    // failure or an end shows only once it has.
    center.addObserverFor(this, std::string(Vantor::StatusChangedNotification), nullptr,
                          [this, alive = std::weak_ptr<bool>(alive_)](const platform::Notification&) {
                              platform::post([this, alive] {
                                  if (alive.lock()) updatePlayPauseButton();
                              });
                          });
    // The episode pauses, resumes or ends by any path (the keys, the desktop, its own end): the
    // buttons and the page follow once the change has settled, so that a new episode replacing the
    // last one reaches the page as the one change it is.
    center.addObserverFor(this, std::string(KROfflinePlayer::StatusChangedNotification), nullptr,
                          [this, alive = std::weak_ptr<bool>(alive_)](const platform::Notification&) {
                              platform::post([this, alive] {
                                  if (!alive.lock()) return;
                                  updatePlayPauseButton();
                                  if (auto popup = outlets_.popupContentView.lock())
                                      popup->showPodcastStateInPage();
                              });
                          });
}

void KRDrawerPlayPause::giveWayToOtherPlayer() {
    // A closed popup stopped its page's media as it closed; a native view has none.
    auto popup = outlets_.popupContentView.lock();
    if (popup && !popup->isHidden() && !popup->attachView()) popup->stopWebAudio();
}
