#pragma once
// The classic screen's banner ads: starts the ad manager for the screen once, shows each banner the
// manager hands over in one container centred over the content panel (under the ad header, with a
// "Force close" button), never above the channel strip's bottom, and fades the container out when
// the banner goes. Main thread only.

#include "platform/RunLoop.hpp"
#include "ui/View.hpp"

#include <memory>

namespace ui {
class ViewController;
}
class KRMainControllerDelegate;

class KRClassicAdSpace : public std::enable_shared_from_this<KRClassicAdSpace> {
public:
    static constexpr double FadeDuration = 0.5;
    // How long a new banner lets touches through to what lies under it.
    static constexpr double TouchDelay = 1.0;

    // The container goes into framedView, over contentPanel and below channelStrip.
    KRClassicAdSpace(ui::ViewPtr framedView, ui::ViewPtr contentPanel, ui::ViewPtr channelStrip);

    // Starts the ad manager, which hands its banners to delegate. Once: later calls do nothing.
    void start(const std::shared_ptr<ui::ViewController>& screen,
               const std::shared_ptr<KRMainControllerDelegate>& delegate);
    // A new banner replaces the one shown.
    void show(ui::ViewPtr adView, ui::Size size);
    void hide();

    bool started() const { return started_; }
    const ui::ViewPtr& containerView() const { return container_; }

private:
    ui::ViewPtr framedView_;
    ui::ViewPtr contentPanel_;
    ui::ViewPtr channelStrip_;
    ui::ViewPtr container_;
    platform::TimerHandle untouchable_;
    bool started_ = false;
};
