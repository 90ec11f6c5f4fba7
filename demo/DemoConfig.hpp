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
    // The popup pages (the catalogue's navigation pages, the episodes' info pages) on a server of their
    // own, as a broadcaster's web site apart from its services: its port on 127.0.0.1 (0: a free one).
    // A partner's site on another free port then serves a copy of the podcast page, linked from it.
    // -1: the pages are served with everything else.
    int pagesPort = -1;
    // The popup pages answer this many seconds late, as a slow web site does.
    double pageDelaySeconds = 0;
    Clock clock = systemClock();
};

} // namespace demo
