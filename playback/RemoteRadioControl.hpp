#pragma once
// What a remote play/pause event (media keys, the desktop's media controls) does to the live radio.
// Main thread only.

#include "ui/AppEvents.hpp"

void applyRemoteEventToRadio(ui::RemoteEvent event);
