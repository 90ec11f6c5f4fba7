#pragma once
// Checks of the thread rules that headers state ("main thread only"). The default build compiles
// assert() out, so these checks are switched at run time instead: the shared test main turns them
// on for every test, and a client leaves them off, where a check costs one atomic load.

#include <source_location>

namespace platform {

void setThreadChecks(bool enabled);
bool threadChecksEnabled();

// With checks on, a call off the main loop's thread logs the caller and aborts.
void assertMainThread(std::source_location where = std::source_location::current());

} // namespace platform
