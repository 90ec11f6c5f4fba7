#include "ClientOptions.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

const char* ClientOptions::usage() {
    return "usage: skora-radio [--host URL] [--audio-out device|null|FILE.wav] [--duration SECONDS]\n"
           "                   [--app-dir DIR] [--channel NAME] [--render-test FILE.png]\n"
           "                   [--headless] [--tablet] [--screenshot FILE.png [--after SECONDS]]\n";
}

ClientOptions ClientOptions::parse(const std::vector<std::string>& args) {
    ClientOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                options.error = arg + " needs a value";
                return;
            }
            into = args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--host") {
            value(options.host);
        } else if (arg == "--audio-out") {
            value(options.audioOut);
        } else if (arg == "--app-dir") {
            value(options.appDir);
        } else if (arg == "--channel") {
            value(options.channel);
        } else if (arg == "--render-test") {
            value(options.renderTest);
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--tablet") {
            options.tablet = true;
        } else if (arg == "--screenshot") {
            value(options.screenshot);
        } else if (arg == "--duration" || arg == "--after") {
            std::string text;
            value(text);
            if (!options.error.empty()) break;
            errno = 0;
            char* end = nullptr;
            double seconds = std::strtod(text.c_str(), &end);
            bool zeroAllowed = arg == "--after";
            if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
                (seconds == 0 && !zeroAllowed)) {
                options.error = arg + (zeroAllowed ? " takes a number of seconds, 0 or more"
                                                   : " takes a positive number of seconds");
            } else if (zeroAllowed) {
                options.after = seconds;
            } else {
                options.duration = seconds;
            }
        } else {
            options.error = "unknown option " + arg;
        }
        if (!options.error.empty()) break;
    }
    return options;
}
