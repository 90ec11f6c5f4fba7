// skora-radio, the listener's command: replaces itself with the program the run needs, next to it
// (build/app/):
//   skora-radio-window    when the run opens a window: the client with the window host
//   skora-radio-headless  otherwise: the same client without GTK, WebKit or JavaScriptCore
// Help, refused options and the run itself are theirs. This program links nothing past the C
// library, so that a run with a window does not first load the headless program's media and network
// libraries (some 160 shared objects) only to drop them again.

#include "../ClientOptions.hpp"
#include "../WindowTunables.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Returns only when the program cannot be started: says why.
void replaceWith(const char* name, char** argv) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string path = error ? std::string(name) : (self.parent_path() / name).string();
    if (!error) {
        argv[0] = path.data();
        ::execv(path.c_str(), argv);
    }
    std::fprintf(stderr, "skora-radio: cannot start %s (%s)\n", path.c_str(),
                 std::strerror(error ? error.value() : errno));
}

} // namespace

int main(int argc, char** argv) {
    const ClientOptions options = ClientOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    // The sample screen is drawn without a window whatever the display.
    if (options.error.empty() && !options.help && options.renderTest.empty() && options.wantsWindow()) {
        ::setenv(TunablesVariable, WindowMallocTunables, 0);
        replaceWith("skora-radio-window", argv);
        if (const char* asked = std::getenv(TunablesVariable);
            asked && std::strcmp(asked, WindowMallocTunables) == 0)
            ::unsetenv(TunablesVariable);
        std::fputs("skora-radio: running without a window\n", stderr);
    }
    replaceWith("skora-radio-headless", argv);
    return 127;
}
