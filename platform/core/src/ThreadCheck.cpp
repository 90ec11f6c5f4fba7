/*
 * Logs a broken thread rule or invariant with its call site, then aborts, so neither function
 * returns.
 */
#include "platform/ThreadCheck.hpp"

#include "platform/Log.hpp"

#include <cstdlib>

namespace platform {

void threadRuleBroken(CallSite where) {
    logf("Thread rule broken: %s (%s:%u) runs on the main thread only", where.function, where.file,
         where.line);
    std::abort();
}

void invariantBroken(const char* rule, CallSite where) {
    logf("Invariant broken: %s, in %s (%s:%u)", rule, where.function, where.file, where.line);
    std::abort();
}

} // namespace platform
