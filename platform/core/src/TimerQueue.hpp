#pragma once
// The timers of one loop, ordered by due moment and then by scheduling order, so that timers due at
// the same moment (or overdue together) run in the order they were scheduled. Thread-safe.

#include "platform/RunLoop.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace platform {

class TimerQueue {
public:
    TimerQueue();
    ~TimerQueue();
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // interval > 0 makes a repeating timer. Cancelling the handle drops the task at once.
    TimerHandle add(Seconds due, Seconds interval, Task task);

    struct Due {
        Task task;
        Seconds due = 0;
    };
    // Takes the first timer due at or before limit and scheduled before sequenceLimit. A repeating
    // timer is scheduled again at due + interval, but not before notBefore.
    std::optional<Due> popDue(Seconds limit,
                              std::uint64_t sequenceLimit = std::numeric_limits<std::uint64_t>::max(),
                              Seconds notBefore = -std::numeric_limits<Seconds>::infinity());
    std::optional<Seconds> nextDue() const;
    std::uint64_t nextSequence() const;
    size_t size() const;
    void clear(); // every handle becomes inactive

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace platform
