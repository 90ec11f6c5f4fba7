#pragma once
// The stream player's lock (private to its sources). Holding it, states set on the main thread are
// collected; releasing it announces them, so that an observer runs without the lock and may call
// back into the player (stop included) without deadlocking.

#include "playback/Vantor.hpp"

class Vantor::Lock {
public:
    explicit Lock(Vantor& owner)
        : owner_(owner)
        , guard_(owner.lock_) {}
    ~Lock() { unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void unlock() {
        if (!guard_.owns_lock()) return;
        std::vector<std::pair<State, std::string>> pending;
        pending.swap(owner_.pendingAnnouncements_);
        guard_.unlock();
        for (auto& [state, cause] : pending)
            owner_.postStatus(state, std::move(cause));
    }
    std::unique_lock<std::mutex>& guard() { return guard_; }

private:
    Vantor& owner_;
    std::unique_lock<std::mutex> guard_;
};
