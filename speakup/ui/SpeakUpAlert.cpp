#include "speakup/ui/SpeakUpAlert.hpp"

#include "playback/KROfflinePlayer.hpp"
#include "playback/QDRadioManager.hpp"
#include "ui/AlertView.hpp"

#include <memory>

namespace speakup {

void showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(title, message);
    alert->setCancelButton("Ok");
    alert->show();
}

void pausePlayback() {
    // Whatever their state: a stream still connecting or buffering, or an episode still loading,
    // would otherwise start playing into the recording.
    if (KROfflinePlayer::exists()) KROfflinePlayer::sharedPlayer().pause();
    QDRadioManager::sharedManager().pauseRadioStream();
}

} // namespace speakup
