/*
 * Fills the light or dark preset: white, shadow 2.5, white spinner and light status bar, or black,
 * shadow 1, gray spinner and default bar; wallpaperImage is left untouched.
 */
#include "radio/catalogue/KRChannelStyle.hpp"

void KRChannelStyle::configureDefaultLightStyle() {
    colorForTimelinePlayingNowItem = ui::Color::whiteColor();
    colorForTimelineItem = ui::Color::white(0.722);
    timelineShadowRadius = 2.5f;
    timelineActivityStyle = ActivityStyleWhite;
    statusBarStyle = StatusBarLightContent;
    contentIsLight = true;
}

void KRChannelStyle::configureDefaultDarkStyle() {
    colorForTimelinePlayingNowItem = ui::Color::black();
    colorForTimelineItem = ui::Color::white(0.278);
    timelineShadowRadius = 1.0f;
    timelineActivityStyle = ActivityStyleGray;
    statusBarStyle = StatusBarDefault;
    contentIsLight = false;
}
