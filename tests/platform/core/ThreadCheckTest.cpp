// "Main thread only" is checked in tests: a call from another thread ends the program and names
// its caller; on the main thread, or with the checks off, nothing happens.
#include "platform/ThreadCheck.hpp"

#include "platform/ManualRunLoop.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace {

void entryPointOfAModel() {
    platform::assertMainThread();
}

TEST(ThreadCheckDeathTest, ACallOffTheMainThreadAbortsNamingItsCaller) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(platform::threadChecksEnabled()) << "the test main turns the checks on";
    EXPECT_DEATH(
        {
            platform::ScopedManualRunLoop loop;
            std::thread([] { entryPointOfAModel(); }).join();
        },
        "Thread rule broken: .*entryPointOfAModel.* runs on the main thread only");
}

TEST(ThreadCheck, TheMainThreadAndDisabledChecksPass) {
    platform::ScopedManualRunLoop loop;
    entryPointOfAModel();
    platform::setThreadChecks(false);
    std::thread([] { entryPointOfAModel(); }).join();
    platform::setThreadChecks(true);
}

} // namespace
