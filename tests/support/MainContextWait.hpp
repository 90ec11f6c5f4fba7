#pragma once
// For tests whose peer is another process (a page engine, a bus client): runs the default GLib
// main context until the condition holds or the wall-clock bound passes. Timers of our own are
// tested on the virtual clock instead.

#include <functional>

namespace testsupport {

// True when the condition came true in time.
bool runMainContextUntil(const std::function<bool()>& condition, double seconds);

} // namespace testsupport
