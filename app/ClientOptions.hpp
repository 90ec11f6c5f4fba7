#pragma once
// Command line of skora-radio.

#include <optional>
#include <string>
#include <vector>

struct ClientOptions {
    std::string host;     // web host (and artist host); empty: the settings
    std::string audioOut; // device | null | FILE.wav; empty: the settings
    std::optional<double> duration;
    std::string appDir;     // empty: the settings / XDG folders
    std::string channel;    // empty: the first channel
    std::string renderTest; // PNG path: draw the sample screen and exit
    bool headless = false;  // no window even when a display is present
    bool tablet = false;    // a tablet-sized window (768 x 1024 points) in place of a phone's
    std::string screenshot; // PNG path: what the window shows, saved after `after` seconds
    double after = 5;
    bool help = false;
    std::string error; // set when the command line does not parse

    static ClientOptions parse(const std::vector<std::string>& args);
    static const char* usage();
};
