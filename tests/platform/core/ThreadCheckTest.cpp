// The thread rules and invariants hold in every build: this test is built like the client, with
// assert() compiled out, and a broken rule still ends the program naming its caller.
#include "platform/ThreadCheck.hpp"

#include "platform/ManualRunLoop.hpp"

#include <future>
#include <glib.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

void entryPointOfAModel() {
    platform::assertMainThread();
}

void keepsItsCount(int count) {
    platform::check(count >= 0, "a count is never negative");
}

bool askedFromAnotherThread() {
    bool answer = true;
    std::thread([&] { answer = platform::isMainThread(); }).join();
    return answer;
}

TEST(ThreadCheckDeathTest, ACallOffTheMainThreadAbortsNamingItsCaller) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::ScopedManualRunLoop loop;
            std::thread([] { entryPointOfAModel(); }).join();
        },
        "Thread rule broken: .*entryPointOfAModel.* runs on the main thread only");
}

TEST(ThreadCheckDeathTest, ABrokenInvariantAbortsNamingTheRuleAndTheCaller) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    keepsItsCount(0);
    EXPECT_DEATH(keepsItsCount(-1), "Invariant broken: a count is never negative, in .*keepsItsCount");
}

// Each thread keeps its answer until the main loop changes; a swap or a run must be seen at once.
TEST(ThreadCheck, TheMainThreadFollowsTheLoopThatIsMain) {
    {
        platform::ScopedManualRunLoop loop;
        entryPointOfAModel();
        EXPECT_TRUE(platform::isMainThread());
        EXPECT_FALSE(askedFromAnotherThread());
    }
    {
        // A loop made on another thread has that thread as its loop thread.
        std::shared_ptr<platform::ManualRunLoop> elsewhere;
        std::thread([&] { elsewhere = std::make_shared<platform::ManualRunLoop>(); }).join();
        platform::RunLoop::setMain(elsewhere);
        EXPECT_FALSE(platform::isMainThread());
        platform::RunLoop::setMain(nullptr);
    }
    {
        // A GLib loop belongs to its creator until another thread runs it.
        GMainContext* context = g_main_context_new();
        auto glib = platform::makeGLibRunLoop(context);
        platform::RunLoop::setMain(glib);
        EXPECT_TRUE(platform::isMainThread());
        std::promise<bool> runnerIsMain;
        glib->post([&] { runnerIsMain.set_value(platform::isMainThread()); });
        std::thread runner([&] { glib->run(); });
        EXPECT_TRUE(runnerIsMain.get_future().get());
        EXPECT_FALSE(platform::isMainThread());
        glib->quit();
        runner.join();
        platform::RunLoop::setMain(nullptr);
        glib.reset();
        g_main_context_unref(context);
    }
    platform::ScopedManualRunLoop loop;
    EXPECT_TRUE(platform::isMainThread());
}

} // namespace
