/*
 * Owns the key window that hosts share, and posts app lifecycle notifications on the default
 * center. It writes screenshots through a temporary file and terminates only once.
 */
#include "host/Host.hpp"

#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "ui/AppEvents.hpp"

#include <cstdio>

namespace host {

Host::Host(ui::Size size)
    : window_(std::make_shared<ui::Window>(ui::Rect({0, 0}, size))) {
    // Alerts go to the window that is shown, headless ones too, so that a screenshot has them.
    window_->makeKeyWindow();
}

void Host::tell(std::string_view name) {
    platform::NotificationCenter::defaultCenter().post(std::string(name), nullptr);
}

bool Host::writeScreenshot(const std::string& path, const std::function<bool(const std::string&)>& write) {
    std::string part = path + ".part";
    // The picture goes to path.part and is renamed over path only when writing succeeded. For
    // example, shot.png is first written as shot.png.part, so a failure leaves no partial
    // shot.png.
    if (!write(part) || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        platform::logf("Screenshot: could not write %s", path.c_str());
        return false;
    }
    platform::logf("Screenshot: wrote %s", path.c_str());
    return true;
}

void Host::terminate() {
    // Later calls return here, so kWillTerminate is posted and the callback runs at most once.
    if (terminated_) return;
    terminated_ = true;
    tell(ui::kWillTerminate);
    if (terminate_) terminate_();
}

} // namespace host
