#pragma once
// The one instance of a shared service: made on first use on the main thread, kept for the life of
// the process, and dropped by tests so that the next use makes a fresh one. It is held by a
// shared_ptr, so that a class that hands out weak references to itself (enable_shared_from_this)
// can be one; pointer() gives that shared_ptr. Main thread only.

#include "platform/ThreadCheck.hpp"

#include <memory>

namespace platform {

template <class T> class SharedInstance {
public:
    static T& get(platform::CallSite where = platform::CallSite::current()) { return *pointer(where); }
    static const std::shared_ptr<T>& pointer(platform::CallSite where = platform::CallSite::current()) {
        platform::assertMainThread(where);
        auto& instance = slot();
        if (!instance) instance = std::make_shared<T>();
        return instance;
    }
    static void reset() {
        platform::assertMainThread();
        slot().reset();
    }

private:
    static std::shared_ptr<T>& slot() {
        static std::shared_ptr<T> instance;
        return instance;
    }
};

} // namespace platform
