// From the tap on a top button of the drawer screen to its page fully on screen, in the real client
// against the demo broadcaster (the journeys' harness: a private X server, XTest taps, the window's
// pixels grabbed as fast as they come). Each round opens the page, waits until the window has been
// still for a while, closes the popup by its bar and waits for the main screen. For each round, in
// seconds after the tap:
// - popup: the client logged "Opening popup with";
// - finish1, finish2: the first and second "webViewDidFinishLoad" (the blank page's, when it ends
//   before the page replaces it, then the page's; the page's alone otherwise);
// - first: the first grab that shows some of the page;
// - shown: the first grab that is the page as it stays (it differs from the last grab by less than a
//   fiftieth of its pixels: the engine's scroll indicator, which shows for a second after a page
//   comes, may still fade);
// - still: the last change of the window (that indicator's fade, mostly).
// The first round pays for the web engine's start; the rest show what every later open costs.
//
//   bench_popup_open [phone|tablet] [ROUNDS] [aktuelt|video|podkast] [PAGE_DELAY_SECONDS]
//
// bench/popup_open.sh runs it with the machine's load before it.

#include "Journey.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The demo's pages have this background.
constexpr std::uint32_t PageBackground = 0x1d2b3a;
// A grab is still when the window has not changed for this long.
constexpr double StillSeconds = 1.5;
constexpr double RoundLimitSeconds = 20;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double shareOf(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
    size_t count = 0;
    for (auto p : pixels)
        count += p == colour;
    return pixels.empty() ? 0 : double(count) / double(pixels.size());
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct Grab {
    double at;
    std::vector<std::uint32_t> pixels;
};

struct Round {
    double popup = -1, finish1 = -1, finish2 = -1, first = -1, shown = -1, still = -1;
};

void waitForStill(windowtest::Journey& journey, double seconds) {
    auto last = journey.pixels();
    auto stillSince = Clock::now();
    const auto start = Clock::now();
    while (since(stillSince) < seconds && since(start) < RoundLimitSeconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto now = journey.pixels();
        if (now != last) {
            last = std::move(now);
            stillSince = Clock::now();
        }
    }
}

Round openOnce(windowtest::Journey& journey, windowtest::WindowPoint button) {
    const int width = journey.width();
    Round round;
    const std::string logBefore = journey.log();
    const size_t opensBefore = occurrences(logBefore, "Opening popup with");
    const size_t loadsBefore = occurrences(logBefore, "webViewDidFinishLoad");
    std::vector<Grab> grabs;
    const auto tap = Clock::now();
    journey.tap(button.first, button.second);
    auto stillSince = Clock::now();
    while (since(tap) < RoundLimitSeconds) {
        Grab grab{since(tap), journey.pixels()};
        const std::string log = journey.log();
        if (round.popup < 0 && occurrences(log, "Opening popup with") > opensBefore) round.popup = grab.at;
        const size_t loads = occurrences(log, "webViewDidFinishLoad") - loadsBefore;
        if (round.finish1 < 0 && loads >= 1) round.finish1 = grab.at;
        if (round.finish2 < 0 && loads >= 2) round.finish2 = grab.at;
        if (round.first < 0 && shareOf(grab.pixels, PageBackground) > 0.05) round.first = grab.at;
        if (!grabs.empty() && grab.pixels != grabs.back().pixels) stillSince = Clock::now();
        const bool changed = grabs.empty() || grab.pixels != grabs.back().pixels;
        if (changed) grabs.push_back(std::move(grab));
        if (round.first >= 0 && since(stillSince) > StillSeconds) break;
    }
    const auto& last = grabs.back().pixels;
    for (const auto& grab : grabs)
        if (windowtest::differingPixels(grab.pixels, last) * 50 < last.size()) {
            round.shown = grab.at;
            break;
        }
    round.still = grabs.back().at;
    if (std::getenv("POPUP_OPEN_CHANGES")) {
        // Where each change after the page first showed lies, to tell what still moves.
        for (size_t i = 1; i < grabs.size(); ++i) {
            if (grabs[i].at < round.first) continue;
            int x0 = width, y0 = 1 << 30, x1 = -1, y1 = -1;
            for (size_t k = 0; k < last.size(); ++k)
                if (grabs[i].pixels[k] != grabs[i - 1].pixels[k]) {
                    const int x = int(k % size_t(width)), y = int(k / size_t(width));
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            std::printf("  change at %.2f: x %d-%d y %d-%d\n", grabs[i].at, x0, x1, y0, y1);
        }
    }
    return round;
}

} // namespace

int main(int argc, char** argv) {
    const bool tablet = argc > 1 && std::string(argv[1]) == "tablet";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string page = argc > 3 ? argv[3] : "aktuelt";
    const double delay = argc > 4 ? std::atof(argv[4]) : 0;
    windowtest::JourneyOptions options{.tablet = tablet, .demo = {.pageDelaySeconds = delay}};
    options.laterLaunch = true;
    // A sound server of the run's own, as a listener's desktop has one (POPUP_OPEN_PULSE=0: none).
    options.pulse = !std::getenv("POPUP_OPEN_PULSE") || std::string(std::getenv("POPUP_OPEN_PULSE")) != "0";
    windowtest::Journey journey(options);
    if (!journey.started()) {
        std::fprintf(stderr, "the client did not start: %s\n", journey.skipReason().c_str());
        return 1;
    }
    // The top buttons' row and the bar's close mark, in window points.
    const int row = tablet ? 110 : 86;
    const int column = page == "video" ? 3 : page == "podkast" ? 5 : 1;
    const windowtest::WindowPoint button{journey.width() * column / 8, row};
    const windowtest::WindowPoint close =
        tablet ? windowtest::WindowPoint{12, 948} : windowtest::WindowPoint{12, 545};
    waitForStill(journey, 2);
    std::printf("device=%s page=%s page_delay_s=%.1f (seconds after the tap)\n", tablet ? "tablet" : "phone",
                page.c_str(), delay);
    for (int i = 0; i < rounds; ++i) {
        const Round r = openOnce(journey, button);
        std::printf("round=%d popup=%.2f finish1=%.2f finish2=%.2f first=%.2f shown=%.2f still=%.2f\n", i + 1,
                    r.popup, r.finish1, r.finish2, r.first, r.shown, r.still);
        std::fflush(stdout);
        journey.tap(close.first, close.second);
        waitForStill(journey, 1.5);
    }
    return 0;
}
