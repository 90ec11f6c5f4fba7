#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "ui/Screen.hpp"

namespace {

// Phone places, in points from the top; a tablet's screen scales them.
constexpr double LogoTop = 26, LogoHeight = 40, LogoWidth = 150;
constexpr double HandleSide = 32;
constexpr double ButtonRowTop = 24, ButtonRowHeight = 44, ButtonRowWidth = 120;
constexpr double ContentTop = 84, ContentHeight = 221;
constexpr double TitleTop = 309, TitleHeight = 77;
constexpr double StripTop = 390, StripHeight = 120;
constexpr double PlayButtonSide = 44, PlayButtonBottomGap = 10;
constexpr double BottomBarHeight = 64;

} // namespace

void KRUI3ViewController::loadView() {
    ui::Size size = ui::Screen::main().bounds().size;
    double factor = size.height / ui::Screen::DefaultPhoneSize.height;
    double width = size.width;
    auto at = [&](double x, double y, double w, double h) { return ui::Rect(x, y * factor, w, h * factor); };

    auto root = ui::make<ui::View>(ui::Rect({0, 0}, size));
    root->setBackgroundColor(ui::Color::black());

    auto wallpaper = KRWallpaperView::fromLayout(root->bounds());
    wallpaper->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(wallpaper);
    wallpaperView = wallpaper;

    auto overlay = ui::make<ui::ImageView>(root->bounds());
    overlay->setUserInteractionEnabled(false);
    root->addSubview(overlay);
    overlayImage = overlay;

    auto handle =
        ui::make<ui::ImageView>(at(6, LogoTop + (LogoHeight - HandleSide) / 2, HandleSide, HandleSide));
    handle->setImage(ui::Image::named("openChannels"));
    handle->setContentMode(ui::ContentMode::AspectFit);
    root->addSubview(handle);
    drawerOpenImage = handle;

    auto logo = ui::make<ui::ImageView>(at(44, LogoTop, LogoWidth, LogoHeight));
    logo->setContentMode(ui::ContentMode::AspectFit);
    root->addSubview(logo);
    channelImageView = logo;

    auto buttons =
        ui::make<ui::View>(at(width - ButtonRowWidth - 8, ButtonRowTop, ButtonRowWidth, ButtonRowHeight));
    root->addSubview(buttons);
    channelButtonContainer = buttons;

    auto content = KRContentContainerView::fromLayout(at(0, ContentTop, width, ContentHeight));
    root->addSubview(content);
    contentContainer = content;

    auto titles = KRContentTitleView::fromLayout(at(0, TitleTop, width, TitleHeight));
    root->addSubview(titles);
    channelTitleView = titles;
    channelTitleHeightConstraint = titles->frame().height();

    auto strip = KRTimelineContainerView::fromLayout(at(0, StripTop, width, StripHeight));
    root->addSubview(strip);
    timelineContainer = strip;

    double side = PlayButtonSide * (ui::isTablet() ? 2 : 1);
    auto play = ui::make<ui::Button>(
        ui::Rect((width - side) / 2, size.height - side - PlayButtonBottomGap * factor, side, side));
    play->setImage(ui::Image::named("play_btn_n"));
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    play->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->pauseButtonPressed();
    });
    root->addSubview(play);
    pauseButton = play;

    auto blur = ui::make<ui::BlurView>(root->bounds());
    blur->setUserInteractionEnabled(false);
    root->addSubview(blur);
    blurView = blur;

    auto popup = ui::make<ui::View>(root->bounds());
    popup->setHidden(true);
    auto bar = KRMetadataBottomView::fromLayout(
        ui::Rect(0, size.height - BottomBarHeight * factor, width, BottomBarHeight * factor));
    popup->addSubview(bar);
    root->addSubview(popup);
    popupContentView = popup;
    bottomBar = bar;

    setView(root);
}
