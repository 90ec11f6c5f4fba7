#include "demo/GrowingTaskQueue.hpp"

namespace demo {

GrowingTaskQueue::GrowingTaskQueue(size_t maxThreads)
    : maxThreads_(maxThreads) {}

GrowingTaskQueue::~GrowingTaskQueue() {
    shutdown();
}

void GrowingTaskQueue::enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        if (shutdown_) return;
        jobs_.push_back(std::move(fn));
        // Past the bound, connections wait for a worker rather than exhausting the machine.
        if (idle_ < jobs_.size() && threads_.size() < maxThreads_) threads_.emplace_back([this] { work(); });
    }
    ready_.notify_one();
}

void GrowingTaskQueue::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
        threads.swap(threads_);
    }
    ready_.notify_all();
    for (auto& thread : threads)
        thread.join();
}

void GrowingTaskQueue::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            ready_.wait(lock, [this] { return shutdown_ || !jobs_.empty(); });
            --idle_;
            // Connections already accepted are still served, so none is dropped without an answer.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace demo
