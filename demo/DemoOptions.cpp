/*
 * Turns the command-line words into a DemoOptions. It starts from DemoConfig's defaults, lets the
 * environment supply the upload password, then walks the arguments left to right, so later options
 * override earlier ones. Each option that takes a value consumes the next word through a shared
 * lambda, and numbers pass only if the whole word parses. The walk stops at the first problem and
 * leaves its message in error; the caller decides what to do with help and error.
 */
#include "demo/DemoOptions.hpp"

#include <charconv>
#include <cstdlib>

namespace demo {

namespace {

template <typename T> bool number(const std::string& text, T& out) {
    // from_chars reads the same whatever the process locale, unlike stod.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // All of the text must be consumed, so "8080x" and "" are refused rather than read as 8080 or
    // 0.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

const char* DemoOptions::usage() {
    return "usage: skora-demo-broadcaster [options]\n"
           "  --port N                  port on 127.0.0.1 (0: a free one; default 0)\n"
           "  --pages-port N            also serve the popup pages on this port (0: a free one), named in\n"
           "                            the catalogue, and a partner's copy of the podcast page on another\n"
           "  --minutes-per-element X   average length of an on-air element in minutes (default 3.5)\n"
           "  --api-key KEY             catalogue API key the clients must send\n"
           "  --ftp-port N              port of the Speak Up FTP server named in the settings (default "
           "2121)\n"
           "  --ftp-user NAME           FTP user named in the settings\n"
           "  --ftp-password TEXT       FTP password named in the settings (else SKORA_DEMO_FTP_PASSWORD)\n"
           "  --channels N              channels in the catalogue, 4..5000 (default 4; the extra ones are\n"
           "                            generated, for scaling runs of the client)\n"
           "  --start-at TIME           the broadcaster's clock starts at TIME (\"2026-12-14 08:00:00\", "
           "GMT)\n"
           "                            and runs on from there: runs started alike see the same schedule\n"
           "  --verbose                 log every request (secrets hidden)\n"
           "The first line on stdout is the base address, e.g. http://127.0.0.1:8080/\n";
}

DemoOptions DemoOptions::parse(const std::vector<std::string>& args) {
    DemoOptions o;
    // The password is a setting: the environment keeps it off the command line, where anyone on
    // the machine could read it.
    if (const char* password = std::getenv("SKORA_DEMO_FTP_PASSWORD"); password && *password)
        o.config.upload.password = password;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next word as the option's value and moves i past it, so the loop never treats
        // that word as an option; at the end of the list it sets the error instead.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                o.error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--verbose") {
            o.config.verbose = true;
        } else if (arg == "--port") {
            // When value() fails, its own message stays; the range check runs only on a word that
            // was read.
            if (value(text) && (!number(text, o.port) || o.port < 0 || o.port > 65535))
                o.error = "--port needs a number 0..65535";
        } else if (arg == "--pages-port") {
            if (value(text) &&
                (!number(text, o.config.pagesPort) || o.config.pagesPort < 0 || o.config.pagesPort > 65535))
                o.error = "--pages-port needs a number 0..65535";
        } else if (arg == "--minutes-per-element") {
            // Parsed into a local first, so a refused value leaves the default in config; the
            // break just below leaves the loop with value()'s error already set.
            double minutes = 0;
            if (!value(text)) break;
            if (!number(text, minutes) || !(minutes >= 0.05 && minutes <= 600))
                o.error = "--minutes-per-element needs a number 0.05..600";
            else
                o.config.minutesPerElement = minutes;
        } else if (arg == "--channels") {
            // The same bounds that setChannelCount clamps to, but here a value outside them is an
            // error rather than being pulled into range.
            if (value(text) &&
                (!number(text, o.config.channelCount) || o.config.channelCount < BuiltInChannels ||
                 o.config.channelCount > MaxChannels))
                o.error = "--channels needs a number 4..5000";
        } else if (arg == "--start-at") {
            if (!value(text)) break;
            if (auto start = parseTime(text)) {
                // The clock becomes the system clock shifted by a fixed offset, so it reads TIME
                // now and then advances with real time. A second --start-at computes its offset
                // from the already shifted clock, so the last one wins.
                const double offset = *start - o.config.clock();
                o.config.clock = [offset, system = o.config.clock] { return system() + offset; };
            } else {
                o.error = "--start-at needs a time like \"2026-12-14 08:00:00\"";
            }
        } else if (arg == "--api-key") {
            // value() writes straight into the setting; with no word left it only sets the error.
            value(o.config.apiKey);
        } else if (arg == "--ftp-port") {
            if (value(text) && (!number(text, o.config.upload.port) || o.config.upload.port < 1 ||
                                o.config.upload.port > 65535))
                o.error = "--ftp-port needs a number 1..65535";
        } else if (arg == "--ftp-user") {
            value(o.config.upload.user);
        } else if (arg == "--ftp-password") {
            value(o.config.upload.password);
        } else {
            o.error = "unknown option " + arg;
        }
        // Stops at the first problem so that error names it; --help does not stop the walk.
        if (!o.error.empty()) break;
    }
    return o;
}

} // namespace demo
