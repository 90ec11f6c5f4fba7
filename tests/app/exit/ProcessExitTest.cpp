// The client returns from main with its shared services and waiting work still in place; the exit
// then destroys process-wide state in whatever order it was made. Each test leaves such state behind
// on purpose and passes only if the exit that follows touches nothing freed, which the address
// sanitizer turns into the process's exit code (each test runs in a process of its own).

#include "platform/Dispatch.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "radio/images/NSStringMD5.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "ui/ImageView.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ProcessExit, TheSharedOnDemandPlayerIsLeftToTheExit) {
    KROfflinePlayer::sharedPlayer();
    EXPECT_TRUE(KROfflinePlayer::exists());
}

TEST(ProcessExit, APictureWaitingForItsViewToShowIsLeftToTheExit) {
    // Not in a window: the load waits for the view to show, holding a watch.
    auto view = ui::make<ui::ImageView>(ui::Rect(0, 0, 40, 40));
    const std::string url = "http://127.0.0.1:9/never.png";
    UIImageViewCached::setImageWithUrl(view, url);
    EXPECT_EQ(UIImageViewCached::pendingUrl(*view), url);
}

TEST(ProcessExit, BackgroundWorkStillHashingFindsTheCryptoLibraryThroughTheExit) {
    // Pictures are named by digests worked out on the background threads, which run on through the
    // exit. These never stop hashing, so the exit meets them whenever it happens.
    static auto* digests = new std::atomic<long>(0);
    for (int i = 0; i < 4; ++i)
        platform::dispatchBackground([] {
            for (;;) {
                NSStringMD5::MD5String("http://127.0.0.1/artwork.jpg");
                ++*digests;
            }
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (*digests < 1000 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(*digests, 1000);
}

} // namespace
