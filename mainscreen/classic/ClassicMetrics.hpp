#pragma once
// The classic screen's measures on phones and tablets (a screen at least 768 points high). Tablet
// values are not always twice the phone's, so each quantity names both.

#include "ui/Screen.hpp"

namespace classic {

inline double pick(double phone, double tablet) {
    return ui::isTablet() ? tablet : phone;
}

// The strip and the band: tiles and pages, positioned from the newest (right) end.
inline double stripFirstTileX() {
    return pick(320, 768);
}
inline double stripPitch() {
    return pick(86, 172);
}
inline double stripTileWidth() {
    return pick(66, 132);
}
inline double stripTileHeight() {
    return pick(64, 128);
}
inline double stripTrailing() {
    return pick(330, 788);
}
inline double stripTapRightEnd() {
    return pick(290, 708);
}
inline double bandPitch() {
    return pick(360, 808);
}
inline double bandPageWidth() {
    return pick(320, 768);
}
// The band's content is shorter than its pages by the gap after the newest one.
inline constexpr double BandTrailingGap = 40;

} // namespace classic
