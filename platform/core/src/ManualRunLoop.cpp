/*
 * A run loop driven by hand on a virtual clock. Posted tasks and timers run only when
 * runUntilIdle, advance or runUntil is called, on the caller's thread. The clock moves only
 * through advance or when a timer due later than now is run, so timed behaviour repeats exactly.
 * Posted tasks wait in a deque under the Impl mutex, and timers wait in a TimerQueue. The wall
 * clock is the monotonic clock plus an offset that setNow adjusts. ScopedManualRunLoop installs
 * one as the main loop for its lifetime and then restores the previous loop.
 */
#include "platform/ManualRunLoop.hpp"

#include "MainLoop.hpp"
#include "TimerQueue.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// A repeating timer with no interval would fire forever at one virtual moment.
constexpr Seconds MinimumInterval = 0.001;

} // namespace

struct ManualRunLoop::Impl {
    // The constructing thread is the one isLoopThread treats as the loop thread.
    std::thread::id owner = std::this_thread::get_id();
    mutable std::mutex mutex;
    std::condition_variable posted;
    std::deque<Task> tasks;
    TimerQueue timers;
    Seconds monotonic = 0;
    double wallOffset = 0; // virtual wall clock minus virtual monotonic clock
    bool closed = false;

    bool runOnePosted() {
        Task task;
        {
            // The task is moved out and run after the lock is released, so it can post further
            // tasks without deadlock.
            std::lock_guard lock(mutex);
            if (tasks.empty()) return false;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        if (task) task();
        return true;
    }

    // Runs the first timer due at or before limit, moving the clock to its moment; false if none.
    bool runOneTimer(Seconds limit) {
        auto due = timers.popDue(limit);
        if (!due) return false;
        {
            std::lock_guard lock(mutex);
            // The clock only moves forward; a timer that was already overdue leaves it unchanged.
            if (due->due > monotonic) monotonic = due->due;
        }
        due->task();
        return true;
    }

    Seconds now() const {
        std::lock_guard lock(mutex);
        return monotonic;
    }

    TimerHandle schedule(Seconds delay, Task task, Seconds interval) {
        bool refused;
        {
            std::lock_guard lock(mutex);
            refused = closed;
        }
        if (refused) task = nullptr; // an inactive handle
        // A negative delay counts as zero. The due time is relative to the virtual clock, so at
        // 5.0 a delay of 2 is due at 7.0.
        return timers.add(now() + (delay > 0 ? delay : 0), interval, std::move(task));
    }
};

ManualRunLoop::ManualRunLoop(double startEpoch)
    : impl_(std::make_unique<Impl>()) {
    impl_->wallOffset = startEpoch;
}

ManualRunLoop::~ManualRunLoop() = default;

void ManualRunLoop::post(Task task) {
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->closed) {
            impl_->tasks.push_back(std::move(task));
            task = nullptr;
        }
    }
    impl_->posted.notify_all();
    // A refused task is released here, outside the lock.
}

TimerHandle ManualRunLoop::after(Seconds delay, Task task) {
    return impl_->schedule(delay, std::move(task), 0);
}

TimerHandle ManualRunLoop::every(Seconds interval, Task task) {
    // Written as a negated test so that NaN also becomes the minimum.
    if (!(interval >= MinimumInterval)) interval = MinimumInterval;
    return impl_->schedule(interval, std::move(task), interval);
}

double ManualRunLoop::now() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->wallOffset + impl_->monotonic;
}

double ManualRunLoop::monotonic() const {
    return impl_->now();
}

bool ManualRunLoop::isLoopThread() const {
    return std::this_thread::get_id() == impl_->owner;
}

size_t ManualRunLoop::runUntilIdle() {
    size_t count = 0;
    for (;;) {
        // Posted tasks are taken before timers. Only timers due by the current virtual time run,
        // so the clock never moves here.
        if (impl_->runOnePosted() || impl_->runOneTimer(impl_->now())) {
            ++count;
            continue;
        }
        return count;
    }
}

void ManualRunLoop::advance(Seconds seconds) {
    runUntilIdle();
    // The target is fixed before any timer runs. At 10 s, advance(3) runs timers due by 13 s in
    // due order, draining posted work after each, then sets the clock to 13.
    const Seconds target = impl_->now() + (seconds > 0 ? seconds : 0);
    while (impl_->runOneTimer(target))
        runUntilIdle();
    {
        std::lock_guard lock(impl_->mutex);
        // The clock reaches the target even when no timer was due there, and never moves
        // backwards.
        if (impl_->monotonic < target) impl_->monotonic = target;
    }
    runUntilIdle();
}

void ManualRunLoop::setNow(double epoch) {
    std::lock_guard lock(impl_->mutex);
    // Only the offset changes, so monotonic time is unaffected: at monotonic 4, setNow(100) makes
    // now() return 100, and 104 after advance(4).
    impl_->wallOffset = epoch - impl_->monotonic;
}

bool ManualRunLoop::runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    // The condition may turn true on another thread without anything being posted here (a stream
    // thread's state), so it is asked again at least this often.
    constexpr auto kRecheck = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        runUntilIdle();
        // A null predicate never succeeds, so the call runs until the limit.
        if (pred && pred()) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::unique_lock lock(impl_->mutex);
        // Wakes early when a task is posted, and otherwise rechecks the predicate after at most
        // kRecheck.
        impl_->posted.wait_until(lock, std::min(deadline, now + kRecheck),
                                 [&] { return !impl_->tasks.empty(); });
    }
}

size_t ManualRunLoop::pendingTimers() const {
    return impl_->timers.size();
}

void ManualRunLoop::shutdown() {
    std::deque<Task> tasks;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->closed = true;
        // The pending tasks are destroyed when shutdown returns, outside the lock. After closed is
        // set, later posts and timers are refused.
        tasks.swap(impl_->tasks);
    }
    impl_->timers.clear();
    impl_->posted.notify_all();
}

ScopedManualRunLoop::ScopedManualRunLoop()
    : loop_(std::make_shared<ManualRunLoop>()) {
    std::shared_ptr<RunLoop> installed = loop_;
    previous_ = detail::exchangeMainLoop(std::move(installed));
}

ScopedManualRunLoop::~ScopedManualRunLoop() {
    detail::exchangeMainLoop(std::move(previous_));
    // The previous main loop is restored first; shutdown then closes this loop and drops its
    // pending tasks and timers.
    loop_->shutdown();
}

} // namespace platform
