#include "host/HeadlessHost.hpp"

#include "platform/Log.hpp"
#include "render/Renderer.hpp"
#include "ui/AppEvents.hpp"
#include "ui/Screen.hpp"

namespace host {

HeadlessHost::HeadlessHost(ui::Size size, double scale)
    : Host(size)
    , scale_(scale > 0 ? scale : 1) {
    ui::Screen::setMain(size, scale_);
}

void HeadlessHost::show() {
    if (shown_) return;
    shown_ = true;
    tell(ui::kDidBecomeActive);
}

bool HeadlessHost::saveScreenshot(const std::string& path) {
    window_->updateIfNeeded();
    if (!render::renderToPng(*window_, path, scale_)) {
        platform::logf("Screenshot: could not write %s", path.c_str());
        return false;
    }
    platform::logf("Screenshot: wrote %s", path.c_str());
    return true;
}

void HeadlessHost::close() {
    if (shown_) {
        tell(ui::kWillResignActive);
        tell(ui::kDidEnterBackground);
        shown_ = false;
    }
    terminate();
}

} // namespace host
