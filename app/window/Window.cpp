/*
 * Opens a GTK window host, or returns null when GTK fails to initialize. shows tells a GTK host
 * apart by its dynamic type, and user-agent questions go to WebLayer.
 */
#include "Window.hpp"

#include "host/GtkWindowHost.hpp"
#include "host/WebLayer.hpp"

namespace window {

std::unique_ptr<host::Host> open(ui::Size size, const std::string& title) {
    if (!host::GtkWindowHost::initialize()) return nullptr;
    return std::make_unique<host::GtkWindowHost>(size, title);
}

bool shows(const host::Host& host) {
    return dynamic_cast<const host::GtkWindowHost*>(&host) != nullptr;
}

void askWebUserAgent(std::function<void(std::string)> answer) {
    host::WebLayer::askUserAgent(std::move(answer));
}

} // namespace window
