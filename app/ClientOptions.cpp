/*
 * Turns the argument list into a ClientOptions in one left-to-right pass. Each flag either sets a
 * field, takes the next argument through a shared value helper, or records an error. The first
 * error ends the pass. After the loop, cross-option rules reject flags that were given without
 * their partner. Callers must check error before trusting any other field.
 */
#include "ClientOptions.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

const char* ClientOptions::usage() {
    return "usage: skora-radio [--host URL] [--audio-out device|null|FILE.wav] [--duration SECONDS]\n"
           "                   [--app-dir DIR] [--channel NAME] [--render-test FILE.png]\n"
           "                   [--headless] [--tablet] [--screenshot FILE.png [--after SECONDS]]\n"
           "                   [--screen classic]\n"
           "                   [--podcasts STATION [--play-episode N | --download-episode N]]\n"
           "       skora-radio --speak-up FILE [--name TEXT] [--phone TEXT] [--description TEXT]\n"
           "                   [--channel NAME] [--host URL] [--app-dir DIR]\n";
}

const char* ClientOptions::reviewUsage() {
    return "usage: skora-radio-review [--host URL] [--audio-out device|null|FILE.wav] [--duration SECONDS]\n"
           "                          [--app-dir DIR] [--channel NAME] [--headless] [--tablet]\n"
           "                          [--screenshot FILE.png [--after SECONDS]]\n"
           "                          --toolbar-tab 0-3 [--toolbar-element TYPE]\n"
           "                        | --speak-up-screen start|recorder|photo|form\n"
           "                        | --podcast-screen STATION [--podcast-page 0|1|2]\n";
}

bool ClientOptions::asksForReview() const {
    // Presence is tested, not value, so --toolbar-tab 0 still asks for review.
    return toolbarTab || podcastScreen || !speakUpScreen.empty();
}

bool ClientOptions::wantsWindow() const {
    // A display counts as present when either variable is set at all, whatever its value.
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // The podcast listing is told in lines only; a contribution is sent without one.
    return !headless && !podcasts && speakUp.empty() && display;
}

namespace {
// Station ids and episode numbers are small; a bound keeps them within an int.
constexpr long kMaxNumber = 1000000;
} // namespace

ClientOptions ClientOptions::parse(const std::vector<std::string>& args) {
    ClientOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The helper captures i by reference, so a successful read also moves the loop past the
        // value. When no value follows, it leaves the target untouched and sets error, which the
        // check at the loop's end acts on.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                options.error = arg + " needs a value";
                return;
            }
            into = args[++i];
        };
        // Parsing continues after help, so a later bad flag still sets error.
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
        } else if (arg == "--speak-up") {
            value(options.speakUp);
        } else if (arg == "--speak-up-screen") {
            value(options.speakUpScreen);
            constexpr const char* panels[] = {"start", "recorder", "photo", "form"};
            // The error.empty() guard keeps the "needs a value" message from being overwritten by
            // the panel message when the value is missing.
            if (options.error.empty() && std::ranges::find(panels, options.speakUpScreen) == std::end(panels))
                options.error = "--speak-up-screen takes start, recorder, photo or form";
        } else if (arg == "--name" || arg == "--phone" || arg == "--description") {
            std::string text;
            // On a missing value the empty text is still assigned below, but the error already set
            // stops the parse at the loop's end.
            value(text);
            (arg == "--name" ? options.name : arg == "--phone" ? options.phone : options.description) = text;
        } else if (arg == "--podcast-page") {
            std::string text;
            value(text);
            // Breaking here keeps "needs a value" and skips validating an empty string.
            if (!options.error.empty()) break;
            if (text != "0" && text != "1" && text != "2")
                options.error = arg + " takes 0, 1 or 2";
            else
                options.podcastPage = text[0] - '0';
        } else if (arg == "--podcasts" || arg == "--play-episode" || arg == "--download-episode" ||
                   arg == "--podcast-screen") {
            std::string text;
            value(text);
            if (!options.error.empty()) break;
            // errno is cleared first, so an ERANGE left over from earlier work cannot reject a
            // good number.
            errno = 0;
            char* end = nullptr;
            long number = std::strtol(text.c_str(), &end, 10);
            // Examples: "12abc" leaves end at 'a'; an empty value leaves end at its start; "0" and
            // "-3" fail the positive test; "2000000" exceeds kMaxNumber. A number that passes fits
            // an int for the cast below.
            if (errno != 0 || end == text.c_str() || *end != '\0' || number <= 0 || number > kMaxNumber) {
                options.error = arg + " takes a positive whole number";
            } else if (arg == "--podcasts") {
                options.podcasts = number;
            } else if (arg == "--podcast-screen") {
                options.podcastScreen = number;
            } else {
                (arg == "--play-episode" ? options.playEpisode : options.downloadEpisode) =
                    static_cast<int>(number);
            }
        } else if (arg == "--toolbar-tab") {
            std::string text;
            value(text);
            if (!options.error.empty()) break;
            // The size check rejects multi-character values such as "03" that would otherwise
            // start with a valid digit.
            if (text.size() != 1 || text[0] < '0' || text[0] > '3')
                options.error = "--toolbar-tab takes a tab number from 0 to 3";
            else
                options.toolbarTab = text[0] - '0';
        } else if (arg == "--toolbar-element") {
            value(options.toolbarElement);
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--screen") {
            value(options.screen);
            // Both "classic" and "drawer" are accepted here.
            if (options.error.empty() && options.screen != "classic" && options.screen != "drawer")
                options.error = "--screen is classic or drawer";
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
            // strtod also reads forms such as "1e1" and "inf"; the isfinite test below rejects
            // infinity and NaN.
            double seconds = std::strtod(text.c_str(), &end);
            bool zeroAllowed = arg == "--after";
            // --after may be 0 (a screenshot at once), while --duration must be above 0: "--after
            // 0" sets after to 0, and "--duration 0" is an error.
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
            // Any argument not matched above, including a bare positional word, is an error.
            options.error = "unknown option " + arg;
        }
        // Only the first error is kept; later arguments are never looked at.
        if (!options.error.empty()) break;
    }
    // The partner rules run only after a clean pass. They test whether the optionals are set, so
    // --name "" still needs --speak-up. The first rule that fails wins.
    if (options.error.empty() && options.speakUp.empty() &&
        (options.name || options.phone || options.description))
        options.error = "--name, --phone and --description go with --speak-up";
    // Episode numbers are nonzero only when given, because the parse accepts only positive values.
    if (options.error.empty() && !options.podcasts && (options.playEpisode || options.downloadEpisode))
        options.error = "--play-episode and --download-episode need --podcasts STATION";
    // toolbarTab is tested for presence, so tab 0 satisfies this rule.
    if (options.error.empty() && !options.toolbarElement.empty() && !options.toolbarTab)
        options.error = "--toolbar-element goes with --toolbar-tab";
    return options;
}
