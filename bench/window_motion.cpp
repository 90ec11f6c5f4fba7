// The rest of a frame in the real window: the drawer screen in a GTK window (run it in a private X
// server, say bench/private_x.sh, with WM=openbox for a desktop's window manager), its motions set
// going one after the other. Two sides of each frame are timed:
// - the client's work: from the frame clock's tick (its before-paint phase) to GTK's hand-over of the
//   frame to the display server (its after-paint phase); where the display reports when the frame
//   was shown (GdkFrameTimings' presentation time, which a compositing desktop gives), that figure is
//   reported too;
// - what a listener sees: the moments the X server changed the screen (damage on the root window,
//   ScreenUpdates.hpp), the intervals between them and the updates a second.
// Frames and updates between motions are not counted. A line a run: median, p99 and max
// milliseconds of each, and the frames a second of each side (60 when it keeps up with the display);
// the screen's intervals twice, as this process saw the damage arrive (screen_interval) and by the
// X server's own time stamps on it (server_interval, whole milliseconds).
//
//   bench_window_motion [phone|tablet] [slide|popup|sendinn|webpage|speakup] [FRAMES]
//
// slide: the channel drawer out and back; popup: the popup over its blur with a plain white view;
// sendinn: the popup with the Speak Up panel, as "Send inn" opens it; webpage: the popup with a
// page of the demo broadcaster (started here, on 127.0.0.1) in the web engine; speakup: the photo
// panel inside the Speak Up screen in the popup. The window runs at the display's scale (GDK_SCALE).
// bench/window_motion.sh runs the rounds pinned, the X server on a core of its own. SKORA_BENCH_SLOW
// names a file for the slowest frames' times, as in the frame benches (FrameTimes.hpp).

#include "DrawerMotions.hpp"
#include "ScreenUpdates.hpp"
#include "demo/DemoServer.hpp"
#include "host/GtkWindowHost.hpp"
#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/LargeBlocks.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "ui/Animation.hpp"
#include "ui/Screen.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <thread>
#include <vector>

namespace {

void iterateFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool iterateUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Frames {
    std::function<bool()> start; // sets the motion going again; false when nothing moved
    int wanted = 0;
    // The first round (the motion both ways) is not counted: the first time through, the window
    // makes what it keeps from then on, and the popup starts the web engine's processes.
    static constexpr int WarmUpStarts = 2;
    int starts = 0;             // motions set going so far (start() counts them)
    std::vector<double> warmUp; // the first round's frames, tick to after-paint, ms
    bool failed = false;
    bool moving = false;                            // a motion was on at this frame's tick
    gint64 begun = 0;                               // this frame's before-paint, monotonic microseconds
    std::vector<double> drawn;                      // tick to after-paint, ms
    std::vector<std::pair<gint64, gint64>> drawnAt; // each counted frame's tick and after-paint
    std::vector<gint64> counters;  // frame counters of counted frames whose timings are not complete
    std::vector<double> presented; // tick (the timings' frame time) to presentation, ms
    int unpresented = 0;           // complete timings without a presentation time
    gint64 firstTick = 0, lastTick = 0;
    // Each motion's span: its first counted frame's tick to its last one's after-paint.
    struct Span {
        gint64 begin = 0, end = 0;
    };
    std::vector<Span> spans;
    bool inMotion = false; // the last frame drawn was a motion's
    int lastStarts = 0;

    void beforePaint(GdkFrameClock*) {
        begun = g_get_monotonic_time();
        moving = ui::isPresentingAnimations();
    }
    void afterPaint(GdkFrameClock* clock) {
        const gint64 now = g_get_monotonic_time();
        // A motion's first frame: one set going since the last frame, or after frames at rest.
        const bool first = moving && (!inMotion || starts != lastStarts);
        inMotion = moving;
        lastStarts = starts;
        if (moving && starts <= WarmUpStarts) {
            warmUp.push_back((now - begun) / 1000.0);
        } else if (moving && int(drawn.size()) < wanted) {
            drawn.push_back((now - begun) / 1000.0);
            drawnAt.emplace_back(begun, now);
            counters.push_back(gdk_frame_clock_get_frame_counter(clock));
            if (!firstTick) firstTick = begun;
            lastTick = begun;
            if (first || spans.empty()) spans.push_back({begun, now});
            spans.back().end = now;
        }
        collect(clock);
        // The next motion starts once this one has ended, outside the frame it ended in.
        if (!ui::isPresentingAnimations() && int(drawn.size()) < wanted && !failed)
            g_idle_add_full(
                G_PRIORITY_HIGH,
                [](void* self) -> gboolean {
                    auto* frames = static_cast<Frames*>(self);
                    if (!ui::isPresentingAnimations() && !frames->start()) frames->failed = true;
                    return G_SOURCE_REMOVE;
                },
                this, nullptr);
    }
    // Timings GTK has completed (it keeps only the last few frames').
    void collect(GdkFrameClock* clock) {
        std::erase_if(counters, [&](gint64 counter) {
            GdkFrameTimings* timings = gdk_frame_clock_get_timings(clock, counter);
            if (!timings) return true;
            if (!gdk_frame_timings_get_complete(timings)) return false;
            const gint64 shown = gdk_frame_timings_get_presentation_time(timings);
            if (shown > 0)
                presented.push_back((shown - gdk_frame_timings_get_frame_time(timings)) / 1000.0);
            else
                ++unpresented;
            return true;
        });
    }
};

void report(const char* what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::printf(" %s_median_ms=%.2f %s_p99_ms=%.2f %s_max_ms=%.2f", what, ms[ms.size() / 2], what,
                ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], what, ms.back());
}

// With SKORA_BENCH_SLOW=FILE, the monotonic-clock window (seconds) of every counted frame at or
// past the p99 goes to FILE, one "start end ms label" a line, as the frame benches write it: a
// profile taken on the same clock (perf record -k CLOCK_MONOTONIC) is cut down to those frames
// with perf script --time.
void writeSlowFrames(const Frames& frames, const std::string& label) {
    const char* path = std::getenv("SKORA_BENCH_SLOW");
    if (!path || frames.drawn.empty()) return;
    std::vector<double> sorted = frames.drawn;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    FILE* out = std::fopen(path, "a");
    if (!out) return;
    for (const auto& [begin, end] : frames.drawnAt)
        if ((end - begin) / 1000.0 >= p99)
            std::fprintf(out, "%.6f %.6f %.3f %s\n", begin / 1e6, end / 1e6, (end - begin) / 1000.0,
                         label.c_str());
    std::fclose(out);
}

// The screen's updates while the motions ran: the intervals between updates of one motion (ms) and
// the updates a second over the motions' time. The server draws a frame after the client has handed
// it over, so a span reaches a little past its last after-paint.
struct Seen {
    std::vector<double> intervals;       // as this process saw the damage arrive
    std::vector<double> serverIntervals; // by the X server's time stamps
    std::size_t updates = 0;
    double perSecond = 0;
};

Seen seenDuring(const std::vector<Frames::Span>& spans,
                const std::vector<bench::ScreenUpdates::Update>& updates) {
    constexpr long long Lag = bench::ScreenUpdates::BurstGapMicroseconds;
    Seen seen;
    long long counted = 0, time = 0;
    for (const Frames::Span& span : spans) {
        const bench::ScreenUpdates::Update* first = nullptr;
        const bench::ScreenUpdates::Update* last = nullptr;
        for (const bench::ScreenUpdates::Update& update : updates) {
            if (update.at < span.begin || update.at > span.end + Lag) continue;
            if (last) {
                seen.intervals.push_back((update.at - last->at) / 1000.0);
                // The server's clock is 32 bits of milliseconds, which wrap.
                seen.serverIntervals.push_back(
                    double(static_cast<unsigned long>(update.serverTime - last->serverTime) & 0xffffffffUL));
            }
            if (!first) first = &update;
            last = &update;
            ++counted;
            ++seen.updates;
        }
        if (first) {
            time += last->at - first->at;
            --counted; // intervals, not updates
        }
    }
    seen.perSecond = time > 0 ? counted / (time / 1e6) : 0;
    return seen;
}

} // namespace

int main(int argc, char** argv) {
    const std::string device = argc > 1 ? argv[1] : "tablet";
    const std::string motion = argc > 2 ? argv[2] : "slide";
    const int wanted = argc > 3 ? std::atoi(argv[3]) : 300;
    const ui::Size size = device == "phone" ? host::PhoneSize : host::TabletSize;
    // As the client: its heap behaves as the client's does, frames included.
    platform::mapLargeBlocksApart();
    std::unique_ptr<demo::DemoServer> server;
    if (motion == "webpage") {
        server = std::make_unique<demo::DemoServer>(demo::DemoConfig{});
        if (!server->start(0)) {
            std::fprintf(stderr, "the demo broadcaster did not start\n");
            return 2;
        }
        for (auto key : {platform::setting::WebHost, platform::setting::ArtistHost, platform::setting::AdHost,
                         platform::setting::AnalyticsHost, platform::setting::AttributionHost})
            platform::Settings::shared().set(key, server->baseUrl());
    }
    // The screens' log lines would be written in the frames being timed.
    platform::LogCapture quiet;
    if (!host::GtkWindowHost::initialize()) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    auto provider = std::make_shared<bench::StillProvider>();
    KRChannelProvider::setSharedProvider(provider);
    auto host = std::make_unique<host::GtkWindowHost>(size, "Motion bench");
    auto screen = std::make_shared<KRUI3ViewController>();
    host->window()->setRootViewController(screen);
    host->show();
    if (!iterateUntil([&] { return host->isShowing(); }, 10)) {
        std::fprintf(stderr, "the window never showed\n");
        return 2;
    }
    if (provider->updates) provider->updates({});
    iterateFor(1.0);

    Frames frames;
    frames.wanted = wanted;
    bench::SpeakUpPanelMotion speakUp;
    if (motion == "slide") {
        frames.start = [&] {
            ++frames.starts;
            return bench::startDrawerSlide(*screen);
        };
    } else if (motion == "popup") {
        frames.start = [&] {
            // Between its two steps the popup goes on by itself.
            using State = KRDrawerPopupPresenter::State;
            const State state = screen->popup().state();
            if (state == State::Hidden || state == State::Shown) ++frames.starts;
            return bench::startPopupFade(*screen);
        };
    } else if (motion == "sendinn" || motion == "webpage") {
        const std::string page = server ? server->baseUrl() + "demo/pages/news/skora-radio.html" : "";
        std::function<void()> open = [&] {
            if (page.empty())
                screen->topButtons().openRezazPopup();
            else
                screen->openPopupViewWithUrl(page);
        };
        frames.start = [&, open] {
            using State = KRDrawerPopupPresenter::State;
            const State state = screen->popup().state();
            if (state == State::Hidden || state == State::Shown) ++frames.starts;
            return bench::startPopupFade(*screen, open);
        };
    } else if (motion == "speakup") {
        screen->topButtons().openRezazPopup();
        iterateFor(1.5);
        if (!speakUp.find(host->window())) {
            std::fprintf(stderr, "the popup shows no Speak Up screen\n");
            return 2;
        }
        frames.start = [&] {
            ++frames.starts;
            return speakUp.start();
        };
    } else {
        std::fprintf(stderr, "unknown motion %s\n", motion.c_str());
        return 2;
    }
    bench::ScreenUpdates screenUpdates;
    if (!screenUpdates.start()) {
        std::fprintf(stderr, "the display has no damage extension\n");
        return 2;
    }
    GdkFrameClock* clock = gtk_widget_get_frame_clock(host->canvas());
    g_signal_connect_swapped(clock, "before-paint",
                             G_CALLBACK(+[](Frames* f, GdkFrameClock* c) { f->beforePaint(c); }), &frames);
    g_signal_connect_swapped(clock, "after-paint",
                             G_CALLBACK(+[](Frames* f, GdkFrameClock* c) { f->afterPaint(c); }), &frames);
    if (!frames.start()) {
        std::fprintf(stderr, "nothing moved\n");
        return 2;
    }
    const bool done = iterateUntil([&] { return frames.failed || int(frames.drawn.size()) >= wanted; }, 600);
    iterateFor(0.2);
    frames.collect(clock);
    g_signal_handlers_disconnect_by_data(clock, &frames);
    screenUpdates.stop();
    if (!done || frames.failed) {
        std::fprintf(stderr, "the motion stopped after %zu frames\n", frames.drawn.size());
        return 1;
    }
    std::printf("%s-%d scale=%d frames=%zu motions=%zu", motion.c_str(), int(size.width),
                gtk_widget_get_scale_factor(host->canvas()), frames.drawn.size(), frames.spans.size());
    report("drawn", frames.drawn);
    writeSlowFrames(frames, motion);
    report("presented", frames.presented);
    report("first_round", frames.warmUp);
    const double seconds = (frames.lastTick - frames.firstTick) / 1e6;
    std::printf(" unpresented=%d fps=%.1f", frames.unpresented,
                seconds > 0 ? (frames.drawn.size() - 1) / seconds : 0.0);
    const Seen seen = seenDuring(frames.spans, screenUpdates.updates());
    report("screen_interval", seen.intervals);
    report("server_interval", seen.serverIntervals);
    std::printf(" screen_updates=%zu screen_fps=%.1f\n", seen.updates, seen.perSecond);
    for (int i = 0; i < 4 && (ui::pendingAnimationCount() || ui::isPresentingAnimations()); ++i)
        ui::cancelAllAnimations();
    host->window()->setRootViewController(nullptr);
    host.reset();
    KRChannelProvider::setSharedProvider(nullptr);
    if (server) server->stop();
    return 0;
}
