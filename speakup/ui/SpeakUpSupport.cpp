/*
 * Two helpers for the Speak Up screen: one shows an alert with a single "Ok" button, the other
 * pauses the offline player and the radio stream, whichever is playing.
 */
#include "speakup/ui/SpeakUpSupport.hpp"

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

// The offline player is only reached through sharedPlayer() once exists() holds, while the radio
// manager is asked every time.
void pausePlayback() {
    if (KROfflinePlayer::exists() && KROfflinePlayer::sharedPlayer().isPlaying())
        KROfflinePlayer::sharedPlayer().pause();
    auto& radio = QDRadioManager::sharedManager();
    if (radio.isPlaying()) radio.pauseRadioStream();
}

} // namespace speakup
