/*
 * Keeps observers keyed by notification name and optional sender, and calls the matching ones when
 * a notification is posted. Adding one returns a token. Removal goes by token, by owner, or by
 * owner with name and sender filters, and it clears each removed entry's alive flag. Delivery runs
 * on the main thread only: post delivers before it returns when called there, and from any other
 * thread it queues the delivery on the main loop. Observers are called from a copy of the list
 * taken under the mutex, with the lock released.
 */
#include "platform/NotificationCenter.hpp"

#include "platform/RunLoop.hpp"
#include "platform/ThreadCheck.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// One registration. A null sender matches notifications from any sender. A null owner can be
// removed only by token or by removeAllObservers.
struct Entry {
    NotificationCenter::Token token = 0;
    const void* owner = nullptr;
    std::string name;
    const void* sender = nullptr;
    std::shared_ptr<NotificationCenter::Observer> observer;
    // Cleared on removal, so that a delivery already under way skips the observer.
    std::shared_ptr<std::atomic<bool>> alive;
};

} // namespace

struct NotificationCenter::Impl {
    std::mutex mutex;
    std::vector<Entry> entries;
    Token nextToken = 1;

    template <typename Match> void removeIf(Match match) {
        std::vector<Entry> removed; // released outside the lock: observers may own anything
        {
            std::lock_guard lock(mutex);
            // stable_partition keeps the remaining entries in the order they were added, which is
            // the order deliver calls them in.
            auto split = std::stable_partition(entries.begin(), entries.end(),
                                               [&](const Entry& e) { return !match(e); });
            for (auto it = split; it != entries.end(); ++it) {
                *it->alive = false;
                removed.push_back(std::move(*it));
            }
            entries.erase(split, entries.end());
        }
    }

    // Observers run on the main loop only.
    void deliver(const Notification& notification) {
        assertMainThread();
        std::vector<Entry> matching;
        {
            std::lock_guard lock(mutex);
            // The snapshot shares each observer and alive flag, so an entry removed after the lock
            // is released stays usable here and is skipped by its flag.
            for (const auto& e : entries)
                if (e.name == notification.name && (!e.sender || e.sender == notification.sender))
                    matching.push_back(e);
        }
        for (const auto& e : matching)
            if (*e.alive && *e.observer) (*e.observer)(notification);
    }
};

NotificationCenter::NotificationCenter()
    : impl_(std::make_shared<Impl>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* sender,
                                                          Observer observer) {
    return addObserverFor(nullptr, std::move(name), sender, std::move(observer));
}

NotificationCenter::Token NotificationCenter::addObserverFor(const void* owner, std::string name,
                                                             const void* sender, Observer observer) {
    std::lock_guard lock(impl_->mutex);
    // Tokens start at 1, so 0, the default in Entry, is never handed out.
    const Token token = impl_->nextToken++;
    impl_->entries.push_back(Entry{token, owner, std::move(name), sender,
                                   std::make_shared<Observer>(std::move(observer)),
                                   std::make_shared<std::atomic<bool>>(true)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    impl_->removeIf([token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserversOf(const void* owner) {
    // A null owner would match every entry added through addObserver, so it removes nothing.
    if (!owner) return;
    impl_->removeIf([owner](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserversOf(const void* owner, std::string_view name, const void* sender) {
    if (!owner) return;
    impl_->removeIf([&](const Entry& e) {
        return e.owner == owner && (name.empty() || e.name == name) && (!sender || e.sender == sender);
    });
}

void NotificationCenter::removeAllObservers() {
    impl_->removeIf([](const Entry&) { return true; });
}

void NotificationCenter::post(std::string name, const void* sender, Value userInfo) {
    Notification notification{std::move(name), sender, std::move(userInfo)};
    if (isMainThread()) {
        impl_->deliver(notification);
        return;
    }
    // Off the main thread the center is held weakly: if it is gone before the loop runs the task,
    // the notification is dropped.
    platform::post([weak = std::weak_ptr<Impl>(impl_), notification = std::move(notification)] {
        if (auto impl = weak.lock()) impl->deliver(notification);
    });
}

} // namespace platform
