/*
 * Checks the platform dispatch layer. dispatchBackground runs work off the main thread and post
 * brings results back to the run loop. An inline mode runs background work on the caller.
 * OperationQueue runs operations one at a time in FIFO order, with counting, suspending,
 * cancelling and a destructor that waits. Gate holds an operation inside its body until the test
 * releases it.
 */
#include "platform/Dispatch.hpp"

#include "platform/ManualRunLoop.hpp"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Holds operations until the test lets them go.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock lock(mutex);
        // The predicate guards against spurious wakeups and against a release that came before the
        // wait.
        cv.wait(lock, [&] { return open; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

} // namespace

// results is a plain int because it is changed only inside posted closures, which run on the loop
// thread. offMain is changed from background threads and so is atomic.
TEST(Dispatch, BackgroundWorkRunsOffTheMainThreadAndResultsComeBackWithPost) {
    ScopedManualRunLoop loop;
    std::atomic<int> offMain{0};
    int results = 0;
    for (int i = 0; i < 20; ++i)
        dispatchBackground([&] {
            if (!isMainThread()) ++offMain;
            post([&] { ++results; });
        });
    // runUntil returns false if the count is not reached within 10 seconds.
    EXPECT_TRUE(loop->runUntil([&] { return results == 20; }, std::chrono::seconds(10)));
    EXPECT_EQ(offMain, 20);
}

// In inline mode ranOn is set before dispatchBackground returns. The mode is switched off at once
// so that later tests get real threads.
TEST(Dispatch, InlineModeRunsOnTheCaller) {
    setBackgroundInline(true);
    std::thread::id ranOn;
    dispatchBackground([&] { ranOn = std::this_thread::get_id(); });
    setBackgroundInline(false);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Each operation records the highest number running at once. compare_exchange_weak reloads seen on
// failure, and the loop stops once seen is at least now.
TEST(OperationQueue, RunsOneAtATimeInFifoOrder) {
    OperationQueue queue;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0}, maxRunning{0};
    for (int i = 0; i < 50; ++i)
        queue.add([&, i] {
            const int now = ++running;
            int seen = maxRunning;
            while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
            }
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    queue.waitUntilAllFinished();
    EXPECT_EQ(queue.operationCount(), 0u);
    EXPECT_EQ(maxRunning, 1);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

// The first operation blocks on the gate. The busy-wait on started ensures the count is taken
// while it is running, not merely queued.
TEST(OperationQueue, CountsQueuedAndRunningAndHonoursSuspendAndCancelAll) {
    OperationQueue queue;
    Gate gate;
    std::atomic<int> ran{0};
    std::atomic<bool> started{false};
    queue.add([&] {
        started = true;
        gate.wait();
        ++ran;
    });
    queue.add([&] { ++ran; });
    queue.add([&] { ++ran; });
    EXPECT_EQ(queue.operationCount(), 3u);
    while (!started)
        std::this_thread::yield();
    EXPECT_EQ(queue.operationCount(), 3u); // two queued, one running

    queue.setSuspended(true);
    EXPECT_TRUE(queue.suspended());
    gate.release();
    // While suspended, waitUntilAllFinished returns once the running operation ends, without
    // starting the queued ones.
    queue.waitUntilAllFinished(); // the running one finishes; the queued ones wait
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(queue.operationCount(), 2u);

    queue.setSuspended(false);
    queue.waitUntilAllFinished();
    EXPECT_EQ(ran, 3);

    queue.setSuspended(true);
    queue.add([&] { ++ran; });
    // cancelAll drops the operation that suspension kept from starting, so it never runs after
    // resuming.
    queue.cancelAll();
    EXPECT_EQ(queue.operationCount(), 0u);
    queue.setSuspended(false);
    queue.waitUntilAllFinished();
    EXPECT_EQ(ran, 3);
}

// In inline mode an operation added from inside another runs after the outer one returns, giving
// the order 1 then 2.
TEST(OperationQueue, InlineModeRunsOperationsAddedByAnOperationAfterIt) {
    setBackgroundInline(true);
    OperationQueue queue;
    std::vector<int> order;
    queue.add([&] {
        queue.add([&] { order.push_back(2); });
        order.push_back(1);
    });
    setBackgroundInline(false);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.operationCount(), 0u);
}

// The releaser opens the gate only 10 ms later, so the queue's destructor has to block until the
// first operation ends. ran staying at 1 shows the second operation, worth 100, was dropped. The
// gate lives outside the scope, so the releaser can still use it after the queue is gone.
TEST(OperationQueue, DestructorWaitsForTheRunningOperationAndDropsTheRest) {
    std::atomic<int> ran{0};
    Gate gate;
    std::atomic<bool> started{false};
    std::thread releaser;
    {
        OperationQueue queue;
        queue.add([&] {
            started = true;
            gate.wait();
            ++ran;
        });
        queue.add([&] { ran += 100; });
        while (!started)
            std::this_thread::yield();
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            gate.release();
        });
    }
    EXPECT_EQ(ran, 1);
    releaser.join();
}
