/*
 * Keeps one shared dictionary of now-playing values on the main thread and, on each apply, copies
 * all of it to the media now-playing centre.
 */
#include "playback/KRNowPlayingManager.hpp"

#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"
#include "playback/NowPlayingCenter.hpp"

#include <memory>
#include <string>

KRNowPlayingManager& KRNowPlayingManager::sharedManager() {
    return platform::SharedInstance<KRNowPlayingManager>::get();
}

void KRNowPlayingManager::resetSharedManager() {
    platform::SharedInstance<KRNowPlayingManager>::reset();
}

void KRNowPlayingManager::setValue(const platform::Value& value, std::string_view key) {
    platform::assertMainThread();
    // Made on the first call, even when that call passes a null value, so from then on apply sends
    // the dictionary, even if it is empty.
    if (!values_) values_.emplace();
    if (value.isNull()) {
        if (auto it = values_->find(key); it != values_->end()) values_->erase(it);
    } else {
        (*values_)[std::string(key)] = value;
    }
}

void KRNowPlayingManager::apply() {
    platform::assertMainThread();
    if (values_) media::NowPlayingCenter::defaultCenter().setNowPlayingInfo(*values_);
}
