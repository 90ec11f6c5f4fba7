#pragma once
// What the demo broadcaster can be told at start.

#include "demo/DemoData.hpp"
#include "demo/DemoTime.hpp"
#include "demo/SettingsDocument.hpp"

#include <string>

namespace demo {

struct DemoConfig {
    std::string apiKey = "demo-catalogue-key";
    double minutesPerElement = 3.5;
    UploadLogin upload{"127.0.0.1", 2121, "skora", "skora-demo-upload"};
    bool verbose = false;
    size_t channelCount = BuiltInChannels; // the catalogue's size (setChannelCount)
    Clock clock = systemClock();
};

} // namespace demo
