#include "platform/RunLoop.hpp"

#include "MainLoop.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex& mainMutex() {
    static std::mutex m;
    return m;
}

// Which thread is the main one changes only when the main loop is swapped or starts or stops running;
// each such change moves the epoch on. A thread keeps its last answer with the epoch it was given
// in, so that isMainThread(), asked by every thread check, is a compare while nothing changes.
std::atomic<std::uint64_t> mainThreadEpoch{1};
thread_local std::uint64_t answeredInEpoch = 0;
thread_local bool answeredMain = false;

// Leaked on purpose: background threads may still post while static objects are torn down at exit.
std::shared_ptr<RunLoop>& mainSlot() {
    static auto* slot = new std::shared_ptr<RunLoop>();
    return *slot;
}

} // namespace

namespace detail {

std::shared_ptr<RunLoop> mainLoopShared() {
    std::lock_guard lock(mainMutex());
    auto& slot = mainSlot();
    if (!slot) slot = makeGLibRunLoop();
    return slot;
}

std::shared_ptr<RunLoop> exchangeMainLoop(std::shared_ptr<RunLoop> loop) {
    std::lock_guard lock(mainMutex());
    auto old = std::exchange(mainSlot(), std::move(loop));
    mainThreadMayHaveChanged();
    return old;
}

void mainThreadMayHaveChanged() {
    mainThreadEpoch.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace detail

RunLoop& RunLoop::main() {
    return *detail::mainLoopShared();
}

void RunLoop::setMain(std::shared_ptr<RunLoop> loop) {
    // The old loop is released outside the lock, in case its dropped tasks touch the main loop.
    auto old = detail::exchangeMainLoop(std::move(loop));
}

void RunLoop::runSync(const Task& task) {
    if (!task) return;
    if (isLoopThread()) {
        task();
        return;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    // Signals when the posted task is gone, run or dropped by a loop that was torn down, so that
    // the caller never waits for a task that will not run.
    struct Signal {
        std::shared_ptr<Done> done;
        ~Signal() {
            std::lock_guard lock(done->mutex);
            done->done = true;
            done->cv.notify_all();
        }
    };
    auto done = std::make_shared<Done>();
    auto signal = std::make_shared<Signal>();
    signal->done = done;
    post([&task, signal = std::move(signal)]() mutable {
        task();
        signal.reset();
    });
    std::unique_lock lock(done->mutex);
    done->cv.wait(lock, [&] { return done->done; });
}

void post(Task task) {
    detail::mainLoopShared()->post(std::move(task));
}

void runOnMainSync(const Task& task) {
    detail::mainLoopShared()->runSync(task);
}

bool isMainThread() {
    const std::uint64_t epoch = mainThreadEpoch.load(std::memory_order_acquire);
    if (answeredInEpoch == epoch) return answeredMain;
    answeredMain = detail::mainLoopShared()->isLoopThread();
    answeredInEpoch = epoch;
    return answeredMain;
}

} // namespace platform
