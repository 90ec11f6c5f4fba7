#pragma once
// Checks of the thread rules that headers state ("main thread only"). The default build compiles
// assert() out, so these checks are switched at run time instead: the shared test main turns them
// on for every test, and a client leaves them off, where a check costs one atomic load.

namespace platform {

// Where a call was made. std::source_location needs a compiler builtin that clang 14 lacks; the
// builtins below exist in both compilers.
struct CallSite {
    const char* function = "";
    const char* file = "";
    unsigned line = 0;
    static constexpr CallSite current(const char* function = __builtin_FUNCTION(),
                                      const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {function, file, line};
    }
};

void setThreadChecks(bool enabled);
bool threadChecksEnabled();

// With checks on, a call off the main loop's thread logs the caller and aborts.
void assertMainThread(CallSite where = CallSite::current());

} // namespace platform
