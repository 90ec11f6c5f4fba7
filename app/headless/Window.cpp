/*
 * The windowless build: no host opens, none shows, and the User-Agent answer is empty.
 */
#include "Window.hpp"

namespace window {

std::unique_ptr<host::Host> open(ui::Size, const std::string&) {
    return nullptr;
}

bool shows(const host::Host&) {
    return false;
}

void askWebUserAgent(std::function<void(std::string)> answer) {
    answer({});
}

} // namespace window
