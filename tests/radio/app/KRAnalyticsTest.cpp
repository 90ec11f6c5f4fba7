/*
 * Tests the analytics facade and its client on a manual run loop, whose virtual clock drives the
 * client's dispatch timer, with a sink that records each delivered batch. SetUp puts a tracking id
 * in the shared settings, resets both shared singletons, attaches the sink and only then calls
 * begin, so each test starts with an empty queue and a tracker built from that id. The helpers
 * advance the clock far enough to flush the queue and then read back every hit in delivery order.
 * The facade tests cover plain events, timed and cumulative spans, and screen names. The last two
 * tests use a private client to check the dispatch grid and the queue bound.
 */
#include "radio/app/KRAnalytics.hpp"

#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/app/AnalyticsClient.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Keeps every delivered batch apart, so tests can count dispatches as well as hits; hits() joins
// the batches in delivery order.
struct RecordingSink : analytics::HitSink {
    std::vector<std::vector<analytics::Hit>> batches;
    void deliver(const std::vector<analytics::Hit>& batch) override { batches.push_back(batch); }
    std::vector<analytics::Hit> hits() const {
        std::vector<analytics::Hit> all;
        for (const auto& batch : batches)
            all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }
};

class KRAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before begin so that the hits carry this id, as the first test checks on its second
        // hit.
        platform::Settings::shared().set(platform::setting::TrackingId, "XY-12345678-1");
        // Both singletons are reset before the sink is attached, so no queued hit or open span
        // from an earlier test reaches this sink.
        analytics::Client::resetShared();
        KRAnalytics::resetSharedManager();
        analytics::Client::shared().setSink(sink);
        KRAnalytics::begin();
    }
    void TearDown() override {
        analytics::Client::resetShared();
        KRAnalytics::resetSharedManager();
        // Reloading the shared settings drops the tracking id set in SetUp.
        platform::Settings::shared().reload();
    }
    // Everything queued so far, delivered by the client's own 10 s timer.
    std::vector<analytics::Hit> delivered() {
        // One full interval is always enough, because dispatches fall on the interval grid (see
        // the client test below), so the next tick is at most 10 s away.
        loop->advance(10);
        return sink->hits();
    }
    std::vector<analytics::Hit> timings() {
        std::vector<analytics::Hit> result;
        for (const auto& hit : delivered())
            if (hit.type() == "timing") result.push_back(hit);
        return result;
    }

    // Every timer used here, the client's dispatch timer among them, runs on this loop's virtual
    // clock, which moves only on advance.
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(KRAnalyticsTest, HitsWaitForTheTenSecondDispatchAndCarryTheTrackingId) {
    KRAnalytics::eventWithName("appLaunch");
    KRAnalytics::eventWithName("podcastStream", std::string("Morgen"));
    // At 9.9 s nothing has gone out; the last 0.1 s reaches the tenth second and delivers both
    // queued events as one batch.
    loop->advance(9.9);
    EXPECT_TRUE(sink->batches.empty());
    loop->advance(0.1);
    ASSERT_EQ(sink->batches.size(), 1u);
    const auto& batch = sink->batches[0];
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].type(), "event");
    EXPECT_EQ(batch[0]["category"].stringOr(), "event");
    EXPECT_EQ(batch[0]["action"].stringOr(), "appLaunch");
    // An event without a label leaves the label field null rather than an empty string.
    EXPECT_TRUE(batch[0]["label"].isNull());
    EXPECT_EQ(batch[1]["label"].stringOr(), "Morgen");
    EXPECT_EQ(batch[1]["trackingId"].stringOr(), "XY-12345678-1");
    loop->advance(10);
    EXPECT_EQ(sink->batches.size(), 1u) << "an empty queue delivers nothing";
}

TEST_F(KRAnalyticsTest, EventLogLines) {
    platform::LogCapture log;
    KRAnalytics::eventWithName("appLaunch");
    KRAnalytics::eventWithName("openMetaData", std::string("song"));
    // The newline right after the name shows that an unlabelled event logs no bracketed part.
    EXPECT_TRUE(log.contains("--> AnalyticsEvent: appLaunch\n"));
    EXPECT_TRUE(log.contains("--> AnalyticsEvent: openMetaData [song]"));
}

TEST_F(KRAnalyticsTest, TimedEventReportsWholeMillisecondsOnceAtItsEnd) {
    platform::LogCapture log;
    KRAnalytics::beginTimedEvent("playStream", std::string("P1"));
    loop->advance(2.5);
    KRAnalytics::endTimedEvent("playStream");
    // The second end finds no running span and sends nothing, which the single hit below proves.
    KRAnalytics::endTimedEvent("playStream");
    auto hits = timings();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["category"].stringOr(), "event");
    EXPECT_EQ(hits[0]["name"].stringOr(), "playStream");
    EXPECT_EQ(hits[0]["label"].stringOr(), "P1");
    // 2.5 s of virtual time becomes 2500 whole milliseconds.
    EXPECT_EQ(hits[0]["interval"].integerOr(-1), 2500);
    // The duration is written with a point under every locale (the tests run under nb_NO).
    EXPECT_TRUE(log.contains("--> AnalyticsTimedEvent: playStream [P1] Duration: 2.500000"));
    EXPECT_TRUE(log.contains("--> {"));
}

TEST_F(KRAnalyticsTest, TimedEventEdgeCases) {
    // Ending a name that was never begun must neither throw nor send a hit.
    KRAnalytics::endTimedEvent("neverBegun");
    KRAnalytics::beginTimedEvent("appUsage", std::nullopt);
    loop->advance(3);
    KRAnalytics::beginTimedEvent("appUsage", std::nullopt); // restarts the span
    loop->advance(1);
    // Only the 1 s since the restart counts, giving 1000 rather than 4000.
    KRAnalytics::endTimedEvent("appUsage");
    KRAnalytics::beginTimedEvent("short", std::nullopt);
    // 0.4 ms becomes 0 whole milliseconds, and a zero interval is still sent as a hit.
    loop->advance(0.0004);
    KRAnalytics::endTimedEvent("short");
    auto hits = timings();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]["name"].stringOr(), "appUsage");
    EXPECT_EQ(hits[0]["interval"].integerOr(-1), 1000);
    EXPECT_TRUE(hits[0]["label"].isNull());
    EXPECT_EQ(hits[1]["interval"].integerOr(-1), 0);
}

// Worked total: the closed spans of 2 s and 1.5 s add up to 3500 ms. The 7 s gap between them, the
// repeated end and the still-running 5 s span add nothing.
TEST_F(KRAnalyticsTest, CumulativeEventAddsClosedSpansAndReportsOnDemand) {
    KRAnalytics::sendCumulativeEvent("totalPlayStream"); // no entry: nothing
    KRAnalytics::beginCumulativeEvent("totalPlayStream");
    loop->advance(2);
    KRAnalytics::endCumulativeEvent("totalPlayStream");
    KRAnalytics::endCumulativeEvent("totalPlayStream"); // no running span: adds nothing
    loop->advance(7);
    KRAnalytics::beginCumulativeEvent("totalPlayStream");
    loop->advance(1.5);
    KRAnalytics::endCumulativeEvent("totalPlayStream");
    KRAnalytics::beginCumulativeEvent("totalPlayStream");
    loop->advance(5); // running span: not included
    KRAnalytics::sendCumulativeEvent("totalPlayStream");
    // Sending does not clear the total, so the second send reports the same 3500.
    KRAnalytics::sendCumulativeEvent("totalPlayStream");
    auto hits = timings();
    ASSERT_EQ(hits.size(), 2u);
    for (const auto& hit : hits) {
        EXPECT_EQ(hit["interval"].integerOr(-1), 3500);
        EXPECT_TRUE(hit["label"].isNull());
    }
    // The entry stays in the manager's timedEvents after it has been sent.
    ASSERT_TRUE(KRAnalytics::sharedManager().timedEvents().count("totalPlayStream"));
}

TEST_F(KRAnalyticsTest, ListeningSpanEndedTwiceCountsOnce) {
    // Start of a stream, then a pause whose teardown ends both events a second time.
    KRAnalytics::beginTimedEvent("playStream", std::string("P3"));
    KRAnalytics::beginCumulativeEvent("totalPlayStream");
    KRAnalytics::setAppScreen("P3");
    loop->advance(4);
    for (int i = 0; i < 2; ++i) {
        KRAnalytics::endTimedEvent("playStream");
        KRAnalytics::endCumulativeEvent("totalPlayStream");
        KRAnalytics::setAppScreen("Paused");
    }
    KRAnalytics::sendCumulativeEvent("totalPlayStream");
    auto all = delivered();
    std::vector<std::string> seen;
    for (const auto& hit : all) {
        if (hit.type() == "timing")
            seen.push_back(hit["name"].stringOr() + "=" + std::to_string(hit["interval"].integerOr(-1)));
        else
            seen.push_back(hit.type() + ":" + hit["screenName"].stringOr());
    }
    // Neither end call makes a hit of its own; the second round adds only a repeated screenview,
    // and the cumulative timing appears only when it is sent, with the single 4 s span.
    EXPECT_EQ(seen, (std::vector<std::string>{"screenview:P3", "playStream=4000", "screenview:Paused",
                                              "screenview:Paused", "totalPlayStream=4000"}));
}

TEST_F(KRAnalyticsTest, ScreenNameTravelsWithLaterHits) {
    KRAnalytics::setAppScreen("P1");
    KRAnalytics::eventWithName("scrollTimeline");
    auto hits = delivered();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].type(), "screenview");
    EXPECT_EQ(hits[0]["screenName"].stringOr(), "P1");
    // The event carries the screen name set before it, although it was never passed to
    // eventWithName.
    EXPECT_EQ(hits[1]["screenName"].stringOr(), "P1");
}

// A client of its own with a recording sink and a tracker.
struct AnalyticsClientTest : ::testing::Test {
    // This fixture needs no settings and no begin: the client gets the sink directly and the
    // tracker takes its id as an argument.
    AnalyticsClientTest() { client->setSink(sink); }
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<analytics::Client> client = std::make_shared<analytics::Client>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<analytics::Tracker> tracker = client->trackerWithTrackingId("XY-1-1");
};

TEST_F(AnalyticsClientTest, OnlyQueuedHitsWakeTheLoopAndDispatchesKeepTheIntervalsGrid) {
    client->setDispatchInterval(10);
    EXPECT_EQ(loop->pendingTimers(), 0u) << "nothing queued, nothing to wake for";
    // With the interval set and nothing queued, 13 s pass without any timer firing.
    loop->advance(13);
    tracker->send(analytics::Hit::event("event", "late"));
    loop->advance(6.9);
    EXPECT_TRUE(sink->batches.empty());
    loop->advance(0.1); // at 20 s, the interval's grid, not 10 s after the hit
    ASSERT_EQ(sink->batches.size(), 1u);
    EXPECT_EQ(loop->pendingTimers(), 0u) << "the queue is empty again";
    // A hit sent at the very moment of a dispatch goes with the next one.
    tracker->send(analytics::Hit::event("event", "next"));
    loop->advance(9.9);
    EXPECT_EQ(sink->batches.size(), 1u);
    loop->advance(0.1);
    ASSERT_EQ(sink->batches.size(), 2u);
    // A dispatch by hand leaves no timer behind.
    tracker->send(analytics::Hit::event("event", "byHand"));
    // A dispatch by hand delivers at once and cancels the pending timer.
    client->dispatch();
    EXPECT_EQ(sink->batches.size(), 3u);
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

// No dispatch interval is set here, so nothing ever flushes the queue on its own.
TEST_F(AnalyticsClientTest, QueueIsBoundedWithoutADispatchInterval) {
    for (size_t i = 0; i < analytics::Client::MaxQueuedHits + 5; ++i)
        tracker->send(analytics::Hit::event("event", "e" + std::to_string(i)));
    EXPECT_EQ(client->queuedHits(), analytics::Client::MaxQueuedHits);
    client->dispatch();
    ASSERT_EQ(sink->hits().size(), analytics::Client::MaxQueuedHits);
    // The oldest hits are dropped: of MaxQueuedHits + 5 sends, e0 to e4 are gone and delivery
    // starts at e5.
    EXPECT_EQ(sink->hits().front()["action"].stringOr(), "e5");
}

} // namespace
