#include "mainscreen/classic/KRClassicNetworkWatch.hpp"

#include "net/NetworkMonitor.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "playback/QDRadioManager.hpp"
#include "ui/AlertView.hpp"

namespace {

// The volume that leaves the stream's own volume as it is.
constexpr float UnchangedVolume = 1000.0f;

std::shared_ptr<net::NetworkMonitor> monitorForWebHost() {
    return net::NetworkMonitor::forHost(platform::Settings::shared().get(platform::setting::WebHost));
}

} // namespace

KRClassicNetworkWatch::KRClassicNetworkWatch(Hooks hooks)
    : hooks_(std::move(hooks)) {}

KRClassicNetworkWatch::~KRClassicNetworkWatch() {
    if (monitor_) monitor_->stopNotifier();
}

void KRClassicNetworkWatch::start() {
    if (monitor_) return;
    monitor_ = monitorForWebHost();
    std::weak_ptr<KRClassicNetworkWatch> weak = weak_from_this();
    monitor_->setReachableHandler([weak] {
        if (auto self = weak.lock()) self->networkReachable();
    });
    monitor_->setUnreachableHandler([weak] {
        if (auto self = weak.lock()) self->networkUnreachable();
    });
    monitor_->startNotifier();
}

bool KRClassicNetworkWatch::isReachable() const {
    // A list answered from the cache arrives before the monitor is made: the test for a connection
    // is then a monitor's own, not the running one's.
    return (monitor_ ? monitor_ : monitorForWebHost())->isReachable();
}

void KRClassicNetworkWatch::networkUnreachable() {
    platform::log("UNREACHABLE!");
    auto& radio = QDRadioManager::sharedManager();
    if (radio.isPlaying()) {
        radio.pauseRadioStream();
        state_ = State::LostWhilePlaying;
    } else if (!lost()) {
        // A repeated report of the same loss finds the stream it paused already silent; it must not
        // make the return forget to resume it.
        state_ = State::LostWhileSilent;
    }
    showReconnectAlert();
}

void KRClassicNetworkWatch::networkReachable() {
    platform::log("REACHABLE!");
    if (state_ == State::LostWhilePlaying) state_ = State::BackAfterPlaying;
    if (state_ == State::LostWhileSilent) state_ = State::BackAfterSilent;
    if (!needsReconnect()) return;
    const bool silent = pausedOnUnreachability();
    if (hooks_.showOnline) hooks_.showOnline(silent);
    // Every return restarts the stream that the last loss paused, with a fresh connection.
    if (!silent) {
        auto& radio = QDRadioManager::sharedManager();
        radio.pauseRadioStream();
        radio.playRadioStreamWithAlarmFallback(nullptr, UnchangedVolume);
    }
    if (hooks_.refreshMetadata) hooks_.refreshMetadata();
}

void KRClassicNetworkWatch::showReconnectAlert() {
    if (alert_) return;
    if (hooks_.showSearching) hooks_.showSearching();
    alert_ = std::make_shared<ui::AlertView>(
        "Leter etter nettverk", "En internett-tilkobling er nødvendig for å streame direktesendt radio");
    std::weak_ptr<KRClassicNetworkWatch> weak = weak_from_this();
    alert_->setCancelButton("Ok", [weak] {
        if (auto self = weak.lock()) self->alert_.reset();
    });
    alert_->addButton("Gå til podcasts", [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->alert_.reset();
        if (self->hooks_.goToDownloads) self->hooks_.goToDownloads();
    });
    alert_->show();
}
