#pragma once
// The one instance of a shared service: made on first use on the main thread, kept for the life of
// the process, and dropped by tests so that the next use makes a fresh one.

#include <memory>

namespace platform {

template <class T>
class SharedInstance {
public:
    static T& get() {
        auto& instance = slot();
        if (!instance) instance = std::make_unique<T>();
        return *instance;
    }
    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

} // namespace platform
