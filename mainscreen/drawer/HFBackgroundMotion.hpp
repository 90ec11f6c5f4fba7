#pragma once
// A parallax effect for a wallpaper: the view's centre moves against the viewer's offset by half
// the motion extent at full tilt.

#include "ui/Geometry.hpp"

#include <map>
#include <string>

class HFBackgroundMotion {
public:
    static constexpr ui::Size WallpaperMotionExtent{26, 64};

    void setWallpaperMotionExtent() { motionExtent = WallpaperMotionExtent; }
    // Viewer offset from -1 to 1 on each axis; the answer moves the "center" key path.
    std::map<std::string, ui::Point> keyPathsAndRelativeValuesForViewerOffset(ui::Point offset) const {
        return {{"center", {offset.x * motionExtent.width * -0.5, offset.y * motionExtent.height * -0.5}}};
    }

    ui::Size motionExtent;
};
