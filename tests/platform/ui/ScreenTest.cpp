/*
 * Tests the tablet rule on screen sizes set by nested ScopedScreen guards, and that leaving their
 * scope restores the phone default.
 */
#include "ui/Screen.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Screen, TabletRuleAndScopedMetrics) {
    EXPECT_FALSE(ui::isTablet());
    {
        ui::ScopedScreen tablet({1024, 768}, 1);
        EXPECT_TRUE(ui::isTablet());
        EXPECT_EQ(ui::Screen::main().scale(), 1.0);
        // One point short of 768 is no tablet.
        ui::ScopedScreen almost({1024, 767}, 2);
        EXPECT_FALSE(ui::isTablet());
    }
    EXPECT_FALSE(ui::isTablet());
    EXPECT_EQ(ui::Screen::main().bounds().size, ui::Screen::DefaultPhoneSize);
}

} // namespace
