/*
 * Adapts a shared Vantor to the LiveStreamPlayer interface. make() builds one from an address,
 * each control and query forwards straight to the Vantor, and status observing subscribes to that
 * Vantor's status notifications under this object's address, so a single removal drops the
 * subscription.
 */
#include "playback/VantorStreamPlayer.hpp"

#include "platform/NotificationCenter.hpp"
#include "playback/Vantor.hpp"

std::shared_ptr<LiveStreamPlayer> VantorStreamPlayer::make(const std::string& address) {
    auto vantor = Vantor::initWithURL(address);
    // A null Vantor from initWithURL is passed on as a null player instead of a player around
    // nothing.
    if (!vantor) return nullptr;
    return std::make_shared<VantorStreamPlayer>(std::move(vantor));
}

VantorStreamPlayer::VantorStreamPlayer(std::shared_ptr<Vantor> vantor)
    : vantor_(std::move(vantor)) {}

VantorStreamPlayer::~VantorStreamPlayer() {
    // Unregisters so that no registration keyed to this address outlives the object.
    stopObserving();
}

void VantorStreamPlayer::start() {
    vantor_->start();
}
void VantorStreamPlayer::stop() {
    vantor_->stop();
}
void VantorStreamPlayer::setCurrentVolume(float volume) {
    vantor_->setCurrentVolume(volume);
}
void VantorStreamPlayer::setStreamName(std::string name) {
    vantor_->setStreamName(std::move(name));
}
vantor::State VantorStreamPlayer::state() const {
    return vantor_->state();
}
vantor::ErrorCode VantorStreamPlayer::errorCode() const {
    return vantor_->errorCode();
}
bool VantorStreamPlayer::isPlaying() const {
    return vantor_->isPlaying();
}
bool VantorStreamPlayer::isPaused() const {
    return vantor_->isPaused();
}
bool VantorStreamPlayer::isWaiting() const {
    return vantor_->isWaiting();
}

void VantorStreamPlayer::observeStatus(StatusObserver observer) {
    // Removing first makes a second call replace the observer instead of adding another.
    stopObserving();
    observing_ = true;
    platform::NotificationCenter::defaultCenter().addObserverFor(
        this, std::string(Vantor::StatusChangedNotification), vantor_.get(),
        [observer = std::move(observer)](const platform::Notification& note) {
            // A notification whose state cannot be read is dropped, so the observer only ever
            // receives a real state.
            if (auto state = Vantor::stateFromNotification(note)) observer(*state);
        });
}

void VantorStreamPlayer::stopObserving() {
    if (!observing_) return;
    observing_ = false;
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}
