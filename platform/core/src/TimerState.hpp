#pragma once
// Shared between a loop and the handles of one of its timers.

#include "platform/RunLoop.hpp"

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

struct TimerHandle::State {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false}; // a one-shot timer that has fired
    // Lets the loop drop the timer at once (GLib destroys its source); may be empty.
    std::function<void()> onCancel;
    // Whatever onCancel needs kept alive for as long as a handle exists.
    std::shared_ptr<void> keep;
};

} // namespace platform
