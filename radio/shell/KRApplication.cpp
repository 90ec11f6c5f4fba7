/*
 * Registers for the host's remote control notification and logs each event; the destructor removes
 * the observer so no callback reaches a destroyed object.
 */
#include "radio/shell/KRApplication.hpp"

#include "platform/Log.hpp"
#include "ui/AppEvents.hpp"

KRApplication::KRApplication() {
    platform::NotificationCenter::defaultCenter().addObserverFor(
        this, std::string(ui::kRemoteControlEvent), nullptr,
        [this](const platform::Notification&) { remoteControlReceivedWithEvent(); });
}

KRApplication::~KRApplication() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void KRApplication::remoteControlReceivedWithEvent() {
    platform::log("---> KRA Remote control event received");
}
