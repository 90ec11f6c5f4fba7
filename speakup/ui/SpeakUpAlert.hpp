#pragma once
// What the Speak Up screen's parts share beyond its views: the alert they answer with, and the pause
// of what plays while the listener records or picks. Main thread only.

#include <string>

namespace speakup {

// An alert with the one button "Ok", which only closes it.
void showAlert(const std::string& title, const std::string& message);
inline void showError(const std::string& message) {
    showAlert("Error", message);
}

// What this pauses (the live radio, an on-demand item) stays paused when the listener leaves Speak
// Up: the listener starts it again.
void pausePlayback();

} // namespace speakup
