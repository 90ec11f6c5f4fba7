/*
 * Tests the wallpaper view, the launch pictures and two pieces of layout arithmetic. The launch
 * picture is chosen by screen size and orientation. A channel without a background leaves the
 * wallpaper empty, and the wallpaper follows its view's frame. No light pixel of any launch
 * picture lies under the centred loading spinner. The picker and timeline sizes are pinned, and so
 * is the parallax offset HFBackgroundMotion gives for one viewer offset.
 */
#include "mainscreen/drawer/HFBackgroundMotion.hpp"
#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "mainscreen/drawer/KRDrawerChannelStage.hpp"
#include "mainscreen/drawer/KRWallpaperView.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>

namespace {

// The name depends on height for phones (480 against 568) and on orientation for the 768 by 1024
// screens.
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

    // A channel with no background address clears the default picture instead of keeping it.
    KRChannelInfo channel; // no background address
    view->setWallpaperForChannel(channel);
    EXPECT_FALSE(view->wallpaper()->image());
    // After a resize and layout, the wallpaper takes the view's new frame.
    view->setFrame({0, 0, 320, 480});
    view->layoutIfNeeded();
    EXPECT_EQ(view->wallpaper()->frame(), ui::Rect(0, 0, 320, 480));
}

// The loading spinner turns in the middle of the screen over the launch picture: the picture's mark
// and name stand clear of it, where the spinner would cover them.
TEST(WallpaperTest, TheLaunchPicturesLeaveTheSpinnersPlaceClear) {
    const struct {
        ui::Size screen;
        const char* name;
    } cases[] = {{{320, 480}, "Default"},
                 {{320, 568}, "Default-568h"},
                 {{768, 1024}, "Default-Portrait"},
                 {{1024, 768}, "Default-Landscape"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = ui::Image::named(c.name);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), c.screen);
        // The spinner's square is centred on the screen in points and scanned in pixels through
        // the image scale; with a side of 20 points on a 320 by 480 screen it starts at (150,
        // 230).
        const double side = KRDrawerChannelStage::LoadingIndicatorSide, s = image->scale();
        const ui::Rect spinner{(c.screen.width - side) / 2, (c.screen.height - side) / 2, side, side};
        int light = 0;
        for (int y = int(spinner.y() * s); y < int(spinner.maxY() * s); ++y)
            for (int x = int(spinner.x() * s); x < int(spinner.maxX() * s); ++x) {
                const auto p = image->pixel(x, y);
                // A pixel counts as light only when red, green and blue all exceed 0.8.
                light += p.red > 0.8 && p.green > 0.8 && p.blue > 0.8;
            }
        EXPECT_EQ(light, 0) << "the spinner turns over the picture's drawing";
    }
}

TEST(WallpaperTest, MetricsAndParallax) {
    EXPECT_EQ(KRAppMetrics::sizeOfChannelPickerElement(), (ui::Size{184, 87}));
    EXPECT_EQ(KRAppMetrics::sizeOfTimelineImageSize().height, 77);
    HFBackgroundMotion motion;
    // The motion extent is set before the offset is asked for, and the expected centre pins the
    // result for offset (1, -0.5).
    motion.setWallpaperMotionExtent();
    const auto moved = motion.keyPathsAndRelativeValuesForViewerOffset({1, -0.5});
    EXPECT_EQ(moved.at("center"), (ui::Point{-13, 16}));
}

} // namespace
