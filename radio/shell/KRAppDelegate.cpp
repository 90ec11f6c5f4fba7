/*
 * Wires the app delegate to the host's lifecycle notifications and runs the launch and lifecycle
 * steps they trigger. The constructor registers one observer per notification and records itself
 * as the current delegate, and the destructor undoes both. At launch, crash reporting is set up
 * before analytics. The usage span opened on activation is closed when the app enters the
 * background, which also sends the cumulative play event and suspends ads until the next
 * foreground.
 */
#include "radio/shell/KRAppDelegate.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/Url.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/AnalyticsClient.hpp"
#include "radio/app/AnalyticsHttpSink.hpp"
#include "radio/app/AppInfo.hpp"
#include "radio/app/CrashReporter.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/app/Leadmill.hpp"
#include "ui/AppEvents.hpp"

namespace {

// Holds the most recently constructed delegate, and is cleared only by that same delegate's
// destructor.
KRAppDelegate* currentDelegate = nullptr;

constexpr const char* AppUsage = "appUsage";
// Where the collector takes batches, below the analytics host.
constexpr const char* CollectorPath = "analytics/collect";

} // namespace

KRAppDelegate::KRAppDelegate() {
    currentDelegate = this;
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Used only inside the constructor, so the reference to centre is never held past it; each
    // registered callback invokes the given member on this.
    auto observe = [&](std::string_view name, void (KRAppDelegate::*handler)()) {
        centre.addObserverFor(this, std::string(name), nullptr,
                              [this, handler](const platform::Notification&) { (this->*handler)(); });
    };
    observe(ui::kDidBecomeActive, &KRAppDelegate::applicationDidBecomeActive);
    observe(ui::kWillResignActive, &KRAppDelegate::applicationWillResignActive);
    observe(ui::kDidEnterBackground, &KRAppDelegate::applicationDidEnterBackground);
    observe(ui::kWillEnterForeground, &KRAppDelegate::applicationWillEnterForeground);
    observe(ui::kWillTerminate, &KRAppDelegate::applicationWillTerminate);
}

KRAppDelegate::~KRAppDelegate() {
    // Removes every callback the constructor registered, so none runs on a destroyed delegate.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // A newer delegate may have taken the pointer, so it is cleared only while it still names this
    // one.
    if (currentDelegate == this) currentDelegate = nullptr;
}

KRAppDelegate* KRAppDelegate::current() {
    return currentDelegate;
}

bool KRAppDelegate::didFinishLaunchingWithOptions() {
    platform::log("---didFinishLaunchingWithOptions (" + appinfo::shortVersion() + " / " +
                  appinfo::buildNumber() + ")");

    auto& settings = platform::Settings::shared();
    const std::string caches = platform::Folders::caches();
    // Installed first; then the report left by an earlier run is handled with the crash host and
    // key from the settings.
    CrashReporter::install(caches);
    CrashReporter::processPendingReport(caches, settings.get(platform::setting::CrashHost),
                                        settings.get(platform::setting::CrashReporterKey));

    const std::string analyticsHost = settings.get(platform::setting::AnalyticsHost);
    // With no analytics host set, the client keeps whatever sink it already had.
    if (!analyticsHost.empty())
        analytics::Client::shared().setSink(
            std::make_shared<analytics::HttpHitSink>(platform::resolveUrl(analyticsHost, CollectorPath)));
    KRAnalytics::begin();
    KRAnalytics::eventWithName("appLaunch");

    Leadmill::create()->registerApp();
    return true;
}

void KRAppDelegate::applicationDidBecomeActive() {
    platform::log("---applicationDidBecomeActive");
    // Focus comes and goes while the app stays in the foreground; restarting the span on each
    // activation would drop the time before it, so a running span goes on.
    if (KRAnalytics::sharedManager().timedEvents().contains(AppUsage)) return;
    KRAnalytics::beginTimedEvent(AppUsage, std::nullopt);
}

void KRAppDelegate::applicationDidEnterBackground() {
    // Ending the span here lets the next activation start a new one, because the check in
    // applicationDidBecomeActive no longer finds it.
    KRAnalytics::endTimedEvent(AppUsage);
    KRAnalytics::sendCumulativeEvent("totalPlayStream");
    KRAdManager::sharedManager().suspendAds(true);
}

void KRAppDelegate::applicationWillEnterForeground() {
    KRAdManager::actionCompleted();
    KRAdManager::sharedManager().suspendAds(false);
}

unsigned KRAppDelegate::supportedInterfaceOrientationsForWindow() const {
    // The mask depends only on the full-screen video flag, and each query is logged.
    if (isVideoInFullScreenMode_) {
        platform::log("Interface orientations - in video mode");
        return AllButUpsideDown;
    }
    platform::log("Interface orientations - in app mode");
    return PortraitOnly;
}
