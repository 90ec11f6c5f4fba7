// The on-air poller against a loopback metadata service: query, rescheduling on the virtual clock,
// channel 14 first, updateMetadataNow and clearMetadata.

#include "PollerTestSupport.hpp"
#include "platform/Log.hpp"
#include "radio/onair/QDMetadataManager.hpp"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>

using onairtest::MetadataService;
using onairtest::RecordingListener;

namespace {

// Adds a manager and a recording listener to the loopback service; the delegate is set before any
// subscription so every clear and update is recorded.
class Poller : public MetadataService {
protected:
    Poller() { manager->setDelegate(listener); }

    std::shared_ptr<QDMetadataManager> manager = std::make_shared<QDMetadataManager>();
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(Poller, AsksForChannel14WithTheExactQueryThenTheOthers) {
    manager->beginMetadataSubsciptionWithChannelList({3, 14, 5});
    // Subscribing clears the listener once before polling starts.
    EXPECT_EQ(listener->clears, 1);
    // The other channels stay pending until channel 14 answers.
    EXPECT_TRUE(manager->needRequestOthers());
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 3; }));

    const auto requests = server.requests();
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/services/MetaContent.ashx");
    EXPECT_EQ(requests[0].query,
              "detailLevel=Extended&imageWidth=640&items=10&method=OnairInformation&stationId=14");
    auto stations = stationsAsked();
    // Channel 14 must come first; the order among the rest is left open.
    std::sort(stations.begin() + 1, stations.end()); // the others are asked together
    EXPECT_EQ(stations, (std::vector<std::string>{"14", "3", "5"}));
    EXPECT_FALSE(manager->needRequestOthers());
    ASSERT_GE(listener->updates.size(), 1u);
    ASSERT_EQ(listener->updates[0].size(), 1u);
    EXPECT_EQ(listener->updates[0][0]->title, "Vinterlys");
    // Elements are kept per channel; a channel never subscribed has none.
    ASSERT_NE(manager->elementsForChannel(14), nullptr);
    EXPECT_EQ(manager->elementsForChannel(99), nullptr);
}

struct RescheduleCase {
    const char* name;
    int status;
    const char* body; // nullptr: the fixture (a song ending in 100 s)
    // Seconds until the next fetch, after the poller's clamping.
    double interval;
    // Whether the listener gets an update from this answer.
    bool delivered;
};

class Rescheduling : public Poller, public ::testing::WithParamInterface<RescheduleCase> {};

TEST_P(Rescheduling, NextFetchComesAfterTheClampedInterval) {
    const auto& c = GetParam();
    answer({.status = c.status,
            .body = c.body ? c.body : onairtest::fixtureText(),
            .contentType = "application/json"});
    // The request is added and loaded directly, with no subscription, so no other channel adds to
    // the hit counts.
    manager->addReqestForChannel(14);
    auto request = manager->requests()[0];
    request->loadMetadata();
    ASSERT_TRUE(waitFor([&] { return request->updateTimer().active(); }));
    EXPECT_EQ(listener->updates.size(), c.delivered ? 1u : 0u);

    // Half a second before the due time the first fetch is still the only one; one second later
    // the next has gone out.
    loop->advance(c.interval - 0.5);
    EXPECT_TRUE(request->updateTimer().active());
    EXPECT_EQ(server.hits(onairtest::MetadataPath), 1u);
    loop->advance(1);
    EXPECT_TRUE(waitFor([&] { return server.hits(onairtest::MetadataPath) == 2; }));
}

const char* endingIn(const char* stopTime) {
    // A deque keeps earlier strings where they are as later ones are appended, so the c_str
    // pointers held by the cases stay valid for the whole run.
    static std::deque<std::string> bodies; // keeps earlier texts in place
    bodies.push_back(
        std::string(R"([{"StationId":14,"Name":"P","Elements":[{"Type":"Music","PlayState":2,"StopTime":")") +
        stopTime + R"("}]}])");
    return bodies.back().c_str();
}

// Readable answers follow the parse interval clamped to 30..180: 17 becomes 30, 105 stays, 405
// becomes 180. Unreadable or empty bodies are still delivered, as the summary of no channel, and
// wait 60 s; a 204 also waits 60 s but delivers nothing, and HTTP errors retry after 30 s.
INSTANTIATE_TEST_SUITE_P(
    OnAirPoller, Rescheduling,
    ::testing::Values(RescheduleCase{"SongEndsIn100s", 200, nullptr, 105, true},
                      RescheduleCase{"SongEndsIn12s", 200, endingIn("2026-12-14T07:50:12.300Z"), 30, true},
                      RescheduleCase{"SongEndsIn400s", 200, endingIn("2026-12-14 07:56:40 +0000"), 180, true},
                      RescheduleCase{"SongWithoutStopTime", 200,
                                     R"([{"StationId":14,"Elements":[{"PlayState":2}]}])", 180, true},
                      RescheduleCase{"NothingPlaying", 200, R"([{"StationId":14,"Name":"P"}])", 60, true},
                      RescheduleCase{"UnreadableBody", 200, "<html>busy</html>", 60, true},
                      RescheduleCase{"EmptyList", 200, "[]", 60, true},
                      RescheduleCase{"NoContent", 204, "", 60, false},
                      RescheduleCase{"NotFound", 404, "", 30, false},
                      RescheduleCase{"ServerError", 503, "", 30, false}),
    [](const auto& p) { return p.param.name; });

// The failure line says what failed, for a listener's bug report.
TEST_F(Poller, FailureLineGivesTheChannelAndTheReason) {
    platform::LogCapture log;
    answer({.status = 404});
    manager->addReqestForChannel(14);
    auto request = manager->requests()[0];
    request->loadMetadata();
    ASSERT_TRUE(waitFor([&] { return request->updateTimer().active(); }));
    // The line names the channel, the status and the server address, checked only up to the port.
    EXPECT_TRUE(log.contains(
        "Metadata operation failed. Rescheduling (channel 14: HTTP status 404 (http://127.0.0.1:"));
    EXPECT_FALSE(log.contains("stationId")); // the address is logged without its query
}

// A stopped server gives a transport failure instead of an HTTP status, retried on the same 30 s
// as HTTP errors.
TEST_F(Poller, TransportErrorReschedulesIn30s) {
    platform::LogCapture log;
    manager->addReqestForChannel(14);
    auto request = manager->requests()[0];
    server.stop();
    request->loadMetadata();
    ASSERT_TRUE(waitFor([&] { return request->updateTimer().active(); }));
    EXPECT_TRUE(log.contains("Metadata operation failed. Rescheduling"));
    // At 29.5 s the retry is still pending; one more second lets it fail a second time.
    loop->advance(29.5);
    EXPECT_EQ(log.count("Metadata operation failed. Rescheduling"), 1u);
    loop->advance(1);
    EXPECT_TRUE(waitFor([&] { return log.count("Metadata operation failed. Rescheduling") == 2; }));
}

TEST_F(Poller, OtherChannelsWaitForChannel14sFirstAnswer) {
    // Every answer is a 500 until replaced, so channel 14 keeps failing every 30 s.
    answer({.status = 500});
    manager->beginMetadataSubsciptionWithChannelList({14, 3});
    ASSERT_TRUE(waitFor([&] { return manager->requests()[0]->updateTimer().active(); }));
    loop->advance(30);
    ASSERT_TRUE(waitFor([&] { return server.hits(onairtest::MetadataPath) == 2; }));
    ASSERT_TRUE(waitFor([&] { return manager->requests()[0]->updateTimer().active(); }));
    // Two failed fetches of 14 and nothing yet for channel 3.
    EXPECT_EQ(stationsAsked(), (std::vector<std::string>{"14", "14"}));

    // A readable answer of channel 14 starts the others, once.
    answer({.body = onairtest::fixtureText(), .contentType = "application/json"});
    loop->advance(30);
    ASSERT_TRUE(waitFor([&] { return server.hits(onairtest::MetadataPath) == 4; }));
    EXPECT_EQ(stationsAsked(), (std::vector<std::string>{"14", "14", "14", "3"}));
    // The failed answers were not delivered, so the two updates are channel 14's readable answer
    // and channel 3's.
    ASSERT_TRUE(waitFor([&] { return listener->updates.size() == 2; }));
    EXPECT_FALSE(manager->needRequestOthers());
}

// Channel 14's answer starts the others even when it is unreadable or empty; its timeline keeps
// what it had.
TEST_F(Poller, AnUnreadableFirstAnswerStillStartsTheOtherChannels) {
    for (const char* body : {"<html>busy</html>", "[]"}) {
        SCOPED_TRACE(body);
        // The server is shared by every iteration, so the count starts from the requests made
        // before this one.
        const size_t asked = server.requests().size();
        // A fresh manager for each body, so needRequestOthers starts out true each time.
        auto poller = std::make_shared<QDMetadataManager>();
        auto heard = std::make_shared<onairtest::RecordingListener>();
        poller->setDelegate(heard);
        answer({.body = body, .contentType = "application/json"});
        poller->beginMetadataSubsciptionWithChannelList({14, 3});
        ASSERT_TRUE(waitFor([&] { return server.requests().size() == asked + 2; }));
        const auto stations = stationsAsked();
        EXPECT_EQ(std::vector<std::string>(stations.begin() + std::ptrdiff_t(asked), stations.end()),
                  (std::vector<std::string>{"14", "3"}));
        EXPECT_FALSE(poller->needRequestOthers());
        // Both answers are delivered, the first as the summary of no channel.
        ASSERT_TRUE(waitFor([&] { return heard->updates.size() == 2; }));
        EXPECT_EQ(heard->updates[0][0]->channelId, 0);
        EXPECT_EQ(poller->elementsForChannel(14), nullptr); // nothing readable came yet
        // Stops this manager's polling before the next iteration starts another.
        poller->clearMetadata();
    }
}

TEST_F(Poller, WithoutChannel14NothingLoadsUntilUpdateMetadataNow) {
    manager->beginMetadataSubsciptionWithChannelList({3, 5});
    // Neither the subscription nor 200 s of virtual time brings a fetch; the short real wait gives
    // any stray request time to reach the server.
    loop->advance(200);
    loop->runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(server.hits(onairtest::MetadataPath), 0u);

    manager->updateMetadataNow();
    ASSERT_TRUE(waitFor([&] { return listener->updates.size() >= 2; }));
    // Both at once; the first answer then starts the others again (they were never started by 14).
    auto stations = stationsAsked();
    std::sort(stations.begin(), stations.end());
    // Sort and unique because restarting the others can ask the same channel more than once.
    stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
    EXPECT_EQ(stations, (std::vector<std::string>{"3", "5"}));
}

TEST_F(Poller, LaterSubscriptionKeepsTheFirstRequests) {
    manager->beginMetadataSubsciptionWithChannelList({14, 3});
    // The second subscription clears again but keeps the first two requests, adding none for 5 and
    // 6.
    manager->beginMetadataSubsciptionWithChannelList({14, 3, 5, 6});
    ASSERT_EQ(manager->requests().size(), 2u);
    EXPECT_EQ(listener->clears, 2);
    EXPECT_EQ(manager->requests()[1]->channelId(), 3);
}

TEST_F(Poller, AnswerAfterClearMetadataIsDeliveredButNotRescheduled) {
    // The answer is held back 0.2 s so clearMetadata lands while it is still in flight.
    answer({.body = onairtest::fixtureText(), .contentType = "application/json", .delay = 0.2});
    manager->beginMetadataSubsciptionWithChannelList({14, 3});
    manager->clearMetadata();
    EXPECT_EQ(listener->clears, 2);
    platform::LogCapture log;
    ASSERT_TRUE(waitFor([&] { return listener->updates.size() == 1; }));
    // The late answer reaches the listener, yet no timer is set and the loop has none pending.
    EXPECT_FALSE(manager->requests()[0]->updateTimer().active());
    EXPECT_TRUE(log.contains("not rescheduled"));
    EXPECT_EQ(loop->pendingTimers(), 0u);
    // Nor does it start the other channels.
    loop->runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(stationsAsked(), (std::vector<std::string>{"14"}));

    // A fresh start polls again on its own timers.
    manager->updateMetadataNow();
    // After a clear, updateMetadataNow restarts polling, and each channel gets a timer of its own.
    ASSERT_TRUE(waitFor([&] {
        return manager->requests()[0]->updateTimer().active() &&
               manager->requests()[1]->updateTimer().active();
    }));
}

TEST_F(Poller, UpdateMetadataNowKeepsTimersAndTheNextAnswerReplacesThem) {
    manager->beginMetadataSubsciptionWithChannelList({14});
    auto request = manager->requests()[0];
    ASSERT_TRUE(waitFor([&] { return request->updateTimer().active(); }));
    // 80 s in, the fixture's song has 20 s left; the first answer set the timer for 105 s.
    loop->advance(80);
    manager->updateMetadataNow();
    // The old timer survives the call; only the next answer replaces it.
    EXPECT_TRUE(request->updateTimer().active());
    ASSERT_TRUE(
        waitFor([&] { return server.hits(onairtest::MetadataPath) == 2 && listener->updates.size() == 2; }));
    // The song has 20 s left: the new timer is due 30 s later (at 110 s); the old one (105 s) is gone.
    loop->advance(25.5);
    loop->runUntil([] { return false; }, std::chrono::milliseconds(100));
    // At 105.5 s there are still two hits, so the 105 s timer is gone: 20 + 5 = 25, clamped up to
    // 30 from 80 s, puts the new one at 110.
    EXPECT_EQ(server.hits(onairtest::MetadataPath), 2u);
    loop->advance(5);
    // At 110.5 s the new timer has fired.
    ASSERT_TRUE(waitFor([&] { return server.hits(onairtest::MetadataPath) == 3; }));
}

TEST_F(Poller, UnreadableAnswerKeepsTheChannelsElements) {
    // No answer is set, so the service's default reply gives channel 14 its elements.
    manager->addReqestForChannel(14);
    auto request = manager->requests()[0];
    request->loadMetadata();
    ASSERT_TRUE(waitFor([&] { return request->updateTimer().active(); }));
    const auto elements = manager->elementsForChannel(14);
    ASSERT_NE(elements, nullptr);

    // An object instead of a list of programmes, which the parse cannot read.
    answer({.body = R"({"error":"overloaded"})", .contentType = "application/json"});
    request->loadMetadata();
    ASSERT_TRUE(waitFor([&] { return server.hits(onairtest::MetadataPath) == 2; }));
    loop->runUntil([] { return false; }, std::chrono::milliseconds(200));
    // The same pointer: the channel keeps the elements of its last readable answer.
    EXPECT_EQ(manager->elementsForChannel(14), elements);
    // Delivered as the summary of no channel, which leaves every channel's information as it was.
    ASSERT_EQ(listener->updates.size(), 2u);
    EXPECT_EQ(listener->updates[1][0]->channelId, 0);
}

} // namespace
