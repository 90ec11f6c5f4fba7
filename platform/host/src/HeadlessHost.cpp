/*
 * Runs the app's window with no display attached. It posts the app's active, background and
 * terminate notifications, and renders screenshots at its own scale.
 */
#include "host/HeadlessHost.hpp"

#include "render/Renderer.hpp"
#include "ui/AppEvents.hpp"
#include "ui/Presentation.hpp"
#include "ui/Screen.hpp"

namespace host {

// A scale of zero or less falls back to 1. The main screen is given the same size and scale, so
// layout matches the rendered pictures.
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
    // Nothing shows a headless tree moving: the picture is where everything is going.
    ui::ModelValuesScope still;
    return writeScreenshot(
        path, [this](const std::string& file) { return render::renderToPng(*window_, file, scale_); });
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
