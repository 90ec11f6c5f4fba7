// The real client's motions as a listener sets them going and sees them: skora-radio at tablet size
// against the demo broadcaster (started here, on 127.0.0.1), tapped through XTest as a pointer taps,
// every change the X server made to its window recorded by the damage extension with the server's own
// time stamps (ScreenUpdates.hpp). Run it in a private X server with a window manager (bench/window_motion.sh
// does, REAL=1); the client runs at the display's scale (GDK_SCALE, passed on) and, with
// CLIENT_CPU=N, on that core alone. CLIENT=PATH runs another build's skora-radio.
//
//   bench_real_window_motion drawer|sendinn|webpage [ROUNDS]
//
// drawer: a tap on the logo slides the drawer out, a tap beside it back; sendinn: "Send inn" opens
// the Speak Up panel in the popup and the bar's close button closes it; webpage: the first top
// button opens the channel's news page in the popup, closed the same way. The first round is not
// counted (the first popup starts the web engine); its tap to first change is reported apart. A
// motion is the screen's updates from the first after its tap that changes a tenth of the window or
// more (not a label that changes at rest) through the motion's length (the drawer 0.4 s, the popup
// two steps of 0.4 s) and a frame; a line a motion kind: the intervals
// between updates (median, p99, max, by the server's clock, whole milliseconds), how many came
// 25 ms or more after the last, the updates a second, and the tap to the first update; then whether
// the motion meets a listener's aim (see Aim), and the run exits with 3 when one is missed.

#include "ScreenUpdates.hpp"
#include "XWindows.hpp"
#include "demo/DemoServer.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string Title = "Skora radio";
// Where things are on the tablet screen, in points.
constexpr windowtest::WindowPoint Logo{384, 41}, BesideDrawer{600, 500}, SendInn{672, 110}, NewsPage{96, 110},
    PopupClose{12, 948};
constexpr double DrawerSeconds = 0.4, PopupSeconds = 0.8;
// Past the motion's end, the frame that shows where it ended.
constexpr long long EndFrameMicroseconds = 40000;

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool logHas(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

struct Motion {
    std::vector<double> intervals; // ms, the server's clock
    double seconds = 0;            // first to last update, the server's clock
    int updates = 0;
    double tapToFirst = -1; // ms, this process's clock; -1: nothing changed
};

// A motion's first update changes much of the window; a label that changes at rest, little.
constexpr double MotionShare = 0.1;
// Sooner than this after a tap no client has answered it: the window manager's own doing (the
// window raised and focused by the first click).
constexpr long long AnswerMicroseconds = 5000;

Motion measure(const std::vector<bench::ScreenUpdates::Update>& updates, long long tapped, double length,
               long windowPixels) {
    Motion m;
    const bench::ScreenUpdates::Update* first = nullptr;
    const bench::ScreenUpdates::Update* last = nullptr;
    for (const auto& u : updates) {
        if (u.at < tapped + AnswerMicroseconds) continue;
        if (!first && u.pixels < windowPixels * MotionShare) continue;
        if (!first) {
            first = &u;
            m.tapToFirst = (u.at - tapped) / 1000.0;
        }
        if (u.at > first->at + static_cast<long long>(length * 1e6) + EndFrameMicroseconds) break;
        if (last) m.intervals.push_back(double((u.serverTime - last->serverTime) & 0xffffffffUL));
        last = &u;
        ++m.updates;
    }
    if (first && last) m.seconds = double((last->serverTime - first->serverTime) & 0xffffffffUL) / 1000.0;
    return m;
}

// What a listener's eye asks of a motion on a tablet: at one device pixel to the point, a 60 Hz
// screen's every frame (within the count's rounding), no interval over two frames and the 99th
// percentile within 25 ms; at more pixels to the point 55 frames a second with the 99th percentile
// within two frames. The first popup of a run starts moving within a tenth of a second.
struct Aim {
    double fps;
    double p99;
    double max; // 0: any
};
Aim aimAt(int scale) {
    return scale == 1 ? Aim{59, 25, 34} : Aim{55, 34, 0};
}
constexpr double FirstPopupAimMs = 100;

// Prints the motion's figures and whether they meet the aim; false when they do not.
bool report(const char* what, const std::vector<Motion>& motions, const Aim& aim) {
    std::vector<double> all, taps;
    double seconds = 0;
    int intervals = 0, late = 0;
    for (const Motion& m : motions) {
        all.insert(all.end(), m.intervals.begin(), m.intervals.end());
        seconds += m.seconds;
        intervals += int(m.intervals.size());
        taps.push_back(m.tapToFirst);
        late +=
            int(std::count_if(m.intervals.begin(), m.intervals.end(), [](double ms) { return ms >= 25; }));
    }
    if (all.empty()) {
        std::printf("%s motions=%zu no updates aim=missed\n", what, motions.size());
        return false;
    }
    std::sort(all.begin(), all.end());
    std::sort(taps.begin(), taps.end());
    std::printf(
        "%s motions=%zu intervals=%d interval_median_ms=%.0f interval_p99_ms=%.0f interval_max_ms=%.0f "
        "late_25ms=%d fps=%.1f tap_to_first_median_ms=%.1f tap_to_first_max_ms=%.1f",
        what, motions.size(), intervals, all[all.size() / 2],
        all[std::min(all.size() - 1, all.size() * 99 / 100)], all.back(), late,
        seconds > 0 ? intervals / seconds : 0.0, taps[taps.size() / 2], taps.back());
    const double fps = seconds > 0 ? intervals / seconds : 0.0;
    const double p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    const bool met = fps >= aim.fps && p99 <= aim.p99 && (aim.max <= 0 || all.back() <= aim.max);
    std::printf(" aim=%s\n", met ? "met" : "missed");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    const std::string motion = argc > 1 ? argv[1] : "drawer";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 6;
    const char* display = std::getenv("DISPLAY");
    if (!display || (motion != "drawer" && motion != "sendinn" && motion != "webpage") || rounds < 1) {
        std::fprintf(stderr,
                     "usage: bench_real_window_motion drawer|sendinn|webpage [ROUNDS] (with DISPLAY)\n");
        return 2;
    }
    demo::DemoServer server(demo::DemoConfig{});
    if (!server.start(0)) {
        std::fprintf(stderr, "the demo broadcaster did not start\n");
        return 2;
    }
    char folder[] = "/tmp/skora-real-motion-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    const std::string log = std::string(folder) + "/client.log";
    const pid_t client = fork();
    if (client == 0) {
        if (const char* cpu = std::getenv("CLIENT_CPU")) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(std::atoi(cpu), &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        const std::string appDir = std::string(folder) + "/app", host = server.baseUrl();
        const char* program = std::getenv("CLIENT") ? std::getenv("CLIENT") : SKORA_RADIO;
        execl(program, program, "--tablet", "--host", host.c_str(), "--app-dir", appDir.c_str(),
              "--audio-out", "null", static_cast<char*>(nullptr));
        _exit(127);
    }
    auto stop = [&](int code) {
        kill(client, SIGTERM);
        waitpid(client, nullptr, 0);
        server.stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return code;
    };
    bool ready = false;
    for (int i = 0; i < 600 && !ready; ++i) {
        sleepFor(0.1);
        ready = logHas(log, "--->Timeline update finished");
    }
    if (!ready) {
        std::fprintf(stderr, "the client showed no timeline\n");
        return stop(1);
    }
    // The first timeline is drawn a moment after it is ready, and pictures come in after it.
    sleepFor(3);
    const windowtest::WindowPoint size = windowtest::windowSizeNamed(display, Title);
    const int scale = size.first / 768;
    const long windowPixels = long(size.first) * size.second;
    if (scale < 1) {
        std::fprintf(stderr, "no tablet window\n");
        return stop(1);
    }
    auto tap = [&](windowtest::WindowPoint at) {
        return windowtest::clickWindowNamed(display, Title, at.first * scale, at.second * scale);
    };

    bench::ScreenUpdates screen;
    if (!screen.start(windowtest::windowIdNamed(display, Title))) {
        std::fprintf(stderr, "the display has no damage extension\n");
        return stop(2);
    }
    const bool drawer = motion == "drawer";
    const double length = drawer ? DrawerSeconds : PopupSeconds;
    // The popup's page and panel settle well after its motion; a tap comes once all has.
    const double settle = drawer ? 1.2 : 2.5;
    std::vector<long long> opens, closes;
    for (int round = 0; round <= rounds; ++round) {
        opens.push_back(bench::ScreenUpdates::now());
        if (!tap(drawer ? Logo : motion == "sendinn" ? SendInn : NewsPage)) return stop(1);
        sleepFor(settle);
        closes.push_back(bench::ScreenUpdates::now());
        if (!tap(drawer ? BesideDrawer : PopupClose)) return stop(1);
        sleepFor(settle);
    }
    screen.stop();
    const auto updates = screen.updates();
    std::vector<Motion> opened, closed;
    for (int round = 1; round <= rounds; ++round) {
        opened.push_back(measure(updates, opens[round], length, windowPixels));
        closed.push_back(measure(updates, closes[round], length, windowPixels));
    }
    const Motion first = measure(updates, opens[0], length, windowPixels);
    const bool firstMet = first.tapToFirst >= 0 && first.tapToFirst <= FirstPopupAimMs;
    std::printf("%s scale=%d first_tap_to_first_ms=%.1f aim=%s\n", motion.c_str(), scale, first.tapToFirst,
                firstMet ? "met" : "missed");
    const Aim aim = aimAt(scale);
    const bool openMet = report((motion + "-open").c_str(), opened, aim);
    const bool closeMet = report((motion + "-close").c_str(), closed, aim);
    // A missed aim fails the run (3), so that a script can tell.
    return stop(firstMet && openMet && closeMet ? 0 : 3);
}
