/*
 * Counts running loads against a limit under one mutex and queues the rest; each start gets a Slot
 * whose destruction calls release, which either hands that slot to the oldest waiter or lowers the
 * count.
 */
#include "radio/images/KRLoadSlots.hpp"

#include <algorithm>

std::shared_ptr<KRLoadSlots> KRLoadSlots::make(size_t limit) {
    // A limit of zero is raised to one, so an enqueued load can always start.
    return std::shared_ptr<KRLoadSlots>(new KRLoadSlots(std::max<size_t>(limit, 1)));
}

void KRLoadSlots::enqueue(Start start) {
    {
        std::lock_guard lock(mutex_);
        if (running_ >= limit_) {
            waiting_.push_back(std::move(start));
            return;
        }
        peak_ = std::max(peak_, ++running_);
    }
    // Called outside the lock: if start drops its slot at once, release locks the same mutex.
    start(std::make_shared<Slot>(shared_from_this()));
}

void KRLoadSlots::release() {
    Start next;
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            --running_;
            return;
        }
        // The freed slot passes straight to the next load: running_ stays.
        next = std::move(waiting_.front());
        waiting_.pop_front();
    }
    next(std::make_shared<Slot>(shared_from_this()));
}

size_t KRLoadSlots::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

size_t KRLoadSlots::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

size_t KRLoadSlots::peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}
