#include "Window.hpp"

#include "platform/Log.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace window {

void handOver(char** argv) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        platform::logf("skora-radio: cannot find the window program (%s); running without a window",
                       error.message().c_str());
        return;
    }
    const std::string program = (self.parent_path() / ProgramName).string();
    char* name = argv[0];
    argv[0] = const_cast<char*>(program.c_str());
    ::execv(program.c_str(), argv);
    const int failure = errno;
    argv[0] = name;
    platform::logf("skora-radio: cannot start %s (%s); running without a window", program.c_str(),
                   std::strerror(failure));
}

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
