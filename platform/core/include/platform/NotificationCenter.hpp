#pragma once
// Named notifications with a payload. Observers run on the main loop: a post from another thread is
// delivered there; a post on the main thread is delivered at once. An observer removed during a
// delivery is not called afterwards.

#include "platform/Value.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    Value userInfo;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // sender == nullptr observes the name from any sender.
    Token addObserver(std::string name, const void* sender, Observer observer);
    void removeObserver(Token token);
    // Removes every observation that owner registered (owner is any stable address; see addObserverFor).
    Token addObserverFor(const void* owner, std::string name, const void* sender, Observer observer);
    void removeObserversOf(const void* owner);
    // An empty name matches every name, a null sender every sender.
    void removeObserversOf(const void* owner, std::string_view name, const void* sender);
    // Tests: start from a clean centre.
    void removeAllObservers();

    void post(std::string name, const void* sender, Value userInfo = {});

private:
    struct Impl;
    std::shared_ptr<Impl> impl_ = nullptr;

public:
    NotificationCenter();
    ~NotificationCenter();
};

} // namespace platform
