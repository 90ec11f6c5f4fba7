#pragma once
// One channel's look: colours, shadow, activity-indicator and status-bar styles and its wallpaper,
// in a light or a dark preset.

#include "ui/Color.hpp"
#include "ui/Image.hpp"

class KRChannelStyle {
public:
    // The platform's activity-indicator styles.
    static constexpr int ActivityStyleWhite = 1;
    static constexpr int ActivityStyleGray = 2;
    // The platform's status-bar styles.
    static constexpr int StatusBarDefault = 0;
    static constexpr int StatusBarLightContent = 1;

    ui::Color colorForTimelinePlayingNowItem;
    ui::Color colorForTimelineItem;
    ui::ImagePtr wallpaperImage;
    float timelineShadowRadius = 0;
    int timelineActivityStyle = 0;
    int statusBarStyle = 0;
    bool contentIsLight = false;

    // Each sets the six values of its preset; the wallpaper stays.
    void configureDefaultLightStyle();
    void configureDefaultDarkStyle();
};
