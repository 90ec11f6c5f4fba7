#pragma once
// The alert the Speak Up screen's parts answer with. Main thread only.

#include <string>

namespace speakup {

// An alert with the one button "Ok", which only closes it.
void showAlert(const std::string& title, const std::string& message);
inline void showError(const std::string& message) {
    showAlert("Error", message);
}

} // namespace speakup
