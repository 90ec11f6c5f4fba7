// The client returns from main with its shared services and waiting work still in place; the exit
// then destroys process-wide state in whatever order it was made. Each test leaves such state behind
// on purpose and passes only if the exit that follows touches nothing freed, which the address
// sanitizer turns into the process's exit code (each test runs in a process of its own).

#include "playback/KROfflinePlayer.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "ui/ImageView.hpp"

#include <gtest/gtest.h>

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

} // namespace
