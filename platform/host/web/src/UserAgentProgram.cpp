// skora-web-agent MODULE: loads the web engine's module, prints the User-Agent its pages send and
// ends. The window asks this short-lived process (host::WebLayer::askUserAgent), so that its own
// process never maps the engine, with its libraries and caches, only to read one line of text.

#include "host/WebPage.hpp"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: skora-web-agent MODULE\n", stderr);
        return 2;
    }
    // The engine's settings ask the display whether pages may be composited with GL, unless told
    // that they are not: the text does not depend on it, and this process then opens no display.
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = ::dlerror();
        std::fprintf(stderr, "skora-web-agent: %s\n", error ? error : argv[1]);
        return 1;
    }
    auto* userAgent = reinterpret_cast<SkoraWebUserAgent*>(::dlsym(module, "skora_web_user_agent"));
    if (!userAgent) {
        std::fprintf(stderr, "skora-web-agent: %s lacks its entry point\n", argv[1]);
        return 1;
    }
    std::string agent;
    userAgent(&agent);
    std::fputs(agent.c_str(), stdout);
    return agent.empty() ? 1 : 0;
}
