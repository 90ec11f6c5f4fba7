/*
 * Tests HttpHitSink delivering hits to a stub collector on a manual run loop: retries with pauses
 * that double after each failure, giving a batch up after its last attempt, dropping the oldest
 * hits when the queue is full, and the analytics client handing hits to the sink on its timer.
 * settle waits until the collector has seen the given number of requests and none is in flight,
 * then drains the loop so the sink has handled the answer.
 */
#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/app/AnalyticsClient.hpp"
#include "radio/app/AnalyticsHttpSink.hpp"

#include <gtest/gtest.h>

namespace {

using analytics::Hit;
using analytics::HttpHitSink;
using testsupport::TestServer;

constexpr std::chrono::seconds WaitLimit{15};

// Events named from first on: hits(3) gives e0, e1 and e2.
std::vector<Hit> hits(int count, int first = 0) {
    std::vector<Hit> out;
    for (int i = first; i < first + count; ++i)
        out.push_back(Hit::event("event", "e" + std::to_string(i)));
    return out;
}

struct Delivery : ::testing::Test {
    platform::ScopedManualRunLoop loop;
    TestServer server;
    std::shared_ptr<HttpHitSink> sink = std::make_shared<HttpHitSink>(server.url("/collect"));

    void settle(size_t requests) {
        loop->runUntil([&] { return server.hits("/collect") >= requests && !sink->requestInFlight(); },
                       WaitLimit);
        loop->runUntilIdle();
    }
};

TEST_F(Delivery, BatchesReachTheCollectorAfterItFailsAndRecovers) {
    server.route("/collect", {.status = 500});
    platform::LogCapture log;
    sink->deliver(hits(3));
    settle(1);
    EXPECT_EQ(sink->queuedHits(), 3u);
    // Half a second short of the pause, then the rest: the retry fires at the pause and not
    // before.
    loop->advance(HttpHitSink::FirstRetryDelay - 0.5);
    EXPECT_EQ(server.hits("/collect"), 1u) << "no retry before its pause";
    loop->advance(0.5);
    settle(2);
    server.route("/collect", {.body = "ok"});
    loop->advance(2 * HttpHitSink::FirstRetryDelay); // back-off doubled
    settle(3);
    EXPECT_EQ(sink->queuedHits(), 0u);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].header("Content-Type"), "application/json");
    auto body = platform::Value::fromJson(requests[2].body);
    ASSERT_TRUE(body);
    ASSERT_EQ((*body)["hits"].array().size(), 3u);
    EXPECT_EQ((*body)["hits"].at(0)["action"].stringOr(), "e0");
    EXPECT_EQ((*body)["hits"].at(2)["action"].stringOr(), "e2");
    // The log names the attempt number and its pause.
    EXPECT_TRUE(log.contains("Analytics: delivery failed, retry 2 in 10 s"));
}

TEST_F(Delivery, ABatchIsGivenUpAfterBoundedAttemptsAndTheNextOneGoes) {
    server.route("/collect", {.status = 503});
    platform::LogCapture log;
    // One hit past a full batch, so the first batch holds MaxBatchHits and a second batch holds
    // the one left.
    sink->deliver(hits(HttpHitSink::MaxBatchHits + 1));
    for (int attempt = 1; attempt <= HttpHitSink::MaxAttempts; ++attempt) {
        settle(static_cast<size_t>(attempt));
        // The pause before attempt n is FirstRetryDelay times 2 to the power n - 1: one, two, then
        // four times it.
        loop->advance(HttpHitSink::FirstRetryDelay * (1 << (attempt - 1)));
    }
    settle(HttpHitSink::MaxAttempts + 1);
    EXPECT_TRUE(log.contains("hits given up"));
    EXPECT_EQ(sink->queuedHits(), 1u) << "only the first batch was given up";
    auto last = platform::Value::fromJson(server.requests().back().body);
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)["hits"].array().size(), 1u);
}

TEST_F(Delivery, AFullQueueDropsTheOldestUnsentHits) {
    // The collector never answers, so the first batch stays in flight and the queue can fill.
    server.route("/collect", {.hang = true});
    sink->deliver(hits(HttpHitSink::MaxQueuedHits));
    loop->runUntil([&] { return server.hits("/collect") == 1; }, WaitLimit);
    // Ten more than the queue holds: the ten oldest unsent hits are dropped.
    sink->deliver(hits(10, 100000));
    EXPECT_EQ(sink->queuedHits(), HttpHitSink::MaxQueuedHits);
    EXPECT_EQ(sink->droppedHits(), 10u);
    // The body builder is checked on its own for one hit.
    auto body = platform::Value::fromJson(HttpHitSink::batchBody({Hit::event("event", "x")}, 1));
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["hits"].at(0)["action"].stringOr(), "x");
    sink.reset(); // cancels the hanging request
    server.stop();
}

TEST_F(Delivery, TheAnalyticsClientDeliversThroughTheSinkOnItsTimer) {
    server.route("/collect", {.body = "ok"});
    auto& client = analytics::Client::shared();
    client.setSink(sink);
    client.setDispatchInterval(10);
    client.enqueue(Hit::event("event", "appLaunch"));
    loop->advance(10);
    settle(1);
    EXPECT_EQ(sink->queuedHits(), 0u);
    EXPECT_NE(server.requests().at(0).body.find("appLaunch"), std::string::npos);
    // Restores the shared client, so its sink and interval do not reach other tests.
    analytics::Client::resetShared();
}

} // namespace
