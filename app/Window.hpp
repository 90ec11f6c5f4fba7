#pragma once
// What only a run with a window needs. skora-radio-headless is built without GTK and WebKit
// (app/headless/), so that listening without a window loads neither and starts sooner;
// skora-radio-window (app/window/) is the same program with the window host, built from the same
// libraries. The launcher, skora-radio (app/launcher/), picks one of them. Main thread only.

#include "host/Host.hpp"

#include <functional>
#include <memory>
#include <string>

namespace window {

// A window host when a display opens; nullptr otherwise.
std::unique_ptr<host::Host> open(ui::Size size, const std::string& title);
// Whether host is a window on the desktop.
bool shows(const host::Host& host);
// Hands answer, later on the main thread, what the window's web engine sends as its User-Agent
// (empty without a window or engine), asked of a short-lived process: this one does not load the
// engine for it.
void askWebUserAgent(std::function<void(std::string)> answer);

} // namespace window
