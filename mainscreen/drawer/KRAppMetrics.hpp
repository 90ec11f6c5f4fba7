#pragma once
// Fixed layout sizes of the main screens, in phone points; callers double them on tablets where
// they say so. Positions are origins (x, y); sizes of width 0 give only a height.

#include "ui/Geometry.hpp"

class KRAppMetrics {
public:
    static ui::Size sizeOfChannelPickerElement() { return {184, 87}; }
    static ui::Size sizeOfVelgKanalElement() { return {43, 75}; }
    static ui::Size sizeOfMainTitleTextPosition() { return {0, 137}; }
    static ui::Size sizeOfMainTitleTextSize() { return {0, 44}; }
    static ui::Size sizeOfMainArtistTextPosition() { return {0, 158}; }
    static ui::Size sizeOfMainArtistTextSize() { return {0, 30}; }
    static ui::Size sizeOfMainProgramTextPosition() { return {0, 155}; }
    static ui::Size sizeOfSponsorTextPosition() { return {6, 397}; }
    static ui::Size sizeOfTimelineImageSize() { return {0, 77}; }
};
