#include "Window.hpp"

namespace window {

std::unique_ptr<host::Host> open(ui::Size, const std::string&) {
    return nullptr;
}

bool shows(const host::Host&) {
    return false;
}

std::string webUserAgent() {
    return {};
}

} // namespace window
