#include "platform/ManualRunLoop.hpp"

#include "MainLoop.hpp"
#include "TimerState.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

struct Timer {
    std::shared_ptr<TimerHandle::State> state;
    Task task;
    Seconds interval = 0; // > 0 for a repeating timer
};

// A repeating timer with no interval would fire forever at one virtual moment.
constexpr Seconds MinimumInterval = 0.001;

} // namespace

struct ManualRunLoop::Impl {
    std::thread::id owner = std::this_thread::get_id();
    mutable std::mutex mutex;
    std::condition_variable posted;
    std::deque<Task> tasks;
    // Keyed by (due moment, scheduling order): timers due at the same moment run in the order they
    // were scheduled.
    std::map<std::pair<Seconds, std::uint64_t>, Timer> timers;
    std::uint64_t sequence = 0;
    Seconds monotonic = 0;
    double wallOffset = 0; // virtual wall clock minus virtual monotonic clock
    bool closed = false;

    TimerHandle schedule(Seconds delay, Task task, Seconds interval) {
        auto state = std::make_shared<TimerHandle::State>();
        if (!task) {
            state->finished = true;
            return TimerHandle(state);
        }
        if (delay < 0) delay = 0;
        std::lock_guard lock(mutex);
        if (closed) {
            state->finished = true;
            return TimerHandle(state);
        }
        timers.emplace(std::pair{monotonic + delay, sequence++}, Timer{state, std::move(task), interval});
        return TimerHandle(state);
    }

    bool runOnePosted() {
        Task task;
        {
            std::lock_guard lock(mutex);
            if (tasks.empty()) return false;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        if (task) task();
        return true;
    }

    // Runs the first timer due at or before `limit` (moving the clock to its moment); false if none.
    bool runOneTimer(Seconds limit) {
        Timer timer;
        {
            std::lock_guard lock(mutex);
            while (!timers.empty() && timers.begin()->second.state->cancelled)
                timers.erase(timers.begin());
            if (timers.empty() || timers.begin()->first.first > limit) return false;
            const auto first = timers.begin();
            const Seconds due = first->first.first;
            timer = std::move(first->second);
            timers.erase(first);
            if (due > monotonic) monotonic = due;
            if (timer.interval > 0) {
                // Rescheduled before it runs, so that it may cancel itself from its own task.
                timers.emplace(std::pair{due + timer.interval, sequence++},
                               Timer{timer.state, timer.task, timer.interval});
            } else {
                timer.state->finished = true;
            }
        }
        timer.task();
        return true;
    }

    Seconds now() const {
        std::lock_guard lock(mutex);
        return monotonic;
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
        if (impl_->runOnePosted()) {
            ++count;
            continue;
        }
        if (impl_->runOneTimer(impl_->now())) {
            ++count;
            continue;
        }
        return count;
    }
}

void ManualRunLoop::advance(Seconds seconds) {
    runUntilIdle();
    const Seconds target = impl_->now() + (seconds > 0 ? seconds : 0);
    while (impl_->runOneTimer(target))
        runUntilIdle();
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->monotonic < target) impl_->monotonic = target;
    }
    runUntilIdle();
}

void ManualRunLoop::setNow(double epoch) {
    std::lock_guard lock(impl_->mutex);
    impl_->wallOffset = epoch - impl_->monotonic;
}

bool ManualRunLoop::runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        runUntilIdle();
        if (pred && pred()) return true;
        std::unique_lock lock(impl_->mutex);
        if (!impl_->posted.wait_until(lock, deadline, [&] { return !impl_->tasks.empty(); })) {
            lock.unlock();
            runUntilIdle();
            return pred && pred();
        }
    }
}

size_t ManualRunLoop::pendingTimers() const {
    std::lock_guard lock(impl_->mutex);
    size_t count = 0;
    for (const auto& [key, timer] : impl_->timers)
        if (!timer.state->cancelled) ++count;
    return count;
}

void ManualRunLoop::shutdown() {
    std::deque<Task> tasks;
    std::map<std::pair<Seconds, std::uint64_t>, Timer> timers;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->closed = true;
        tasks.swap(impl_->tasks);
        timers.swap(impl_->timers);
    }
    impl_->posted.notify_all();
    for (auto& [key, timer] : timers)
        timer.state->finished = true;
}

ScopedManualRunLoop::ScopedManualRunLoop()
    : loop_(std::make_shared<ManualRunLoop>()) {
    std::shared_ptr<RunLoop> installed = loop_;
    previous_ = detail::exchangeMainLoop(std::move(installed));
}

ScopedManualRunLoop::~ScopedManualRunLoop() {
    detail::exchangeMainLoop(std::move(previous_));
    loop_->shutdown();
}

} // namespace platform
