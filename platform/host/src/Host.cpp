#include "host/Host.hpp"

#include "platform/NotificationCenter.hpp"
#include "ui/AppEvents.hpp"

namespace host {

Host::Host(ui::Size size)
    : window_(std::make_shared<ui::Window>(ui::Rect({0, 0}, size))) {}

void Host::tell(std::string_view name) {
    platform::NotificationCenter::defaultCenter().post(std::string(name), nullptr);
}

void Host::terminate() {
    if (terminated_) return;
    terminated_ = true;
    tell(ui::kWillTerminate);
    if (terminate_) terminate_();
}

} // namespace host
