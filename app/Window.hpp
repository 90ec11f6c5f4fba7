#pragma once
// What only a run with a window needs. The listener's command, skora-radio, is built without GTK
// and WebKit (app/headless/), so that listening without a window loads neither and starts sooner;
// a run that asks for a window hands itself to skora-radio-window (app/window/), the same program
// with the window host, built from the same libraries. Main thread only.

#include "host/Host.hpp"

#include <memory>
#include <string>

namespace window {

// The window program next to skora-radio.
inline constexpr const char* ProgramName = "skora-radio-window";

// Replaces this process with the window program when this one has no window host; returns when
// it has one, or (with a log line) when the window program cannot be started.
void handOver(char** argv);
// A window host when a display opens; nullptr otherwise.
std::unique_ptr<host::Host> open(ui::Size size, const std::string& title);
// Whether host is a window on the desktop.
bool shows(const host::Host& host);
// What the window's web engine sends as its User-Agent (empty without a window or engine); loads
// the engine.
std::string webUserAgent();

} // namespace window
