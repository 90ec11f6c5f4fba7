/*
 * Builds the drawer screen's view from the "drawer" layout file. It registers the main screens'
 * view classes, binds the controller's named outlets and its pause action, then sizes the root to
 * the main screen, lays it out and installs it. bottomBar reaches the mini-player through the
 * popup outlet.
 */
#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "mainscreen/drawer/MainScreenLayouts.hpp"
#include "platform/Log.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/Screen.hpp"

void KRUI3ViewController::loadView() {
    registerMainScreenLayoutClasses();
    // The action captures only a weak reference, so the binding does not hold the controller; once
    // the controller is gone a tap does nothing.
    std::weak_ptr<KRUI3ViewController> weak = weakSelf();
    ui::LayoutBindings bindings;
    bindings.outlet("wallpaperView", wallpaperView);
    bindings.outlet("overlayImage", overlayImage);
    bindings.outlet("channelTitleView", channelTitleView);
    bindings.outlet("contentContainer", contentContainer);
    bindings.outlet("timelineContainer", timelineContainer);
    bindings.outlet("channelButtonContainer", channelButtonContainer);
    bindings.outlet("channelImageView", channelImageView);
    bindings.outlet("drawerOpenImage", drawerOpenImage);
    bindings.outlet("pauseButton", pauseButton);
    bindings.outlet("channelControllerView", channelControllerView);
    bindings.outlet("blurView", blurView);
    bindings.outlet("popupContentView", popupContentView);
    bindings.action("pauseButtonPressed", [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->pauseButtonPressed();
    });
    auto loaded = ui::LayoutLoader::load("drawer", bindings);
    ui::ViewPtr root = loaded.root;
    if (!root) {
        // The failure is logged by the loader; an empty screen still hosts the drawer.
        root = ui::make<ui::View>();
        root->setBackgroundColor(ui::Color::black());
    }
    root->setFrame(ui::Screen::main().bounds());
    // The title view's height is read after this layout pass, so it is the laid-out height;
    // without a title outlet, for instance on the empty fallback root, the height is 0.
    root->layoutIfNeeded();
    channelTitleHeightConstraint = channelTitleView.lock() ? channelTitleView.lock()->frame().height() : 0;
    setView(root);
}

std::shared_ptr<KRMetadataBottomView> KRUI3ViewController::bottomBar() const {
    // Gives nullptr when the popup outlet has expired or was never bound.
    auto popup = popupContentView.lock();
    return popup ? popup->bottomBar() : nullptr;
}
