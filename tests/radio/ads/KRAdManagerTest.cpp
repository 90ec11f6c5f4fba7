#include "radio/ads/KRAdManager.hpp"

#include "TestServer.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/ui/KRMainControllerDelegate.hpp"
#include "ui/Window.hpp"

#include <gtest/gtest.h>

namespace {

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
        adService.route("/ads/request", {.status = 204});
        platform::Settings::shared().set(platform::setting::AdHost, adService.url("/"));
        screen->window->setRootViewController(controller);
    }
    ~Scheduler() override { platform::Settings::shared().reload(); }

    void activate(const std::string& document) {
        ASSERT_TRUE(ads->parseLoginXml(document));
        ads->launchAdManagerWithViewController(controller, screen); // fetch fails: nothing listens there
        platform::Settings::shared().set(platform::setting::WebHost, "http://127.0.0.1:1/");
        ads->activateAds(controller);
        start = loop->now();
    }
    // Moves the clock to start + t, one tick at a time.
    void at(double t) {
        while (loop->now() < start + t - 1e-9)
            loop->advance(1);
    }
    void bannerLoaded() { ads->adViewDidReceiveAd(*ads->googleBannerView()); }
};

TEST_F(Scheduler, FirstAdAfterTheWaitAndAnActionPostponesTheShow) {
    platform::LogCapture log;
    activate(adsDocument("120", "Banner", "30", "10"));
    at(25);
    ads->markActionCompleted(); // a channel pick at 25 s
    EXPECT_EQ(*ads->showAdAtTime(), start + 35);
    at(29);
    EXPECT_EQ(log.count("Requesting DFP ad"), 0u);
    at(30);
    EXPECT_EQ(log.count("Requesting DFP ad"), 1u);
    EXPECT_EQ(*ads->dftpRequestTime(), start + 150);
    at(31);
    bannerLoaded();
    at(34);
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
    at(600);
    EXPECT_EQ(screen->shown, 1);
    EXPECT_EQ(log.count("Requesting DFP ad"), requests);
}

TEST_F(Scheduler, TheRequestCarriesTheStationOnlyWhenThereIsOne) {
    activate(adsDocument("120", "Banner", "0", "0"));
    at(1);
    loop->runUntil([&] { return adService.hits("/ads/request") >= 1; }, std::chrono::seconds(10));
    screen->station.reset();
    at(121);
    loop->runUntil([&] { return adService.hits("/ads/request") >= 2; }, std::chrono::seconds(10));
    ASSERT_GE(adService.requests().size(), 2u);
    auto requests = adService.requests();
    EXPECT_NE(requests[0].query.find("keys=Zoduzivu%2CSkora%20Pop"), std::string::npos) << requests[0].query;
    EXPECT_EQ(requests[1].query.find("keys="), std::string::npos) << requests[1].query;
    EXPECT_NE(requests[1].query.find("unit=%2F1%2Funit"), std::string::npos) << requests[1].query;
}

TEST_F(Scheduler, InterstitialsAreMadePerRequestAndStaleCallbacksAreIgnored) {
    activate(adsDocument("60", "Interstitial", "0", "0"));
    EXPECT_FALSE(ads->googleBannerView());
    at(1);
    auto first = ads->fullScreenAd();
    ASSERT_TRUE(first);
    at(61);
    auto second = ads->fullScreenAd();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    ads->interstitialDidReceiveAd(*first);
    EXPECT_FALSE(ads->googleAvailable()) << "a replaced interstitial's answer is stale";
    ads->interstitialDidReceiveAd(*second);
    EXPECT_TRUE(ads->googleAvailable());
}

TEST_F(Scheduler, DocumentValuesAreBoundedAndCaseMatters) {
    struct Case {
        std::string between, type;
        double expectedBetween;
        bool interstitial;
    } cases[] = {{"90.5", "Banner", 90.5, false},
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
    EXPECT_FALSE(keeps.parseLoginXml("<settings><ads>"));
    ASSERT_TRUE(keeps.parseLoginXml("<settings><about/></settings>"));
    EXPECT_EQ(keeps.minimumTimeBetweenAds(), 120);
}

} // namespace
