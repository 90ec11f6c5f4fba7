#pragma once
// The drawer screen's full-screen background: the device's launch image until the selected
// channel's wallpaper has loaded. Main thread only.

#include "ui/ImageView.hpp"

#include <memory>
#include <string>

class KRChannelInfo;

class KRWallpaperView : public ui::View {
public:
    // As made from the screen's layout file: with the wallpaper image view filling the view.
    static std::shared_ptr<KRWallpaperView> fromLayout(const ui::Rect& frame);
    explicit KRWallpaperView(const ui::Rect& frame = {});
    std::string className() const override { return "KRWallpaperView"; }

    // "Default", "Default-568h", "Default-Portrait" or "Default-Landscape" for the main screen.
    static std::string launchImageName(ui::Size screen, bool portrait);

    void layoutSubviews() override;
    void setDefaultWallpaper();
    // Clears the picture, then loads the channel's phone background (none: stays empty).
    void setWallpaperForChannel(const KRChannelInfo& channel);

    const std::shared_ptr<ui::ImageView>& wallpaper() const { return wallpaper_; }

private:
    std::shared_ptr<ui::ImageView> wallpaper_;
};
