/*
 * Shows a one-button alert built with the given title and message.
 */
#include "speakup/ui/SpeakUpAlert.hpp"

#include "ui/AlertView.hpp"

#include <memory>

namespace speakup {

void showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(title, message);
    alert->setCancelButton("Ok");
    alert->show();
}

} // namespace speakup
