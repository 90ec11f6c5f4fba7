/*
 * Tests KRImageQ, the shared queue that loads images from addresses, never more than
 * MaxConcurrentLoads at once, and answers on the main thread; its opQ also runs plain blocks. The
 * queue helper asks for a screen-wide bound and records in an Answer whether the callback ran, its
 * image and its thread. The destructor resets the shared queue so counters such as peakLoads start
 * over in each test.
 */
#include "radio/images/KRImageQ.hpp"

#include "ImageLoadFixture.hpp"

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

class KRImageQTest : public ImageLoadFixture {
protected:
    ~KRImageQTest() override { KRImageQ::resetSharedQ(); }

    // Filled in one assignment by the callback; called stays false for a load that never answers.
    struct Answer {
        bool called = false;
        ui::ImagePtr image;
        bool onMainThread = false;
    };
    // The returned item lets a test cancel the load. The callback writes into answer by reference,
    // so each Answer must outlive its load; the tests size their vectors up front so elements
    // never move.
    std::shared_ptr<KRImageQItem> queue(const std::string& url, Answer& answer) {
        return KRImageQ::queueImageFromUrl(url, KRImageBound::screenWide(),
                                           [&answer](const ui::ImagePtr& image) {
                                               answer = {true, image, platform::isMainThread()};
                                           });
    }
};

// The second load, made after the server stopped, still gets the 12-wide image, so the first
// answer was kept on disk in the temporary app root.
TEST_F(KRImageQTest, LoadsOnTheMainThreadAndKeepsTheImageForWhenTheServerIsGone) {
    const std::string url = serve("/a.png", 12);
    Answer first;
    queue(url, first);
    ASSERT_TRUE(waitFor([&] { return first.called; }));
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->pixelWidth(), 12);
    EXPECT_TRUE(first.onMainThread);

    server.stop();
    Answer second;
    queue(url, second);
    ASSERT_TRUE(waitFor([&] { return second.called; }));
    ASSERT_TRUE(second.image);
    EXPECT_EQ(second.image->pixelWidth(), 12);
}

// A 404, an HTML page, a truncated PNG and an ftp address each still call back, but with no image.
TEST_F(KRImageQTest, WhatIsNoWholeImageGivesNothing) {
    const std::string png = pngBytes(16, 16);
    const std::map<std::string, testsupport::TestRoute> routes = {
        {"/404.png", {.status = 404, .body = "<html>Not found</html>", .contentType = "text/html"}},
        {"/page.png", {.body = "<html>Maintenance</html>", .contentType = "text/html"}},
        {"/cut.png", {.body = png, .contentType = "image/png", .cutAfter = png.size() / 2}},
    };
    std::map<std::string, Answer> answers;
    for (const auto& [path, route] : routes) {
        server.route(path, route);
        queue(server.url(path), answers[path]);
    }
    Answer refused;
    queue("ftp://127.0.0.1/x.png", refused);
    ASSERT_TRUE(waitFor([&] {
        return refused.called &&
               std::all_of(answers.begin(), answers.end(), [](auto& a) { return a.second.called; });
    }));
    for (const auto& [path, answer] : answers)
        EXPECT_FALSE(answer.image) << path;
    EXPECT_FALSE(refused.image);
}

// Every route hangs, so exactly MaxConcurrentLoads requests reach the server. Then all twenty
// loads are cancelled, waiting ones first, and the routes are released. No callback may run, the
// request count must not grow, and the slots must return.
TEST_F(KRImageQTest, CancelledLoadsNeverAnswerAndWaitingOnesNeverStart) {
    std::vector<Answer> answers(20);
    std::vector<std::shared_ptr<KRImageQItem>> items;
    auto path = [](size_t i) { return "/held" + std::to_string(i) + ".png"; };
    // The server holds every request until it is released: the loads on the wire are the ones the
    // queue's limit let start, however slowly the machine runs.
    for (size_t i = 0; i < answers.size(); ++i) {
        server.route(path(i), {.hang = true});
        items.push_back(queue(server.url(path(i)), answers[i]));
    }
    auto requested = [&] {
        size_t count = 0;
        for (size_t i = 0; i < answers.size(); ++i)
            count += server.hits(path(i));
        return count;
    };
    // Waits until the held requests on the wire equal the bound.
    ASSERT_TRUE(waitFor([&] { return requested() == KRImageQ::MaxConcurrentLoads; }));
    // The waiting loads go first: a running load's cancel hands its slot on at once, on another
    // thread, to the next load still waiting.
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        (*item)->cancel();
    // Released now, the held requests answer loads that no longer wait for them.
    for (size_t i = 0; i < answers.size(); ++i)
        serve(path(i));
    // Waits for opQ to drain, then runs the main loop until the active count reaches zero, so late
    // answers would have had their chance to call back.
    KRImageQ::sharedQ().opQ().waitUntilAllFinished();
    ASSERT_TRUE(waitFor([] { return KRImageQ::sharedQ().activeLoads() == 0; }));
    settle();
    for (const auto& answer : answers)
        EXPECT_FALSE(answer.called);
    // The count still equals the bound, so no waiting load started after the cancels.
    EXPECT_EQ(requested(), KRImageQ::MaxConcurrentLoads);
    EXPECT_EQ(KRImageQ::sharedQ().activeLoads(), 0u);

    // Slots came back: the queue still loads.
    Answer after;
    // A fresh load after all the cancels still succeeds, showing the freed slots are usable.
    queue(serve("/after.png"), after);
    EXPECT_TRUE(waitFor([&] { return after.called && after.image; }));
}

// Three times the bound of loads, each delayed 0.2 s, are queued before three plain blocks. All
// images arrive, the peak equals the bound exactly, and the blocks ran in the order they were
// added.
TEST_F(KRImageQTest, AtMostTheBoundLoadAtOnceAndPlainBlocksKeepTheirOrder) {
    std::vector<Answer> answers(3 * KRImageQ::MaxConcurrentLoads);
    for (size_t i = 0; i < answers.size(); ++i)
        queue(serve("/b" + std::to_string(i) + ".png", 8, 0.2), answers[i]);
    std::vector<int> order;
    // Blocks may run on opQ's threads, so the shared order vector is guarded.
    std::mutex orderMutex;
    for (int i = 0; i < 3; ++i)
        KRImageQ::sharedQ().opQ().add([&, i] {
            std::lock_guard lock(orderMutex);
            order.push_back(i);
        });
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(answers.begin(), answers.end(), [](const Answer& a) { return a.called; });
    }));
    for (const auto& answer : answers)
        EXPECT_TRUE(answer.image);
    EXPECT_EQ(KRImageQ::sharedQ().peakLoads(), KRImageQ::MaxConcurrentLoads);
    KRImageQ::sharedQ().opQ().waitUntilAllFinished();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// A worker with a picture ready queues the refresh that shows it: the first use of the shared
// queue may come from there.
TEST_F(KRImageQTest, AWorkerMayQueueFirst) {
    // Resetting first makes the worker's call the one that creates the shared queue.
    KRImageQ::resetSharedQ();
    const std::string url = serve("/w.png", 8);
    Answer answer;
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        KRImageQ::sharedQ().opQ().add([&ran] { ran = true; });
        queue(url, answer);
    });
    // The worker is joined before the main loop runs, so both its block and its load request were
    // made off the main thread; the answer must still arrive on the main thread.
    worker.join();
    ASSERT_TRUE(waitFor([&] { return answer.called; }));
    EXPECT_TRUE(ran);
    ASSERT_TRUE(answer.image);
    EXPECT_TRUE(answer.onMainThread);
}

} // namespace
