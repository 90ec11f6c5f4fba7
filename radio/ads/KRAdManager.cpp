/*
 * Runs the ad schedule. Launching first fetches the settings document, whose "ads" element sets
 * the pauses, the ad mode and the ad unit. Activation then builds the banner (unless interstitials
 * are configured) and starts a main-loop check. Each check either sends a request once its time
 * comes or shows a loaded ad once its show time comes, and then sets the timer for the next moment
 * something falls due. Load, dismiss and close callbacks flip dftpNeedsAd_, googleAvailable_ and
 * googleShowing_ and move the two due times, which every later check reads. A process-wide
 * instance, made on first use under a mutex, serves the static entry points.
 */
#include "radio/ads/KRAdManager.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/WeakCall.hpp"
#include "radio/catalogue/KRMainControllerDelegate.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Guards the creation and reset of the process-wide instance held below.
std::mutex sharedMutex;
std::shared_ptr<KRAdManager> sharedScheduler;

// Settings are added to dates in whole seconds.
double whole(double seconds) {
    // Truncates toward zero, so a setting of 2.7 adds 2 seconds.
    return std::trunc(seconds);
}

} // namespace

// Creates the instance on the first call; later calls return the same one until resetSharedManager
// drops it.
std::shared_ptr<KRAdManager> KRAdManager::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedScheduler) sharedScheduler = std::make_shared<KRAdManager>();
    return sharedScheduler;
}

// Dereferences shared(), so it too creates the instance on first use.
KRAdManager& KRAdManager::sharedManager() {
    return *shared();
}

void KRAdManager::resetSharedManager() {
    // Declared before the lock so the old instance is destroyed after the mutex is released, which
    // keeps its destructor outside the lock.
    std::shared_ptr<KRAdManager> old;
    std::lock_guard lock(sharedMutex);
    old = std::move(sharedScheduler);
}

KRAdManager::KRAdManager() = default;

// Cancels the pending check; the check's callback holds only a weak reference as well.
KRAdManager::~KRAdManager() {
    continualTimer_.cancel();
}

double KRAdManager::now() const {
    return platform::RunLoop::main().now();
}

void KRAdManager::launchAdManagerWithViewController(std::shared_ptr<ui::ViewController> controller,
                                                    std::weak_ptr<KRMainControllerDelegate> delegate) {
    platform::assertMainThread();
    delegate_ = std::move(delegate);
    // Both references are weak: if the manager or the controller is gone when the settings arrive,
    // nothing is activated. The parsed dictionary handed to the callback is ignored.
    std::weak_ptr<KRAdManager> weak = weak_from_this();
    std::weak_ptr<ui::ViewController> weakController = controller;
    requestLoginDetails([weak, weakController](std::optional<platform::Dictionary>) {
        auto self = weak.lock();
        auto presenter = weakController.lock();
        if (self && presenter) self->activateAds(presenter);
    });
}

void KRAdManager::requestLoginDetails(std::function<void(std::optional<platform::Dictionary>)> completion) {
    platform::assertMainThread();
    // Each call replaces the previous settings document.
    settings_ = std::make_unique<KRSettingsDocument>();
    std::weak_ptr<KRAdManager> weak = weak_from_this();
    settings_->fetch(
        [weak](std::string_view bytes) -> KRSettingsDocument::Result {
            // A manager that is gone parses nothing and yields nullopt.
            auto self = weak.lock();
            return self ? self->parseLoginXml(bytes) : std::nullopt;
        },
        std::move(completion));
}

std::optional<platform::Dictionary> KRAdManager::parseLoginXml(std::string_view bytes) {
    // Each child that is present overwrites its setting after bounded() limits its number between
    // the given lower bound and SettingUpperBound.
    return KRSettingsDocument::parse(bytes, "ads", [this](const pugi::xml_node& ads) {
        // A missing child keeps the current value.
        auto seconds = [&](const char* name, double& target, double lower) {
            if (auto text = KRSettingsDocument::childText(ads, name))
                target = KRSettingsDocument::bounded(name, KRSettingsDocument::number(*text), lower,
                                                     SettingUpperBound);
        };
        seconds("AdIntervalBetween", minimumTimeBetweenAds_, MinimumTimeBetweenAdsLowerBound);
        seconds("AdIntervalAfterAction", timeAfterActonCompleted_, 0);
        // Any text other than exactly "Interstitial" selects the banner.
        if (auto type = KRSettingsDocument::childText(ads, "DFPAdType"))
            dfpAdInterstitial_ = *type == "Interstitial";
        if (auto unit = KRSettingsDocument::childText(ads, "DFPAdUnitId")) dfpAdUnit_ = *unit;
        seconds("TimeBeforeFirstAd", timeBeforeFirstAd_, 0);
        seconds("TimeAfterAction", timeAfterAction_, 0);
        // The settings land in the members; the returned dictionary is empty.
        return platform::Dictionary{};
    });
}

void KRAdManager::activateAds(std::shared_ptr<ui::ViewController> controller) {
    platform::assertMainThread();
    platform::log("Ads activated");
    adHeader_ = Header{"Annonse", "Close", platform::weakCall(this, &KRAdManager::closeGoogleAd)};
    fullScreenController_ = controller;
    // Only banner mode makes a view up front; interstitials are made per request in
    // requestGoogleAd.
    if (!dfpAdInterstitial_) {
        googleBannerView_ = ui::make<ads::AdBannerView>(ui::Size{AdWidth, AdHeight});
        googleBannerView_->setAdUnitID(dfpAdUnit_);
        googleBannerView_->setDelegate(
            std::static_pointer_cast<ads::AdBannerViewDelegate>(shared_from_this()));
    }
    // The first request and the first show both fall due timeBeforeFirstAd_ seconds from now; with
    // the default of 0, the request goes out on the first check.
    dftpRequestTime_ = now() + whole(timeBeforeFirstAd_);
    dftpNeedsAd_ = true;
    showAdAtTime_ = now() + whole(timeBeforeFirstAd_);
    // Before the first resume checking_ is false, so this only clears the timer. suspendAds(false)
    // below then marks an action, which can push the show time later, and starts the check.
    scheduleCheck();
    suspendAds(false);
}

void KRAdManager::actionCompleted() {
    sharedManager().markActionCompleted();
}

void KRAdManager::markActionCompleted() {
    platform::assertMainThread();
    const double candidate = now() + whole(timeAfterAction_);
    // Only ever moves the show time later. With a show due in 90 s and timeAfterAction_ 30, the
    // candidate now+30 leaves it as it is; with a show due in 10 s, it becomes now+30.
    if (!showAdAtTime_ || candidate > *showAdAtTime_) showAdAtTime_ = candidate;
    scheduleCheck();
}

void KRAdManager::suspendAds(bool suspend) {
    platform::assertMainThread();
    // Suspension stops the timer but keeps every flag and due time, so a resume continues the same
    // schedule.
    if (suspend) {
        checking_ = false;
        continualTimer_.cancel();
        continualTimer_ = {};
        return;
    }
    markActionCompleted();
    // A resume while already checking counts only as an action.
    if (checking_) return;
    checking_ = true;
    // The check grid restarts at the resume: checks fall on whole CheckIntervals after this
    // moment, counted from 1.
    checkOrigin_ = platform::RunLoop::main().monotonic();
    lastCheck_ = 0;
    scheduleCheck();
    getAppLocation();
}

void KRAdManager::scheduleCheck() {
    continualTimer_.cancel();
    continualTimer_ = {};
    // Cancelling first means a suspended manager keeps no timer, and any reschedule replaces the
    // timer rather than adding one.
    if (!checking_) return;
    // What the next check can act on: a request once its time comes, else a loaded ad that is not
    // on screen once its show time comes. Waiting for a load or for a close needs no check.
    std::optional<double> due;
    if (dftpNeedsAd_)
        due = dftpRequestTime_;
    else if (googleAvailable_ && !googleShowing_)
        due = showAdAtTime_;
    if (!due) return;
    platform::RunLoop& loop = platform::RunLoop::main();
    const double elapsed = loop.monotonic() - checkOrigin_;
    // The wall clock's due moment on the monotonic clock the check runs on.
    const double dueElapsed = elapsed + (*due - now());
    // Early by a hair rather than late: the check compares the clocks itself, as it always did.
    auto tickAt = [](double seconds) { return static_cast<long>(std::ceil(seconds / CheckInterval - 1e-6)); };
    // Example: 3.4 s after the resume, with a request due 2 s from now, dueElapsed is 5.4. tickAt
    // gives 6 and 4, so with lastCheck_ 3 the check is tick 6, 2.6 s away. A due time already past
    // yields the first tick after now instead.
    const long tick = std::max({lastCheck_ + 1, tickAt(dueElapsed), tickAt(elapsed)});
    std::weak_ptr<KRAdManager> weak = weak_from_this();
    // The callback records its tick in lastCheck_ before checking, so the next schedule can only
    // pick a later second.
    continualTimer_ = loop.after(std::max(0.0, tick * CheckInterval - elapsed), [weak, tick] {
        auto self = weak.lock();
        if (!self) return;
        self->lastCheck_ = tick;
        self->tryToShowAd();
    });
}

void KRAdManager::tryToShowAd() {
    platform::assertMainThread();
    if (dftpNeedsAd_) {
        if (dftpRequestTime_ && now() >= *dftpRequestTime_) {
            platform::log("Requesting DFP ad");
            requestGoogleAd();
            // The request time moves on by the pause between ads whether or not the load answers,
            // so a request that never loads is repeated after minimumTimeBetweenAds_.
            dftpRequestTime_ = now() + whole(minimumTimeBetweenAds_);
        }
    } else {
        potentiallyShowAd();
    }
    // Every check ends by rescheduling, which keeps the chain of checks going while checking_
    // holds.
    scheduleCheck();
}

void KRAdManager::potentiallyShowAd() {
    platform::assertMainThread();
    if (!googleAvailable_) {
        platform::log("No ad available..");
        return;
    }
    if (googleShowing_) return;
    // If the show time has not come yet, the next scheduled check comes back for it.
    if (showAdAtTime_ && now() >= *showAdAtTime_) showGoogleAd();
}

void KRAdManager::requestGoogleAd() {
    platform::assertMainThread();
    ads::AdRequest request;
    request.size = ui::Size{AdWidth, AdHeight};
    if (auto delegate = delegate_.lock()) {
        // When the delegate reports a station name, it is joined to the fixed targeting text and
        // sent as the keys parameter.
        if (auto station = delegate->currentStationName()) request.extras["keys"] = "Zoduzivu," + *station;
    }
    // No location: nothing on this system reports one, so none is sent.
    if (dfpAdInterstitial_) {
        // A new interstitial per request replaces the previous one, so only callbacks from this
        // object pass the identity checks below.
        fullScreenAd_ = std::make_shared<ads::AdInterstitial>(dfpAdUnit_);
        fullScreenAd_->setDelegate(std::static_pointer_cast<ads::AdInterstitialDelegate>(shared_from_this()));
        fullScreenAd_->loadRequest(std::move(request));
    } else if (googleBannerView_) {
        googleBannerView_->loadRequest(std::move(request));
    }
}

// Stops requesting and lets the check wait for the show time instead.
void KRAdManager::loaded() {
    googleAvailable_ = true;
    dftpNeedsAd_ = false;
    scheduleCheck();
}

void KRAdManager::adViewDidReceiveAd(ads::AdBannerView& view) {
    platform::assertMainThread();
    // Any view other than the manager's banner is ignored.
    if (&view == googleBannerView_.get()) loaded();
}

// A failed load leaves dftpNeedsAd_ set, so the next request goes out when dftpRequestTime_ comes
// round.
void KRAdManager::adViewDidFailToReceiveAd(ads::AdBannerView&, const std::string&) {}

void KRAdManager::interstitialDidReceiveAd(ads::AdInterstitial& ad) {
    platform::assertMainThread();
    // Only the interstitial of the latest request counts; an earlier one's answer is stale.
    if (&ad == fullScreenAd_.get()) loaded();
}

void KRAdManager::interstitialDidFailToReceiveAd(ads::AdInterstitial& ad, const std::string& error) {
    platform::assertMainThread();
    if (&ad == fullScreenAd_.get()) platform::log("Failed to receive interstitial ad: " + error);
}

void KRAdManager::showGoogleAd() {
    platform::assertMainThread();
    platform::log("---> Showing Google Ad");
    // A second call while an ad is up changes nothing.
    if (googleShowing_) return;
    googleShowing_ = true;
    if (dfpAdInterstitial_) {
        auto presenter = fullScreenController_.lock();
        // An interstitial that cannot be presented stays loaded: googleShowing_ is undone and the
        // show is tried again after the pause between ads.
        if (!presenter || !fullScreenAd_ || !fullScreenAd_->presentFromRootViewController(*presenter)) {
            googleShowing_ = false;
            showAdAtTime_ = now() + whole(minimumTimeBetweenAds_);
        }
        return;
    }
    auto delegate = delegate_.lock();
    if (delegate && googleBannerView_) delegate->showAdView(googleBannerView_, ui::Size{AdWidth, AdHeight});
    // A screen that shows no banner (the drawer screen) leaves it showing: its Close is never seen,
    // so no further ad comes in this run. Only a banner on screen counts an impression.
    if (googleBannerView_ && googleBannerView_->superview()) googleBannerView_->recordImpressionIfShown();
}

void KRAdManager::closed() {
    // Both due times start the same pause, but the show still waits for a fresh load because
    // googleAvailable_ is now false.
    googleShowing_ = false;
    googleAvailable_ = false;
    dftpNeedsAd_ = true;
    showAdAtTime_ = now() + whole(minimumTimeBetweenAds_);
    dftpRequestTime_ = showAdAtTime_;
    scheduleCheck();
}

void KRAdManager::closeGoogleAd() {
    platform::assertMainThread();
    // Takes the banner off screen first, then restarts the schedule as for any closed ad.
    if (auto delegate = delegate_.lock()) delegate->hideAdView();
    closed();
}

void KRAdManager::interstitialDidDismissScreen(ads::AdInterstitial& ad) {
    platform::assertMainThread();
    // Only the current interstitial's dismissal restarts the schedule; no banner view is hidden
    // here.
    if (&ad == fullScreenAd_.get()) closed();
}

void KRAdManager::getAppLocation() {
    platform::assertMainThread();
    // Linux gives the app no location service: the fix stays unknown.
    locationAvailable_ = false;
}
