#include "platform/ManualRunLoop.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

TEST(ManualRunLoop, TimersRunAtTheirMomentAndSameMomentInSchedulingOrder) {
    ManualRunLoop loop;
    std::vector<std::string> order;
    loop.after(2, [&] { order.push_back("b@2"); });
    loop.after(1, [&] { order.push_back("a@1"); });
    loop.after(2, [&] { order.push_back("c@2"); });
    loop.after(0, [&] { order.push_back("now"); });
    loop.after(2.5, [&] { order.push_back("late"); });

    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"now"}));
    loop.advance(2);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "a@1", "b@2", "c@2"}));
    EXPECT_EQ(loop.pendingTimers(), 1u);
    loop.advance(0.5);
    EXPECT_EQ(order.back(), "late");
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST(ManualRunLoop, ClockReadsTheTimerMomentInsideItsTask) {
    ManualRunLoop loop(1000);
    double seenWall = 0, seenMono = -1;
    loop.after(3, [&] {
        seenWall = loop.now();
        seenMono = loop.monotonic();
    });
    loop.advance(10);
    EXPECT_DOUBLE_EQ(seenWall, 1003);
    EXPECT_DOUBLE_EQ(seenMono, 3);
    EXPECT_DOUBLE_EQ(loop.now(), 1010);

    loop.setNow(5000);
    EXPECT_DOUBLE_EQ(loop.now(), 5000);
    EXPECT_DOUBLE_EQ(loop.monotonic(), 10); // the monotonic clock does not jump
}

TEST(ManualRunLoop, RepeatingTimerFiresEachIntervalUntilCancelledFromItsOwnTask) {
    ManualRunLoop loop;
    std::vector<double> fired;
    TimerHandle handle;
    handle = loop.every(1.5, [&] {
        fired.push_back(loop.monotonic());
        if (fired.size() == 3) handle.cancel();
    });
    EXPECT_TRUE(handle.active());
    loop.advance(100);
    EXPECT_EQ(fired, (std::vector<double>{1.5, 3, 4.5}));
    EXPECT_FALSE(handle.active());
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST(ManualRunLoop, CancelBeforeDueAndCopiesShareTheTimer) {
    ManualRunLoop loop;
    int runs = 0;
    TimerHandle handle = loop.after(1, [&] { ++runs; });
    TimerHandle copy = handle;
    copy.cancel();
    copy.cancel(); // idempotent
    EXPECT_FALSE(handle.active());
    TimerHandle().cancel(); // a default handle cancels nothing
    loop.advance(5);
    EXPECT_EQ(runs, 0);

    TimerHandle fired = loop.after(1, [&] { ++runs; });
    loop.advance(1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(fired.active());
    fired.cancel(); // after firing: harmless
}

TEST(ManualRunLoop, CancellingReleasesWhatTheTaskHoldsAtOnce) {
    ManualRunLoop loop;
    auto held = std::make_shared<int>(1);
    TimerHandle once = loop.after(3600, [held] {});
    TimerHandle repeating = loop.every(60, [held] {});
    EXPECT_EQ(held.use_count(), 3);
    once.cancel();
    repeating.cancel();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST(ManualRunLoop, TimerCancelledByAnEarlierTimerAtTheSameMomentDoesNotRun) {
    ManualRunLoop loop;
    bool second = false;
    TimerHandle later;
    loop.after(1, [&] { later.cancel(); });
    later = loop.after(1, [&] { second = true; });
    loop.advance(1);
    EXPECT_FALSE(second);
}

TEST(ManualRunLoop, TimersScheduledFromTasksUseTheMomentTheyWereScheduledAt) {
    ManualRunLoop loop;
    std::vector<double> at;
    loop.after(1, [&] { loop.after(1, [&] { at.push_back(loop.monotonic()); }); });
    loop.advance(1.5);
    EXPECT_TRUE(at.empty());
    loop.advance(0.5);
    EXPECT_EQ(at, (std::vector<double>{2}));
}

TEST(ManualRunLoop, PostedTasksRunInPostingOrderBeforeTimersAndCountIsReturned) {
    ManualRunLoop loop;
    std::vector<int> order;
    loop.after(0, [&] { order.push_back(3); });
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(2); });
    });
    EXPECT_EQ(loop.runUntilIdle(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(loop.runUntilIdle(), 0u);
}

TEST(ManualRunLoop, PostFromOtherThreadsIsDeliveredByRunUntil) {
    ManualRunLoop loop;
    EXPECT_TRUE(loop.isLoopThread());
    constexpr int Threads = 4, PerThread = 200;
    std::vector<std::vector<int>> seen(Threads);
    std::atomic<int> offLoop{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            if (!loop.isLoopThread()) ++offLoop;
            for (int i = 0; i < PerThread; ++i)
                loop.post([&, t, i] { seen[t].push_back(i); });
        });
    const bool done = loop.runUntil(
        [&] {
            size_t total = 0;
            for (auto& s : seen)
                total += s.size();
            return total == Threads * PerThread;
        },
        std::chrono::seconds(10));
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(offLoop, Threads);
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), size_t(PerThread));
        for (int i = 0; i < PerThread; ++i)
            EXPECT_EQ(s[i], i); // per-thread order kept
    }
}

TEST(ManualRunLoop, RunUntilSeesAConditionThatAnotherThreadMakesTrueWithoutPosting) {
    ManualRunLoop loop;
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ready = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(loop.runUntil([&] { return ready.load(); }, std::chrono::seconds(60)));
    worker.join();
    // Not a speed check: it must not sit out the whole limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(ManualRunLoop, RunUntilGivesUpAtTheLimitWithoutMovingTheVirtualClock) {
    ManualRunLoop loop;
    bool fired = false;
    loop.after(1, [&] { fired = true; });
    EXPECT_FALSE(loop.runUntil([] { return false; }, std::chrono::milliseconds(20)));
    EXPECT_FALSE(fired);
    EXPECT_DOUBLE_EQ(loop.monotonic(), 0);
}

TEST(ManualRunLoop, RunSyncFromAnotherThreadWaitsForTheLoopAndInlineOnTheLoop) {
    ManualRunLoop loop;
    int inlineRuns = 0;
    loop.runSync([&] { ++inlineRuns; });
    EXPECT_EQ(inlineRuns, 1);

    std::atomic<bool> ranOnLoop{false}, returned{false};
    std::thread worker([&] {
        loop.runSync([&] { ranOnLoop = loop.isLoopThread(); });
        returned = true;
    });
    EXPECT_TRUE(loop.runUntil([&] { return ranOnLoop.load(); }, std::chrono::seconds(10)));
    worker.join();
    EXPECT_TRUE(returned);
}

TEST(ManualRunLoop, RunSyncFromAnotherThreadReturnsWhenTheLoopShutsDown) {
    auto loop = std::make_shared<ManualRunLoop>();
    std::atomic<bool> ran{false};
    std::thread worker([&] { loop->runSync([&] { ran = true; }); });
    // Whether the worker posts before or after the shutdown, it must not wait for ever.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    loop->shutdown();
    worker.join();
    EXPECT_FALSE(ran);
    loop->post([&] { ran = true; });
    EXPECT_EQ(loop->runUntilIdle(), 0u);
    EXPECT_FALSE(ran);
}

TEST(ScopedManualRunLoop, InstallsItselfAsMainAndRestoresThePreviousLoop) {
    ScopedManualRunLoop outer;
    EXPECT_EQ(&RunLoop::main(), &*outer);
    {
        ScopedManualRunLoop inner;
        EXPECT_EQ(&RunLoop::main(), &*inner);
        int runs = 0;
        post([&] { ++runs; });
        EXPECT_TRUE(isMainThread());
        runOnMainSync([&] { ++runs; }); // inline on the main thread
        EXPECT_EQ(runs, 1);
        inner->runUntilIdle();
        EXPECT_EQ(runs, 2);
    }
    EXPECT_EQ(&RunLoop::main(), &*outer);
}
