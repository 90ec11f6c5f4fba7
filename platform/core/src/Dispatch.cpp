/*
 * Runs tasks off the calling thread in two ways. dispatchBackground hands each task to a
 * process-wide pool of worker threads, or runs it at once when inline mode is set. OperationQueue
 * runs its operations one at a time, in the order added, through dispatchBackground. A queue keeps
 * its state in a shared Impl, and each drain task holds its own reference to it, so that state
 * outlives the queue object while a drain runs. The running flag allows at most one drain per
 * queue, which is what keeps operations serial.
 */
#include "platform/Dispatch.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

// A fixed set of threads that never exit, taking tasks from one FIFO deque; add wakes one waiting
// thread.
class ThreadPool {
public:
    explicit ThreadPool(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] { work(); });
    }

    void add(Task task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }

private:
    void work() {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                // The predicate guards against spurious wakeups. The task is moved out and run
                // after the lock is released, so other workers can take tasks meanwhile.
                ready_.wait(lock, [this] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            if (task) task();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    std::vector<std::thread> threads_;
};

// Never destroyed: its threads live until the process ends, and work may still be queued from
// static destructors at exit.
ThreadPool& pool() {
    // At least two threads, even when hardware_concurrency reports 0 or 1.
    static auto* shared = new ThreadPool(std::max(2u, std::thread::hardware_concurrency()));
    return *shared;
}

// When true, dispatchBackground runs each task on the caller's thread; it is set through
// setBackgroundInline.
std::atomic<bool> backgroundInline{false};

} // namespace

void dispatchBackground(Task task) {
    if (!task) return;
    if (backgroundInline) {
        task();
        return;
    }
    pool().add(std::move(task));
}

void setBackgroundInline(bool inlineMode) {
    backgroundInline = inlineMode;
}

struct OperationQueue::Impl : std::enable_shared_from_this<Impl> {
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::deque<Task> queued;
    bool running = false;   // a worker is scheduled or draining
    bool executing = false; // an operation is running now
    bool suspended = false;

    // Starts the worker unless one is running; it takes operations one by one until none is left.
    void start(std::unique_lock<std::mutex>& lock) {
        // There is nothing to start when a drain is already scheduled, the queue is suspended, or
        // nothing is queued.
        if (running || suspended || queued.empty()) return;
        running = true;
        // The lock is dropped around dispatchBackground because in inline mode drain runs right
        // here and takes this same mutex.
        lock.unlock();
        dispatchBackground([self = shared_from_this()] { self->drain(); });
        lock.lock();
    }

    void drain() {
        for (;;) {
            Task operation;
            {
                std::lock_guard lock(mutex);
                // executing is cleared at the top of each round, so operationCount stops counting
                // the operation that just finished.
                executing = false;
                if (suspended || queued.empty()) {
                    // Clearing running under the lock lets the next add or resume start a new
                    // drain. idle wakes the destructor and waitUntilAllFinished.
                    running = false;
                    idle.notify_all();
                    return;
                }
                operation = std::move(queued.front());
                queued.pop_front();
                executing = true;
            }
            if (operation) operation();
        }
    }
};

OperationQueue::OperationQueue()
    : impl_(std::make_shared<Impl>()) {}

// Pending operations are dropped, and the destructor blocks until a drain in progress ends; an
// operation already executing is not interrupted. dropped is declared before lock, so the dropped
// tasks are destroyed after the mutex is released.
OperationQueue::~OperationQueue() {
    std::deque<Task> dropped;
    std::unique_lock lock(impl_->mutex);
    dropped.swap(impl_->queued);
    impl_->idle.wait(lock, [this] { return !impl_->running; });
}

void OperationQueue::add(Task operation) {
    if (!operation) return;
    std::unique_lock lock(impl_->mutex);
    impl_->queued.push_back(std::move(operation));
    impl_->start(lock);
}

size_t OperationQueue::operationCount() const {
    std::lock_guard lock(impl_->mutex);
    // A running operation counts as one; for example, three queued while one runs gives 4.
    return impl_->queued.size() + (impl_->executing ? 1 : 0);
}

void OperationQueue::setSuspended(bool suspended) {
    std::unique_lock lock(impl_->mutex);
    impl_->suspended = suspended;
    // Resuming restarts draining if operations wait. Suspending takes effect only after the
    // current operation, since drain checks the flag between operations.
    impl_->start(lock);
}

bool OperationQueue::suspended() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->suspended;
}

void OperationQueue::cancelAll() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(impl_->mutex);
        dropped.swap(impl_->queued);
    }
    // Dropped outside the lock: an operation's captures may add to this queue when destroyed.
}

void OperationQueue::waitUntilAllFinished() {
    std::unique_lock lock(impl_->mutex);
    // Returns once no drain is running and either nothing is queued or the queue is suspended, so
    // a suspended queue with work still waiting does not block the caller forever.
    impl_->idle.wait(lock, [this] { return !impl_->running && (impl_->queued.empty() || impl_->suspended); });
}

} // namespace platform
