#pragma once
// The podcast browser against the demo broadcaster running in-process, on a clock that moves with
// the virtual main loop; the app's folders in a private temporary folder; the on-demand player
// sounding into a sink that takes audio as fast as it comes.

#include "../../radio/store/TempAppRoot.hpp"
#include "demo/DemoServer.hpp"
#include "media/AudioSink.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "podcasts/ui/KRPodcastViewController.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/store/RNPersistentDataCache.hpp"
#include "ui/AlertView.hpp"
#include "ui/Animation.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A view the screen holds weakly, which the test needs to be there.
template <class T> T& must(const std::shared_ptr<T>& view) {
    if (!view) std::abort();
    return *view;
}

class PodcastBrowserFixture : public ::testing::Test {
protected:
    static constexpr double Start = 1797235200; // 2026-12-14 08:00:00 GMT
    static constexpr std::int64_t Station = 14;

    struct QuietSink : media::AudioSink {
        bool open(const media::SinkFormat&) override { return true; }
        bool write(const std::int16_t*, std::size_t) override { return true; }
        std::string name() const override { return "quiet"; }
    };

    void SetUp() override {
        loop->setNow(Start);
        demo::DemoConfig config;
        config.clock = [this] { return now.load(); };
        server = std::make_unique<demo::DemoServer>(config);
        ASSERT_TRUE(server->start(0));
        platform::Settings::shared().set(platform::setting::WebHost, server->baseUrl());
        cache = std::make_shared<RNPersistentDataCache>();
        cache->openWithFileName(RNPersistentDataCache::FileName);
        RNPersistentDataCache::setSharedCache(cache);
        media::MediaPlayer::Options options;
        options.sinkFactory = [] { return std::make_unique<QuietSink>(); };
        KROfflinePlayer::setPlayerOptions(options);
        KROfflinePlayer::resetSharedPlayer();
    }
    void TearDown() override {
        browser.reset();
        ui::AlertView::dismissAll();
        ui::cancelAllAnimations();
        KROfflinePlayer::resetSharedPlayer();
        KROfflinePlayer::setPlayerOptions({});
        RNPersistentDataCache::setSharedCache(nullptr);
        server->stop();
        platform::Settings::shared().reload();
        KRAnalytics::resetSharedManager();
    }

    // A browser as the podcast panel makes it, with its size requests recorded.
    void openBrowser(std::int64_t station = Station) {
        browser = std::make_shared<KRPodcastViewController>();
        browser->view()->setFrame({0, 0, 320, 320});
        browser->setSizeRequestBlock([this](int height) { sizes.push_back(height); });
        browser->setRequestCloseBlock([this] { ++closeRequests; });
        browser->configureCollectionForStation(station);
        ASSERT_TRUE(waitFor([&] { return !browser->podcasts().empty(); }));
    }
    void advance(double seconds) {
        now = now.load() + seconds;
        loop->advance(seconds);
    }
    bool waitFor(const std::function<bool()>& pred) { return loop->runUntil(pred, std::chrono::seconds(10)); }
    // Lets the grid's fade end and waits for the list it leads to.
    bool fadeAndWaitForList() {
        advance(KRPodcastViewController::FadeDuration);
        return waitFor([&] { return !must(browser->tableView()).isHidden(); });
    }
    size_t serviceHits(const std::string& method) const {
        size_t hits = 0;
        for (const auto& request : server->requests())
            if (auto found = request.params.find("method");
                found != request.params.end() && found->second == method)
                ++hits;
        return hits;
    }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    std::atomic<double> now{Start};
    std::unique_ptr<demo::DemoServer> server;
    std::shared_ptr<RNPersistentDataCache> cache;
    std::shared_ptr<KRPodcastViewController> browser;
    platform::LogCapture log;
    std::vector<int> sizes;
    int closeRequests = 0;
};
