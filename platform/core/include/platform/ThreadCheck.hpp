#pragma once
// Checks of the thread rules that headers state ("main thread only") and of the invariants a class
// cannot go on without. They stay in every build, release included: a broken rule logs its caller
// and aborts, rather than corrupting a model object that a second thread writes at the same time.
// A check that holds costs a thread-local compare (see isMainThread()).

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

bool isMainThread();

// Logs "Thread rule broken: <caller> ..." or "Invariant broken: ..." and aborts.
[[noreturn]] void threadRuleBroken(CallSite where);
[[noreturn]] void invariantBroken(const char* rule, CallSite where);

// A call off the main loop's thread logs the caller and aborts.
inline void assertMainThread(CallSite where = CallSite::current()) {
    if (!isMainThread()) [[unlikely]]
        threadRuleBroken(where);
}

// When holds is false, logs the rule and the caller and aborts. For what assert() would say, where
// the build must keep the check.
inline void check(bool holds, const char* rule, CallSite where = CallSite::current()) {
    if (!holds) [[unlikely]]
        invariantBroken(rule, where);
}

} // namespace platform
