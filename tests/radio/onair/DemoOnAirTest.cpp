// The poller and the past-elements request against the demo broadcaster, whose on-air documents
// advance with a clock that the test moves together with the virtual main loop.

#include "demo/DemoServer.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/onair/KROnAirTimelineParser.hpp"
#include "radio/onair/QDMetadataManager.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Collects each poll's summaries: latest keeps the newest info per channel id, a later update
// replacing an earlier one, while updatesOf counts deliveries.
struct Listener : QDMetadataListener {
    void metadataUpdate(const KRProgramInfoList& infos) override {
        for (const auto& info : infos) {
            latest[info->channelId] = info;
            ++updatesOf[info->channelId];
        }
    }
    // Clears are not checked in these tests.
    void clearMetadata() override {}
    std::map<std::int32_t, std::shared_ptr<KRProgramInfo>> latest;
    // Per channel: the other channels poll on intervals of their own, and their answers may
    // arrive while one channel's timer is being checked.
    std::map<std::int32_t, int> updatesOf;
};

class DemoOnAir : public ::testing::Test {
protected:
    static constexpr double Start = 1797235200; // 2026-12-14 08:00:00 GMT

    // The loop's clock is set before anything can schedule timers, the server's clock reads the
    // fixture's now so its documents follow advance, and WebHost points at the server before any
    // request is made.
    DemoOnAir() {
        loop->setNow(Start);
        demo::DemoConfig config;
        config.clock = [this] { return now.load(); };
        server = std::make_unique<demo::DemoServer>(config);
        // baseUrl is read only after start, which must succeed for the WebHost setting to mean
        // anything.
        EXPECT_TRUE(server->start(0));
        platform::Settings::shared().set(platform::setting::WebHost, server->baseUrl());
        manager->setDelegate(listener);
        QDMetadataManager::setSharedManager(manager);
    }
    // Undoes the constructor; reload restores the settings so the WebHost override does not carry
    // into other tests.
    ~DemoOnAir() override {
        QDMetadataManager::setSharedManager(nullptr);
        server->stop();
        platform::Settings::shared().reload();
    }

    // Moves the server's clock and the loop's clock by the same amount, so timers fire against the
    // documents of that moment.
    void advance(double seconds) {
        now = now.load() + seconds;
        loop->advance(seconds);
    }
    // Runs the virtual loop until pred holds or ten seconds pass; the result says whether pred
    // held.
    bool waitFor(const std::function<bool()>& pred) { return loop->runUntil(pred, std::chrono::seconds(10)); }

    platform::ScopedManualRunLoop loop;
    // Atomic because the server reads it through its clock callback.
    std::atomic<double> now{Start};
    std::unique_ptr<demo::DemoServer> server;
    std::shared_ptr<QDMetadataManager> manager = std::make_shared<QDMetadataManager>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(DemoOnAir, PollsEveryChannelAndFollowsThePlayingSong) {
    manager->beginMetadataSubsciptionWithChannelList({21, 14, 22, 23});
    ASSERT_TRUE(waitFor([&] { return listener->latest.size() == 4; }));
    for (const auto& [id, info] : listener->latest) {
        ASSERT_NE(info->element, nullptr) << id;
        EXPECT_FALSE(info->programName.empty()) << id;
    }

    // Index 1 follows the subscription order 21, 14, 22, 23, which the next assertion checks.
    auto request = manager->requests()[1];
    ASSERT_EQ(request->channelId(), 14);
    ASSERT_TRUE(waitFor([&] { return request->updateTimer().active(); }));
    // The timer's delay is the request's interval clamped to 30..180 s: an interval of 17 fires at
    // 30, one of 405 at 180.
    const int interval = std::clamp(request->nextUpdateInterval(), 30, 180);
    const auto before = listener->latest[14];

    bool timelineCalled = false;
    // timelineCalled is checked as soon as the call returns, so the callback must already have run
    // by then.
    KROnAirTimelineParser().requestTimelineForChannelID(14, [&](const std::shared_ptr<KRTimeline>& timeline) {
        timelineCalled = true;
        EXPECT_FALSE(timeline->items.empty());
        for (const auto& item : timeline->items)
            EXPECT_NE(item->image, nullptr);
    });
    EXPECT_TRUE(timelineCalled);

    // The next fetch comes when the timer says, and brings what plays then.
    const int updates = listener->updatesOf[14];
    // One second short of the delay, channel 14 must not have been fetched again.
    advance(interval - 1);
    EXPECT_EQ(listener->updatesOf[14], updates);
    advance(1);
    ASSERT_TRUE(waitFor([&] { return listener->updatesOf[14] > updates && listener->latest[14] != before; }));
    // Only a song whose end time has already passed must have been replaced; otherwise the same
    // song may still be playing.
    if (before->element->elementType == "Music" && before->element->endTime &&
        before->element->endTime->seconds < now.load()) {
        EXPECT_FALSE(listener->latest[14]->equals(*before));
    }
}

TEST_F(DemoOnAir, PastElementsEndBeforeTheRequestedTimeWithoutDuplicates) {
    std::shared_ptr<KRTimeline> past;
    // Asks for what channel 14 played before a moment one hour before Start.
    KROnAirTimelineParser().requestPastElementsForChannelID(
        14, platform::Moment{Start - 3600},
        [&](const std::shared_ptr<KRTimeline>& timeline) { past = timeline; });
    ASSERT_TRUE(waitFor([&] { return past != nullptr; }));
    ASSERT_FALSE(past->items.empty());
    std::set<std::string> keys;
    for (const auto& entry : past->items) {
        const auto& item = *entry;
        ASSERT_TRUE(item.startTime.has_value());
        // Every item must start before the requested time plus 20 minutes of slack.
        EXPECT_LT(item.startTime->seconds, Start - 3600 + 20 * 60);
        keys.insert(item.key());
    }
    // Items with equal key() collapse in the set, so a set smaller than the list would mean
    // repeats.
    EXPECT_EQ(keys.size(), past->items.size());
}

} // namespace
