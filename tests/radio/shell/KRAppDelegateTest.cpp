/*
 * Tests the app delegate's lifecycle as the rest of the app sees it. Launch logs, pings the
 * attribution host and sends one appLaunch event. Usage timing runs from the first activation to
 * the background, across focus changes. Ad suspension follows the background and the foreground,
 * and the allowed orientations follow full-screen video. The Lifecycle fixture points folders at a
 * temporary root, blanks the analytics and crash hosts, and resets the shared analytics, ad and
 * defaults objects so each test starts fresh. It routes analytics hits into a recording sink, and
 * its destructor undoes all of this for the next test.
 */
#include "radio/shell/KRAppDelegate.hpp"

#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/Settings.hpp"
#include "platform/UserDefaults.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/AnalyticsClient.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/shell/KRApplication.hpp"
#include "ui/AppEvents.hpp"

#include <gtest/gtest.h>

namespace {

// Collects every delivered batch in order, so one flush can be checked as a whole.
struct RecordingSink : analytics::HitSink {
    std::vector<analytics::Hit> hits;
    void deliver(const std::vector<analytics::Hit>& batch) override {
        hits.insert(hits.end(), batch.begin(), batch.end());
    }
    // Each hit becomes "type:action-or-name:interval", with the interval as JSON. An event gives
    // "event:appLaunch:null", and a 60 s usage span gives "timing:appUsage:60000" because the
    // interval is in milliseconds.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& hit : hits)
            out.push_back(hit.type() + ":" + hit["action"].stringOr(hit["name"].stringOr()) + ":" +
                          hit["interval"].toJson());
        return out;
    }
};

class Lifecycle : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    platform::ScopedManualRunLoop loop;
    testsupport::TestServer attribution;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

    Lifecycle() {
        platform::Folders::setRoot(folder.file("app"));
        platform::UserDefaults::resetStandard();
        auto& settings = platform::Settings::shared();
        settings.set(platform::setting::AnalyticsHost, ""); // hits stay with the recording sink
        settings.set(platform::setting::CrashHost, "");
        // The attribution host is the local test server, which answers /ping with an empty JSON
        // object so the launch ping can be counted.
        settings.set(platform::setting::AttributionHost, attribution.url("/"));
        attribution.route("/ping", {.body = "{}"});
        analytics::Client::resetShared();
        KRAnalytics::resetSharedManager();
        KRAdManager::resetSharedManager();
        analytics::Client::shared().setSink(sink);
    }
    ~Lifecycle() override {
        analytics::Client::resetShared();
        KRAnalytics::resetSharedManager();
        KRAdManager::resetSharedManager();
        platform::Settings::shared().reload();
        platform::UserDefaults::resetStandard();
        platform::Folders::setRoot("");
    }
    // Running the loop until idle after posting lets every observer finish its work before the
    // test asserts on logs, hits or ad state.
    void post(std::string_view name) {
        platform::NotificationCenter::defaultCenter().post(std::string(name), nullptr);
        loop->runUntilIdle();
    }
    // dispatch() pushes queued hits to the sink. Clearing them afterwards means the next flush
    // reports only hits made since this one.
    std::vector<std::string> flush() {
        analytics::Client::shared().dispatch();
        auto names = sink->names();
        sink->hits.clear();
        return names;
    }
};

TEST_F(Lifecycle, LaunchThenOneUsageSpanAcrossFocusChangesAndAdsFollowTheForeground) {
    platform::LogCapture log;
    KRAppDelegate delegate;
    EXPECT_TRUE(delegate.didFinishLaunchingWithOptions());
    EXPECT_TRUE(log.contains("---didFinishLaunchingWithOptions ("));
    // The launch ping is sent asynchronously, so the loop runs until the server has seen exactly
    // one /ping, for at most 10 s.
    loop->runUntil([&] { return attribution.hits("/ping") == 1; }, std::chrono::seconds(10));
    EXPECT_EQ(flush(), (std::vector<std::string>{"event:appLaunch:null"}));

    post(ui::kDidBecomeActive);
    // Two 30 s advances with a resign and re-activation between them make one span of 60 s. One
    // timing of 60000 ms is expected, not two.
    loop->advance(30);
    post(ui::kWillResignActive);
    post(ui::kDidBecomeActive); // focus back: the span goes on
    EXPECT_EQ(log.count("---applicationDidBecomeActive"), 2u);
    loop->advance(30);
    post(ui::kDidEnterBackground);
    EXPECT_EQ(flush(), (std::vector<std::string>{"timing:appUsage:60000"}));
    // Entering the background suspends the shared ad manager; the foreground notification below
    // resumes it.
    EXPECT_TRUE(KRAdManager::sharedManager().isSuspended());

    post(ui::kWillEnterForeground);
    EXPECT_FALSE(KRAdManager::sharedManager().isSuspended());
    post(ui::kDidEnterBackground); // no span ran: no timing, no play total yet
    EXPECT_TRUE(flush().empty());
}

TEST_F(Lifecycle, OrientationFollowsFullScreenVideoAndRemoteEventsAreOnlyLogged) {
    platform::LogCapture log;
    KRAppDelegate delegate;
    KRApplication application;
    // Making a delegate is expected to make it the one current() returns.
    EXPECT_EQ(KRAppDelegate::current(), &delegate);
    EXPECT_EQ(delegate.supportedInterfaceOrientationsForWindow(), KRAppDelegate::PortraitOnly);
    delegate.setIsVideoInFullScreenMode(true);
    EXPECT_EQ(delegate.supportedInterfaceOrientationsForWindow(), KRAppDelegate::AllButUpsideDown);
    delegate.setIsVideoInFullScreenMode(false);
    EXPECT_EQ(delegate.supportedInterfaceOrientationsForWindow(), KRAppDelegate::PortraitOnly);
    EXPECT_TRUE(log.contains("Interface orientations - in video mode"));
    // App mode is logged twice here: once for the first query and once after full-screen video is
    // turned off.
    EXPECT_EQ(log.count("Interface orientations - in app mode"), 2u);
    // A remote play/pause event is only expected to reach the log; nothing else is checked for it.
    ui::postRemoteEvent(ui::RemoteEvent::TogglePlayPause);
    loop->runUntilIdle();
    EXPECT_TRUE(log.contains("---> KRA Remote control event received"));
}

} // namespace
