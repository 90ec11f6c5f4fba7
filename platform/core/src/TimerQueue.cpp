/*
 * Holds one loop's timers in a map keyed by due moment and then by sequence number, and hands out
 * the next due one through popDue. Each timer shares a State with its handles. Cancelling runs
 * onCancel, which finds and erases the entry through a weak pointer to Impl, and popDue also
 * discards any cancelled entry it meets. A one-shot timer is marked finished when it is popped or
 * cleared. A repeating one is put back with a fresh sequence number each time it is popped.
 */
#include "TimerQueue.hpp"

#include "TimerState.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {

struct Timer {
    std::shared_ptr<TimerHandle::State> state;
    std::shared_ptr<Task> task; // shared between the runs of a repeating timer
    Seconds interval = 0;
};

using Key = std::pair<Seconds, std::uint64_t>;

} // namespace

struct TimerQueue::Impl {
    mutable std::mutex mutex;
    std::map<Key, Timer> timers;
    // Grows with every insertion, a repeat put back included, so a later insertion sorts after
    // earlier ones due at the same moment.
    std::uint64_t sequence = 0;

    // Drops the timer whose state is given, wherever it is now (a repeating one moves).
    void remove(const TimerHandle::State* state) {
        Timer dropped; // its task is released outside the lock
        // Declared after dropped, so the lock is released before the dropped task is destroyed.
        std::lock_guard lock(mutex);
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            if (it->second.state.get() == state) {
                dropped = std::move(it->second);
                timers.erase(it);
                break;
            }
        }
    }
};

TimerQueue::TimerQueue()
    : impl_(std::make_shared<Impl>()) {}

TimerQueue::~TimerQueue() {
    clear();
}

TimerHandle TimerQueue::add(Seconds due, Seconds interval, Task task) {
    auto state = std::make_shared<TimerHandle::State>();
    // With no task nothing is queued, and the handle is inactive from the start.
    if (!task) {
        state->finished = true;
        return TimerHandle(state);
    }
    // The raw pointer is only compared, never dereferenced. The weak pointer makes a cancel after
    // the queue is gone do nothing.
    state->onCancel = [weak = std::weak_ptr<Impl>(impl_), raw = state.get()] {
        if (auto impl = weak.lock()) impl->remove(raw);
    };
    std::lock_guard lock(impl_->mutex);
    impl_->timers.emplace(Key{due, impl_->sequence++},
                          Timer{state, std::make_shared<Task>(std::move(task)), interval > 0 ? interval : 0});
    return TimerHandle(state);
}

std::optional<TimerQueue::Due> TimerQueue::popDue(Seconds limit, std::uint64_t sequenceLimit,
                                                  Seconds notBefore) {
    std::lock_guard lock(impl_->mutex);
    auto& timers = impl_->timers;
    for (auto it = timers.begin(); it != timers.end() && it->first.first <= limit;) {
        // Entries at or after sequenceLimit are passed over, not removed. A caller that read
        // nextSequence() beforehand thus leaves out timers added since, repeats put back here
        // included.
        if (it->first.second >= sequenceLimit) {
            ++it;
            continue;
        }
        if (it->second.state->cancelled) {
            it = timers.erase(it);
            continue;
        }
        const Seconds due = it->first.first;
        Timer timer = std::move(it->second);
        timers.erase(it);
        if (timer.interval > 0) {
            // The task is copied, because the queued timer keeps it for later runs.
            Due result{*timer.task, due};
            // Scheduled again before it runs, so that its own task may cancel it.
            Seconds next = due + timer.interval;
            // For example, due 10, interval 5 and notBefore 22 give 22, not 15, so an overdue
            // timer is not run once for each missed interval.
            if (next < notBefore) next = notBefore;
            timers.emplace(Key{next, impl_->sequence++}, std::move(timer));
            return result;
        }
        timer.state->finished = true;
        return Due{std::move(*timer.task), due};
    }
    return std::nullopt;
}

std::optional<Seconds> TimerQueue::nextDue() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->timers.empty()) return std::nullopt;
    return impl_->timers.begin()->first.first;
}

std::uint64_t TimerQueue::nextSequence() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->sequence;
}

size_t TimerQueue::size() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->timers.size();
}

// The map is swapped out under the lock, and its tasks are destroyed when dropped goes out of
// scope, after the lock is released.
void TimerQueue::clear() {
    std::map<Key, Timer> dropped;
    {
        std::lock_guard lock(impl_->mutex);
        dropped.swap(impl_->timers);
    }
    for (auto& [key, timer] : dropped)
        timer.state->finished = true;
}

} // namespace platform
