#pragma once
// Decides when a display ad is requested and when it is shown: a check on the whole seconds since
// the last resume while ads are not suspended, a pause after every user action and after every
// closed ad, timing and unit from the settings document's "ads" element. Banners are handed to the
// main screen; interstitials are presented here. Times are wall-clock seconds of the main loop.
// Main thread only.
//
// The check wakes only on the second when something falls due (a request, a show), not on every
// second: a check with nothing due changes nothing, so the decisions and their moments are those
// of a check every second, and a scheduler that waits for a load or a close costs no wake-up.

#include "platform/RunLoop.hpp"
#include "platform/Value.hpp"
#include "radio/ads/AdBannerView.hpp"
#include "radio/ads/AdInterstitial.hpp"
#include "radio/store/KRSettingsDocument.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class KRMainControllerDelegate;

class KRAdManager : public ads::AdBannerViewDelegate,
                    public ads::AdInterstitialDelegate,
                    public std::enable_shared_from_this<KRAdManager> {
public:
    static constexpr platform::Seconds CheckInterval = 1.0;
    // The ad's size.
    static constexpr double AdWidth = 320, AdHeight = 320;
    // Bounds of the document's seconds. Settings count in whole seconds: a pause between ads that
    // comes to zero or less is no pause at all, so the shortest one is a single check. A day is
    // beyond any schedule a broadcaster means, and keeps the times far from what a date can hold.
    static constexpr double MinimumTimeBetweenAdsLowerBound = CheckInterval;
    static constexpr double SettingUpperBound = 86400;

    static KRAdManager& sharedManager();
    static std::shared_ptr<KRAdManager> shared();
    // Tests: a fresh scheduler for the next sharedManager().
    static void resetSharedManager();

    KRAdManager();
    ~KRAdManager() override;

    void launchAdManagerWithViewController(std::shared_ptr<ui::ViewController> controller,
                                           std::weak_ptr<KRMainControllerDelegate> delegate);
    void requestLoginDetails(std::function<void(std::optional<platform::Dictionary>)> completion);
    // Reads the "ads" element into the scheduler's settings; nullopt for bytes that are no XML.
    std::optional<platform::Dictionary> parseLoginXml(std::string_view bytes);
    void activateAds(std::shared_ptr<ui::ViewController> controller);

    static void actionCompleted();
    void markActionCompleted();
    void tryToShowAd();
    void potentiallyShowAd();
    void requestGoogleAd();
    void showGoogleAd();
    void closeGoogleAd();
    void getAppLocation();
    void suspendAds(bool suspend);

    // What the header strip over a banner says and what its close does; the screens that show the
    // banner build the strip from it.
    struct Header {
        std::string title;
        std::string closeTitle;
        std::function<void()> close;
    };
    // Set at activation; nullopt before.
    const std::optional<Header>& adHeader() const { return adHeader_; }

    // State, for the screens and tests.
    double minimumTimeBetweenAds() const { return minimumTimeBetweenAds_; }
    double timeAfterActonCompleted() const { return timeAfterActonCompleted_; }
    double timeBeforeFirstAd() const { return timeBeforeFirstAd_; }
    double timeAfterAction() const { return timeAfterAction_; }
    const std::string& dfpAdUnit() const { return dfpAdUnit_; }
    bool dfpAdInterstitial() const { return dfpAdInterstitial_; }
    bool dftpNeedsAd() const { return dftpNeedsAd_; }
    std::optional<double> dftpRequestTime() const { return dftpRequestTime_; }
    std::optional<double> showAdAtTime() const { return showAdAtTime_; }
    bool googleAvailable() const { return googleAvailable_; }
    bool googleShowing() const { return googleShowing_; }
    bool locationAvailable() const { return locationAvailable_; }
    bool isSuspended() const { return !checking_; }
    const std::shared_ptr<ads::AdBannerView>& googleBannerView() const { return googleBannerView_; }
    const std::shared_ptr<ads::AdInterstitial>& fullScreenAd() const { return fullScreenAd_; }

    // Ad client callbacks.
    void adViewDidReceiveAd(ads::AdBannerView& view) override;
    void adViewDidFailToReceiveAd(ads::AdBannerView& view, const std::string& error) override;
    void interstitialDidReceiveAd(ads::AdInterstitial& ad) override;
    void interstitialDidFailToReceiveAd(ads::AdInterstitial& ad, const std::string& error) override;
    void interstitialDidDismissScreen(ads::AdInterstitial& ad) override;

private:
    double now() const;
    void loaded();
    void closed();
    // Sets the check for the first of its seconds at or after the moment something falls due.
    void scheduleCheck();

    std::weak_ptr<KRMainControllerDelegate> delegate_;
    double minimumTimeBetweenAds_ = 120;
    double timeAfterActonCompleted_ = 5;
    double timeBeforeFirstAd_ = 0;
    double timeAfterAction_ = 0;
    std::string dfpAdUnit_;
    bool dfpAdInterstitial_ = false;
    bool dftpNeedsAd_ = false;
    std::optional<double> dftpRequestTime_;
    std::optional<double> showAdAtTime_;
    bool googleAvailable_ = false;
    bool googleShowing_ = false;
    bool locationAvailable_ = false;
    std::shared_ptr<ads::AdBannerView> googleBannerView_;
    std::shared_ptr<ads::AdInterstitial> fullScreenAd_;
    std::weak_ptr<ui::ViewController> fullScreenController_;
    std::optional<Header> adHeader_;
    platform::TimerHandle continualTimer_;
    bool checking_ = false;
    // The monotonic moment of the resume; the check runs on whole seconds after it.
    double checkOrigin_ = 0;
    // The last of those seconds that ran, so that a due moment already checked waits for the next.
    long lastCheck_ = 0;
    std::unique_ptr<KRSettingsDocument> settings_;
};
