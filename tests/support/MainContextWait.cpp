#include "MainContextWait.hpp"

#include <chrono>
#include <glib.h>
#include <thread>

namespace testsupport {

bool runMainContextUntil(const std::function<bool()>& condition, double seconds) {
    // Short enough not to slow a test, long enough not to spin a core while the peer works.
    constexpr auto IdlePause = std::chrono::milliseconds(2);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(IdlePause);
    }
    return true;
}

} // namespace testsupport
