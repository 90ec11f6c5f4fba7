/*
 * Checks the platform log: log and logf write whole lines, and a LogCapture records every line
 * logged during its lifetime. Its text, contains and count let tests look for messages. Captures
 * can nest, and each sees the lines logged while it exists.
 */
#include "platform/Log.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

TEST(Log, CaptureSeesWholeLinesAndCountsLinesContainingText) {
    LogCapture capture;
    log("first line");
    // count counts lines containing the text: "first line" and "second line" match "line", the
    // third does not, giving 2.
    log("second line\n"); // one trailing newline is the line's end, not an empty line
    logf("number %d of %s", 3, "three");
    EXPECT_EQ(capture.text(), "first line\nsecond line\nnumber 3 of three\n");
    EXPECT_TRUE(capture.contains("second"));
    EXPECT_EQ(capture.count("line"), 2u);
    EXPECT_EQ(capture.count("absent"), 0u);
}

TEST(Log, LongFormattedLinesAreNotCut) {
    LogCapture capture;
    const std::string longText(3000, 'x');
    // The formatted line of 3002 characters must come through whole, followed by one newline.
    logf("<%s>", longText.c_str());
    EXPECT_EQ(capture.text(), "<" + longText + ">\n");
}

TEST(Log, LinesFromManyThreadsNeverInterleave) {
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            const std::string line = "thread " + std::to_string(t) + " " + std::string(200, char('a' + t));
            for (int i = 0; i < 100; ++i)
                log(line);
        });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < 4; ++t) {
        const std::string line = "thread " + std::to_string(t) + " " + std::string(200, char('a' + t));
        EXPECT_EQ(capture.count(line), 100u);
    }
    EXPECT_EQ(capture.count("thread"), 400u);
}

// Both captures see "both". After the inner one ends, the outer one goes on recording.
TEST(Log, CaptureEndsWithItsLifetime) {
    auto outer = std::make_unique<LogCapture>();
    {
        LogCapture inner;
        log("both");
        EXPECT_TRUE(inner.contains("both"));
    }
    log("outer only");
    EXPECT_EQ(outer->text(), "both\nouter only\n");
}
