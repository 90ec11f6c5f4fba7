#include "playback/KRNowPlayingManager.hpp"

#include "playback/NowPlayingCenter.hpp"

#include <memory>
#include <string>

namespace {
std::unique_ptr<KRNowPlayingManager>& sharedInstance() {
    static std::unique_ptr<KRNowPlayingManager> instance;
    return instance;
}
} // namespace

KRNowPlayingManager& KRNowPlayingManager::sharedManager() {
    auto& instance = sharedInstance();
    if (!instance) instance = std::make_unique<KRNowPlayingManager>();
    return *instance;
}

void KRNowPlayingManager::resetSharedManager() {
    sharedInstance().reset();
}

void KRNowPlayingManager::setValue(const platform::Value& value, std::string_view key) {
    if (!values_) values_.emplace();
    if (value.isNull()) {
        if (auto it = values_->find(key); it != values_->end()) values_->erase(it);
    } else {
        (*values_)[std::string(key)] = value;
    }
}

void KRNowPlayingManager::apply() {
    if (values_) media::NowPlayingCenter::defaultCenter().setNowPlayingInfo(*values_);
}
