#include "platform/ThreadCheck.hpp"

#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<bool> checksEnabled{false};
}

void setThreadChecks(bool enabled) {
    checksEnabled.store(enabled, std::memory_order_relaxed);
}

bool threadChecksEnabled() {
    return checksEnabled.load(std::memory_order_relaxed);
}

void assertMainThread(CallSite where) {
    if (!threadChecksEnabled() || isMainThread()) return;
    logf("Thread rule broken: %s (%s:%u) runs on the main thread only", where.function, where.file,
         where.line);
    std::abort();
}

} // namespace platform
