/*
 * Shows a full-screen wallpaper through one image view. The default picture is a launch image
 * chosen by screen height and orientation; a channel's picture is its phone background, fetched by
 * URL. Only views made by fromLayout have the image view, and without it each setter does nothing.
 */
#include "mainscreen/drawer/KRWallpaperView.hpp"

#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "ui/Image.hpp"
#include "ui/Screen.hpp"

namespace {
// The one phone size that has a launch image of its own.
constexpr double kTallPhoneHeight = 568;
} // namespace

std::shared_ptr<KRWallpaperView> KRWallpaperView::fromLayout(const ui::Rect& frame) {
    auto view = ui::make<KRWallpaperView>(frame);
    view->wallpaper_ = ui::make<ui::ImageView>(ui::Rect({0, 0}, frame.size));
    view->addSubview(view->wallpaper_);
    return view;
}

KRWallpaperView::KRWallpaperView(const ui::Rect& frame)
    : View(frame) {}

std::string KRWallpaperView::launchImageName(ui::Size screen, bool portrait) {
    std::string name = "Default";
    // The height must equal 568 exactly: a 320×568 screen gives "Default-568h". A tablet-height
    // screen gives "-Portrait" or "-Landscape", and any other height keeps "Default".
    if (screen.height == kTallPhoneHeight)
        name += "-568h";
    else if (screen.height >= ui::Screen::TabletMinimumHeight)
        name += portrait ? "-Portrait" : "-Landscape";
    return name;
}

void KRWallpaperView::layoutSubviews() {
    // Keeps the picture filling the view as the bounds change.
    if (wallpaper_) wallpaper_->setFrame(ui::Rect({0, 0}, bounds().size));
}

void KRWallpaperView::setDefaultWallpaper() {
    if (!wallpaper_) return;
    const ui::Size screen = ui::Screen::main().bounds().size;
    // Headless, the interface turns with the screen: a screen wider than high is held in landscape.
    wallpaper_->setImage(ui::Image::named(launchImageName(screen, screen.height >= screen.width)));
}

void KRWallpaperView::setWallpaperForChannel(const KRChannelInfo& channel) {
    if (!wallpaper_) return;
    // Clearing first keeps the previous channel's picture from showing while the new one loads.
    wallpaper_->setImage(nullptr);
    UIImageViewCached::setImageWithUrl(wallpaper_, channel.appMainBackgroundPhone);
}
