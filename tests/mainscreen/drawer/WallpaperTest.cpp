#include "mainscreen/drawer/HFBackgroundMotion.hpp"
#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WallpaperTest, TheLaunchImageFitsTheScreen) {
    const struct {
        ui::Size screen;
        bool portrait;
        const char* name;
    } cases[] = {{{320, 480}, true, "Default"},
                 {{320, 568}, true, "Default-568h"},
                 {{768, 1024}, true, "Default-Portrait"},
                 {{1024, 768}, false, "Default-Landscape"}};
    for (const auto& c : cases)
        EXPECT_EQ(KRWallpaperView::launchImageName(c.screen, c.portrait), c.name);

    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen screen({320, 568});
    auto view = KRWallpaperView::fromLayout({0, 0, 320, 568});
    view->setDefaultWallpaper();
    ASSERT_TRUE(view->wallpaper()->image());
    EXPECT_EQ(view->wallpaper()->image()->name(), "Default-568h");

    KRChannelInfo channel; // no background address
    view->setWallpaperForChannel(channel);
    EXPECT_FALSE(view->wallpaper()->image());
    view->setFrame({0, 0, 320, 480});
    view->layoutIfNeeded();
    EXPECT_EQ(view->wallpaper()->frame(), ui::Rect(0, 0, 320, 480));
}

TEST(WallpaperTest, MetricsAndParallax) {
    EXPECT_EQ(KRAppMetrics::sizeOfChannelPickerElement(), (ui::Size{184, 87}));
    EXPECT_EQ(KRAppMetrics::sizeOfTimelineImageSize().height, 77);
    HFBackgroundMotion motion;
    motion.setWallpaperMotionExtent();
    const auto moved = motion.keyPathsAndRelativeValuesForViewerOffset({1, -0.5});
    EXPECT_EQ(moved.at("center"), (ui::Point{-13, 16}));
}

} // namespace
