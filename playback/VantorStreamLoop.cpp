/*
 * A mutex-guarded task queue that one thread serves in time slices. post() and interrupt() change
 * state under the lock and wake that thread, and runFor() pops and runs tasks until the deadline
 * passes, an interrupt arrives, or no sources and no tasks remain.
 */
#include "playback/VantorStreamLoop.hpp"

#include <chrono>

void VantorStreamLoop::post(std::function<void()> task) {
    {
        std::lock_guard guard(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void VantorStreamLoop::interrupt() {
    {
        std::lock_guard guard(mutex_);
        interrupted_ = true;
    }
    wake_.notify_one();
}

void VantorStreamLoop::setSources(int count) {
    std::lock_guard guard(mutex_);
    sources_ = count;
}

bool VantorStreamLoop::runFor(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock guard(mutex_);
            // Checked on every pass, so queued tasks still drain after the sources drop to zero,
            // and only then does the loop report false.
            if (sources_ == 0 && tasks_.empty()) return false;
            if (!wake_.wait_until(guard, deadline, [&] { return !tasks_.empty() || interrupted_; }))
                return true;
            // An interrupt wins over queued tasks, which stay queued for the next slice; clearing
            // the flag makes one interrupt end just one slice.
            if (interrupted_) {
                interrupted_ = false;
                return true;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Run outside the lock, so a task may call post() without deadlocking on the non-recursive
        // mutex.
        task();
    }
}
