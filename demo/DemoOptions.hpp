#pragma once
// The command line of skora-demo-broadcaster.

#include "demo/DemoConfig.hpp"

#include <string>
#include <vector>

namespace demo {

struct DemoOptions {
    DemoConfig config;
    int port = 0;
    bool help = false;
    std::string error; // set when the command line cannot be used

    static DemoOptions parse(const std::vector<std::string>& args);
    static const char* usage();
};

} // namespace demo
