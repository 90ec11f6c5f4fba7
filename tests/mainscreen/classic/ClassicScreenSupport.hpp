#pragma once
// What the classic screen's tests share: the app-wide objects the screen reaches, made afresh for
// each test, and a loop that moves the virtual clock while it waits. Main thread only.

#include "net/NetworkMonitor.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/images/KRImageCache.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/onair/QDMetadataManager.hpp"
#include "ui/AlertView.hpp"
#include "ui/Animation.hpp"

#include <chrono>
#include <functional>
#include <string>

namespace classictest {

inline void resetShared() {
    KRChannelProvider::setSharedProvider(nullptr);
    QDMetadataManager::setSharedManager(nullptr);
    KRImageQ::resetSharedQ();
    KRImageCache::resetSharedCache();
    KROfflinePlayer::resetSharedPlayer();
    KRAdManager::resetSharedManager();
    KRPlaybackManager::resetSharedManager();
    KRNowPlayingManager::resetSharedManager();
    KRBackgroundSkinManager::resetSharedManager();
    KRAnalytics::resetSharedManager();
}

// Every host the app talks to is the demo broadcaster at baseUrl.
inline void useBroadcaster(const std::string& baseUrl) {
    auto& settings = platform::Settings::shared();
    for (auto key : {platform::setting::WebHost, platform::setting::ArtistHost, platform::setting::AdHost,
                     platform::setting::AnalyticsHost, platform::setting::AttributionHost})
        settings.set(key, baseUrl);
}

// After the screen has gone: what it left running ends, and the app-wide objects go.
inline void tearDown(platform::ManualRunLoop& loop) {
    ui::cancelAllAnimations();
    ui::AlertView::dismissAll();
    KRImageQ::sharedQ().opQ().waitUntilAllFinished();
    loop.runUntilIdle();
    net::NetworkMonitor::setFactory({});
    QDRadioManager::resetSharedManager();
    QDRadioManager::setStreamerFactory(nullptr);
    resetShared();
}

// Runs the loop, moving the virtual clock in small steps (animations, the image queue's hand-overs),
// until pred holds or the real time patience has passed.
inline bool settle(platform::ManualRunLoop& loop, const std::function<bool()>& pred,
                   std::chrono::seconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
        if (loop.runUntil(pred, std::chrono::milliseconds(50))) return true;
        loop.advance(0.1);
    }
    return pred();
}

} // namespace classictest
