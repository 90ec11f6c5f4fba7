#pragma once
// The shared pointer behind RunLoop::main(), for code that must keep the loop alive while it uses it.

#include "platform/RunLoop.hpp"

#include <memory>

namespace platform::detail {

std::shared_ptr<RunLoop> mainLoopShared();
// Installs loop as the main loop (null: a GLib loop is made on next use) and returns the previous one.
std::shared_ptr<RunLoop> exchangeMainLoop(std::shared_ptr<RunLoop> loop);
// Loops call it when their loop thread may have changed (run() starts or ends), so that
// isMainThread() asks again.
void mainThreadMayHaveChanged();

} // namespace platform::detail
