/*
 * Maps a remote event onto the shared radio manager: Play plays, Pause and Stop both pause, and
 * the toggle lets the manager decide from whether it is playing.
 */
#include "playback/RemoteRadioControl.hpp"

#include "playback/QDRadioManager.hpp"

void applyRemoteEventToRadio(ui::RemoteEvent event) {
    QDRadioManager& radio = QDRadioManager::sharedManager();
    switch (event) {
    case ui::RemoteEvent::Play:
        radio.requestPlay();
        break;
    case ui::RemoteEvent::Pause:
    case ui::RemoteEvent::Stop:
        radio.requestPause();
        break;
    case ui::RemoteEvent::TogglePlayPause:
        radio.toggleRadioStream();
        break;
    }
}
