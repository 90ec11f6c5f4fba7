/*
 * Tests KRAdManager's schedule: when it asks for an ad, when a loaded banner is shown, and how
 * actions, closes, suspends and resumes move those moments. The settings come from a document
 * built by adsDocument and read with parseLoginXml; time comes from a manual run loop. Loads are
 * never real: the stub ad service answers 204, and a test reports a load by calling the manager's
 * delegate method itself. Requests are counted from the "Requesting DFP ad" log line and shows
 * from the Screen delegate's counter.
 */
#include "radio/ads/KRAdManager.hpp"

#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/catalogue/KRMainControllerDelegate.hpp"
#include "ui/Window.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The four chosen values are the interval between ads, the ad type, the wait before the first ad
// and the pause after an action; the interval after an action stays 5 and the unit /1/unit, which
// the request test finds encoded in the query.
std::string adsDocument(const std::string& between, const std::string& type, const std::string& first,
                        const std::string& afterAction) {
    return "<settings><ads><AdIntervalBetween>" + between +
           "</AdIntervalBetween>"
           "<AdIntervalAfterAction>5</AdIntervalAfterAction><DFPAdUnitId>/1/unit</DFPAdUnitId>"
           "<DFPAdType>" +
           type + "</DFPAdType><TimeBeforeFirstAd>" + first +
           "</TimeBeforeFirstAd>"
           "<TimeAfterAction>" +
           afterAction + "</TimeAfterAction></ads></settings>";
}

// Counts showAdView and hideAdView calls and adds the banner to its window only when placesBanner
// is set; currentStationName supplies the station the request may carry.
struct Screen : KRMainControllerDelegate {
    std::shared_ptr<ui::Window> window = ui::make<ui::Window>(ui::Rect(0, 0, 320, 568));
    bool placesBanner = true;
    std::optional<std::string> station = "Skora Pop";
    int shown = 0, hidden = 0;
    void contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo>) override {}
    void contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo>) override {}
    void showPodcastPlayerWithSameChannel(bool) override {}
    void closePodcastPlayer() override {}
    void applyBackgroundSkin() override {}
    void showAdView(ui::ViewPtr view, ui::Size) override {
        ++shown;
        if (placesBanner) window->addSubview(view);
    }
    void hideAdView() override { ++hidden; }
    std::optional<std::string> currentStationName() override { return station; }
};

class Scheduler : public ::testing::Test {
protected:
    platform::ScopedManualRunLoop loop;
    testsupport::TestServer adService; // answers "no fill": loads are driven by the test
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    std::shared_ptr<KRAdManager> ads = std::make_shared<KRAdManager>();
    double start = 0;

    Scheduler() {
        // 204 means no ad, so a request never loads by itself.
        adService.route("/ads/request", {.status = 204});
        // Ad requests go to the stub; the destructor reloads the settings to drop this override.
        platform::Settings::shared().set(platform::setting::AdHost, adService.url("/"));
        screen->window->setRootViewController(controller);
    }
    ~Scheduler() override { platform::Settings::shared().reload(); }

    void activate(const std::string& document) {
        ASSERT_TRUE(ads->parseLoginXml(document));
        ads->launchAdManagerWithViewController(controller, screen); // fetch fails: nothing listens there
        // The failed fetch activates the ads too; it is waited for here, so that it cannot land
        // after the clock has moved and start the schedule again from a later moment.
        loop->runUntil([&] { return ads->adHeader().has_value(); }, std::chrono::seconds(10));
        ASSERT_TRUE(ads->adHeader()) << "the settings fetch never completed";
        // From here on, fetches from the web host go to a port nothing listens on.
        platform::Settings::shared().set(platform::setting::WebHost, "http://127.0.0.1:1/");
        ads->activateAds(controller);
        // Taken after activation, so every at(t) counts from here.
        start = loop->now();
    }
    // Moves the clock to start + t, one tick at a time.
    void at(double t) {
        // The small tolerance absorbs floating error: without it, a now a hair under start + 30
        // would take one more tick and land on 31.
        while (loop->now() < start + t - 1e-9)
            loop->advance(1);
    }
    // Stands in for the banner's own success callback.
    void bannerLoaded() { ads->adViewDidReceiveAd(*ads->googleBannerView()); }
};

TEST_F(Scheduler, FirstAdAfterTheWaitAndAnActionPostponesTheShow) {
    platform::LogCapture log;
    activate(adsDocument("120", "Banner", "30", "10"));
    at(25);
    ads->markActionCompleted(); // a channel pick at 25 s
    // The action at 25 with a pause of 10 moves the show to 25 + 10 = 35.
    EXPECT_EQ(*ads->showAdAtTime(), start + 35);
    at(29);
    EXPECT_EQ(log.count("Requesting DFP ad"), 0u);
    at(30);
    EXPECT_EQ(log.count("Requesting DFP ad"), 1u);
    // The request at 30 sets the next one an interval later: 30 + 120 = 150.
    EXPECT_EQ(*ads->dftpRequestTime(), start + 150);
    at(31);
    bannerLoaded();
    at(34);
    // Loaded at 31, yet held back until the postponed moment.
    EXPECT_EQ(screen->shown, 0);
    at(35);
    EXPECT_EQ(screen->shown, 1);
    EXPECT_TRUE(ads->googleShowing());
}

TEST_F(Scheduler, AClosedBannerWaitsTheIntervalForBothRequestAndShow) {
    activate(adsDocument("120", "Banner", "0", "0"));
    at(1);
    bannerLoaded();
    at(2);
    ASSERT_TRUE(ads->googleShowing());
    at(300);
    ads->closeGoogleAd();
    EXPECT_EQ(screen->hidden, 1);
    // Closed at 300 with an interval of 120: request and show both move to 420.
    EXPECT_EQ(*ads->dftpRequestTime(), start + 420);
    EXPECT_EQ(*ads->showAdAtTime(), start + 420);
    EXPECT_TRUE(ads->dftpNeedsAd());
    // A short pause after an action cannot bring the show earlier.
    ads->markActionCompleted();
    EXPECT_EQ(*ads->showAdAtTime(), start + 420);
}

TEST_F(Scheduler, NoShowInTheTickOfARequestNorWhileShowingNorWhileSuspended) {
    platform::LogCapture log;
    activate(adsDocument("60", "Banner", "0", "0"));
    ads->tryToShowAd(); // requests
    bannerLoaded();
    EXPECT_EQ(screen->shown, 0) << "never shown in the tick that requested";
    ads->tryToShowAd();
    EXPECT_EQ(screen->shown, 1);
    ads->tryToShowAd();
    EXPECT_EQ(screen->shown, 1) << "one ad at a time";
    ads->suspendAds(true);
    EXPECT_TRUE(ads->isSuspended());
    // After the suspend the line count stays fixed through 500 s, so no check runs at all.
    const size_t lines = log.count("No ad available..");
    at(500);
    EXPECT_EQ(log.count("No ad available.."), lines);
}

TEST_F(Scheduler, ABannerTheScreenNeverPlacesStillCountsAsShowing) {
    // The drawer screen shows no banner: its Close is never seen, so no further ad comes that run.
    platform::LogCapture log;
    screen->placesBanner = false;
    activate(adsDocument("120", "Banner", "0", "0"));
    at(1);
    bannerLoaded();
    at(2);
    EXPECT_EQ(screen->shown, 1);
    EXPECT_TRUE(ads->googleShowing());
    const size_t requests = log.count("Requesting DFP ad");
    // The manager still counts the ad as showing, so it neither shows nor requests again.
    at(600);
    EXPECT_EQ(screen->shown, 1);
    EXPECT_EQ(log.count("Requesting DFP ad"), requests);
}

TEST_F(Scheduler, TheRequestCarriesTheStationOnlyWhenThereIsOne) {
    activate(adsDocument("120", "Banner", "0", "0"));
    at(1);
    // The first request goes out with a station; clearing it makes the second, due at 121, go out
    // without one.
    loop->runUntil([&] { return adService.hits("/ads/request") >= 1; }, std::chrono::seconds(10));
    screen->station.reset();
    at(121);
    loop->runUntil([&] { return adService.hits("/ads/request") >= 2; }, std::chrono::seconds(10));
    ASSERT_GE(adService.requests().size(), 2u);
    auto requests = adService.requests();
    EXPECT_NE(requests[0].query.find("keys=Zoduzivu%2CSkora%20Pop"), std::string::npos) << requests[0].query;
    // Without a station no keys parameter is sent at all, yet the unit still is.
    EXPECT_EQ(requests[1].query.find("keys="), std::string::npos) << requests[1].query;
    EXPECT_NE(requests[1].query.find("unit=%2F1%2Funit"), std::string::npos) << requests[1].query;
}

TEST_F(Scheduler, InterstitialsAreMadePerRequestAndStaleCallbacksAreIgnored) {
    activate(adsDocument("60", "Interstitial", "0", "0"));
    // With the Interstitial type no banner view is made.
    EXPECT_FALSE(ads->googleBannerView());
    at(1);
    auto first = ads->fullScreenAd();
    ASSERT_TRUE(first);
    at(61);
    auto second = ads->fullScreenAd();
    ASSERT_TRUE(second);
    // Each request makes a new interstitial object.
    EXPECT_NE(first, second);
    ads->interstitialDidReceiveAd(*first);
    EXPECT_FALSE(ads->googleAvailable()) << "a replaced interstitial's answer is stale";
    ads->interstitialDidReceiveAd(*second);
    EXPECT_TRUE(ads->googleAvailable());
}

// The check wakes only when something is due, yet decides exactly as a check every second since
// the last resume would: the same requests and shows at the same moments, whatever fractions of a
// second the actions, loads, closes and resumes fall on. The clock moves in eighths of a second, so
// every moment a decision could fall on is one the recording sees.
TEST_F(Scheduler, DecisionsFallOnTheSecondsOfTheCheckSinceTheLastResume) {
    // Activate launches the manager; the other steps call the public method of the same meaning.
    enum Step { Action, Load, Close, Suspend, Resume, Activate };
    struct Event {
        double at;
        Step step;
    };
    struct Case {
        const char* name;
        std::string document;
        std::vector<Event> events;
        double until;
        std::vector<std::string> expected; // "R@t" a request, "S@t" a show, seconds after the start
    };
    // In the third case the resume at 0 puts the checks on whole seconds; activation at 4.625 plus
    // a wait of 5 gives 9.625, so the request falls at 10. The load at 12.125 shows at 13, and the
    // close at 40.5 plus 120 gives 160.5, so the next request is at 161 and, unanswered, again at
    // 281.
    const Case cases[] = {
        {"first ad after a wait, postponed by an action, shown after a load between ticks",
         adsDocument("120", "Banner", "30", "10"),
         {{0, Activate}, {25.5, Action}, {31.375, Load}, {300.625, Close}, {301, Action}, {420.25, Load}},
         600,
         {"R@30", "S@36", "S@421"}},
        {"a resume moves the seconds of the check; loads that never come repeat the request",
         adsDocument("60", "Banner", "2.9", "0"),
         {{0, Activate},
          {70.5, Suspend},
          {100.25, Resume},
          {100.5, Action},
          {190.75, Load},
          {250.125, Close}},
         400,
         {"R@2", "R@62", "R@122+2/8", "R@182+2/8", "S@191+2/8", "R@310+2/8", "R@370+2/8"}},
        {"resumed before activation: the check's seconds are those of the resume",
         adsDocument("120", "Banner", "5", "3"),
         {{0, Resume}, {4.625, Activate}, {12.125, Load}, {40.5, Close}, {41.875, Action}},
         300,
         {"R@10", "S@13", "R@161", "R@281"}},
    };
    // A fresh manager and screen for each case, so no timer or count from an earlier case reaches
    // the next; the fixture's own manager is never activated here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<KRAdManager>();
        auto seen = std::make_shared<Screen>();
        seen->window->setRootViewController(controller);
        ASSERT_TRUE(fresh->parseLoginXml(c.document));
        // Points the settings fetch in Activate at a port nothing listens on, so it fails at once.
        platform::Settings::shared().set(platform::setting::WebHost, "http://127.0.0.1:1/");
        platform::LogCapture log;
        // Cases share the loop, so each measures from the moment it starts.
        const double origin = loop->now();
        std::vector<std::string> decisions;
        size_t requests = 0;
        int shows = 0;
        auto record = [&] {
            // Whole seconds and eighths: "122+2/8".
            const long eighths = std::lround((loop->now() - origin) * 8);
            std::string at = std::to_string(eighths / 8);
            if (eighths % 8) at += "+" + std::to_string(eighths % 8) + "/8";
            // Every request and show since the last record is labelled with the current moment.
            for (; requests < log.count("Requesting DFP ad"); ++requests)
                decisions.push_back("R@" + at);
            for (; shows < seen->shown; ++shows)
                decisions.push_back("S@" + at);
        };
        size_t next = 0;
        for (double t = 0; t <= c.until; t += 0.125) {
            // Moves to exactly origin + t, taken from the loop's own clock, so no error builds up
            // over many steps.
            loop->advance(origin + t - loop->now());
            record();
            // Every event due by t fires in order, and the decisions it leads to are recorded at
            // the same moment.
            for (; next < c.events.size() && c.events[next].at <= t; ++next) {
                switch (c.events[next].step) {
                case Action:
                    fresh->markActionCompleted();
                    break;
                case Load:
                    fresh->adViewDidReceiveAd(*fresh->googleBannerView());
                    break;
                case Close:
                    fresh->closeGoogleAd();
                    break;
                case Suspend:
                    fresh->suspendAds(true);
                    break;
                case Resume:
                    fresh->suspendAds(false);
                    break;
                case Activate:
                    // The settings fetch fails at once (nothing listens there) and activates.
                    fresh->launchAdManagerWithViewController(controller, seen);
                    ASSERT_TRUE(loop->runUntil([&] { return fresh->adHeader().has_value(); },
                                               std::chrono::seconds(10)));
                    break;
                }
                // Lets the work the event queued run before the record.
                loop->runUntilIdle();
                record();
            }
        }
        EXPECT_EQ(decisions, c.expected);
        // With an ad on screen nothing is due, so nothing wakes; a request that no load answered is
        // due again after the interval.
        EXPECT_EQ(loop->pendingTimers(), fresh->googleShowing() ? 0u : 1u);
        // A suspended manager runs no more checks while later cases use the same loop.
        fresh->suspendAds(true);
    }
}

// Bad or out-of-range intervals are clamped: 0.5, nan, 0 and -5 rise to the lower bound, 1e12
// falls to the upper one; a short but valid 5 stays. The type matches only as "Interstitial":
// lowercase gives a banner.
TEST_F(Scheduler, DocumentValuesAreBoundedAndCaseMatters) {
    struct Case {
        std::string between, type;
        double expectedBetween;
        bool interstitial;
    } cases[] = {{"90.5", "Banner", 90.5, false},
                 {"5", "Banner", 5, false}, // a broadcaster's short pause is its own choice
                 {"0.5", "Banner", KRAdManager::MinimumTimeBetweenAdsLowerBound, false},
                 {"nan", "Banner", KRAdManager::MinimumTimeBetweenAdsLowerBound, false},
                 {"0", "Interstitial", KRAdManager::MinimumTimeBetweenAdsLowerBound, true},
                 {"-5", "interstitial", KRAdManager::MinimumTimeBetweenAdsLowerBound, false},
                 {"1e12", "Banner", KRAdManager::SettingUpperBound, false}};
    for (const Case& c : cases) {
        KRAdManager fresh;
        ASSERT_TRUE(fresh.parseLoginXml(adsDocument(c.between, c.type, "2.9", "0")));
        EXPECT_EQ(fresh.minimumTimeBetweenAds(), c.expectedBetween) << c.between;
        EXPECT_EQ(fresh.dfpAdInterstitial(), c.interstitial) << c.type;
        EXPECT_EQ(fresh.timeBeforeFirstAd(), 2.9);
    }
    KRAdManager keeps;
    // A truncated document is rejected.
    EXPECT_FALSE(keeps.parseLoginXml("<settings><ads>"));
    // A document without an ads section is accepted and leaves the interval at 120.
    ASSERT_TRUE(keeps.parseLoginXml("<settings><about/></settings>"));
    EXPECT_EQ(keeps.minimumTimeBetweenAds(), 120);
}

} // namespace
