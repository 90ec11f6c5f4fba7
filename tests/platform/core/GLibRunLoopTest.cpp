/*
 * Checks the GLib-backed RunLoop: posts from other threads run on the loop thread in order, and
 * overdue timers fire in due order. It also covers repeating timers, the wall and monotonic
 * clocks, runSync from a worker, and which thread owns a loop. Each test except the last uses its
 * own GMainContext through PrivateGLibLoop, and the last step of each test calls quit so that run
 * returns.
 */
#include "platform/RunLoop.hpp"

#include <atomic>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// A loop on a private context, so that the default context of the process is left alone.
struct PrivateGLibLoop {
    GMainContext* context = g_main_context_new();
    std::shared_ptr<RunLoop> loop = makeGLibRunLoop(context);
    // The loop made from the context is released before the test's reference to the context is
    // dropped.
    ~PrivateGLibLoop() {
        loop.reset();
        g_main_context_unref(context);
    }
};

} // namespace

TEST(GLibRunLoop, PostsFromThreadsRunOnTheLoopThreadInOrderAndQuitEndsRun) {
    PrivateGLibLoop g;
    RunLoop& loop = *g.loop;
    EXPECT_TRUE(loop.isLoopThread()); // its creator, until someone runs it

    // seen needs no lock because every push happens in closures that run on the loop thread.
    std::vector<int> seen;
    std::atomic<bool> allOnLoop{true};
    std::thread poster([&] {
        EXPECT_FALSE(loop.isLoopThread());
        for (int i = 0; i < 100; ++i)
            loop.post([&, i] {
                if (!loop.isLoopThread()) allOnLoop = false;
                seen.push_back(i);
                if (i == 99) loop.quit();
            });
    });
    loop.run();
    poster.join();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(allOnLoop);
}

TEST(GLibRunLoop, OverdueTimersFireInDueOrderAndCancelledOnesDoNot) {
    PrivateGLibLoop g;
    RunLoop& loop = *g.loop;
    std::vector<std::string> order;
    const double start = loop.monotonic();
    loop.after(0.03, [&] {
        order.push_back("b");
        loop.quit();
    });
    loop.after(0.01, [&] { order.push_back("a"); });
    TimerHandle cancelled = loop.after(0.02, [&] { order.push_back("cancelled"); });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.active());
    // The loop is late: "b" and "a" are both overdue when it starts, and still run in due order.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    loop.run();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_GE(loop.monotonic() - start, 0.03);
}

TEST(GLibRunLoop, RepeatingTimerRunsUntilCancelled) {
    PrivateGLibLoop g;
    RunLoop& loop = *g.loop;
    int ticks = 0;
    // The timer cancels itself from inside its third tick. The later quit leaves 20 ms, four
    // periods, in which a fourth tick would show.
    TimerHandle repeating = loop.every(0.005, [&] {
        if (++ticks < 3) return;
        repeating.cancel();
        loop.after(0.02, [&] { loop.quit(); }); // time for a wrongly remaining tick to show
    });
    loop.run();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(repeating.active());
}

TEST(GLibRunLoop, ClocksAreWallAndMonotonicSeconds) {
    PrivateGLibLoop g;
    const double wall = g.loop->now();
    // now is wall-clock seconds, within 2 seconds of time(); monotonic never goes backwards.
    EXPECT_NEAR(wall, double(std::time(nullptr)), 2.0);
    const double a = g.loop->monotonic();
    const double b = g.loop->monotonic();
    EXPECT_LE(a, b);
}

TEST(GLibRunLoop, RunSyncFromAnotherThreadRunsOnTheLoop) {
    PrivateGLibLoop g;
    RunLoop& loop = *g.loop;
    std::atomic<bool> onLoop{false};
    std::thread worker([&] {
        // runSync returns only after the closure has run on the loop, which is started by run
        // below. Only then is quit posted.
        loop.runSync([&] { onLoop = loop.isLoopThread(); });
        loop.post([&] { loop.quit(); });
    });
    loop.run();
    worker.join();
    EXPECT_TRUE(onLoop);
}

// A default loop made on a worker thread still belongs to the process's first thread and not to
// its maker.
TEST(GLibRunLoop, TheDefaultLoopBelongsToTheFirstThreadWhoeverMakesIt) {
    std::shared_ptr<RunLoop> loop;
    std::thread([&] { loop = makeGLibRunLoop(); }).join();
    EXPECT_TRUE(loop->isLoopThread()); // the test body runs on the process's first thread
    bool fromWorker = true;
    std::thread([&] { fromWorker = loop->isLoopThread(); }).join();
    EXPECT_FALSE(fromWorker);
}
