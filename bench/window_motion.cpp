// The rest of a frame in the real window: the drawer screen in a GTK window (run it in a private X
// server, say bench/private_x.sh, with WM=openbox for a desktop's window manager), its motions set
// going one after the other, and each frame timed from the frame clock's tick to GTK's presentation
// of it. A frame begins where the frame clock's cycle begins (its before-paint phase, which runs the
// tick) and is drawn once GTK has painted it and handed it to the display server (its after-paint
// phase); where the display reports when the frame was shown (GdkFrameTimings' presentation time,
// which a compositing desktop gives), that figure is reported too. Frames between motions are not
// counted. A line of median, p99 and max milliseconds a motion, and the frames a second the window made
// while the motion ran (60 when it keeps up with the display).
//
//   bench_window_motion [phone|tablet] [slide|popup|speakup] [FRAMES]

#include "DrawerMotions.hpp"
#include "host/GtkWindowHost.hpp"
#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/Log.hpp"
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
    bool failed = false;
    bool moving = false;           // a motion was on at this frame's tick
    gint64 begun = 0;              // this frame's before-paint, monotonic microseconds
    std::vector<double> drawn;     // tick to after-paint, ms
    std::vector<gint64> counters;  // frame counters of counted frames whose timings are not complete
    std::vector<double> presented; // tick (the timings' frame time) to presentation, ms
    int unpresented = 0;           // complete timings without a presentation time
    gint64 firstTick = 0, lastTick = 0;

    void beforePaint(GdkFrameClock*) {
        begun = g_get_monotonic_time();
        moving = ui::isPresentingAnimations();
    }
    void afterPaint(GdkFrameClock* clock) {
        const gint64 now = g_get_monotonic_time();
        if (moving && int(drawn.size()) < wanted) {
            drawn.push_back((now - begun) / 1000.0);
            counters.push_back(gdk_frame_clock_get_frame_counter(clock));
            if (!firstTick) firstTick = begun;
            lastTick = begun;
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

} // namespace

int main(int argc, char** argv) {
    const std::string device = argc > 1 ? argv[1] : "tablet";
    const std::string motion = argc > 2 ? argv[2] : "slide";
    const int wanted = argc > 3 ? std::atoi(argv[3]) : 300;
    const ui::Size size = device == "phone" ? host::PhoneSize : host::TabletSize;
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
        frames.start = [&] { return bench::startDrawerSlide(*screen); };
    } else if (motion == "popup") {
        frames.start = [&] { return bench::startPopupFade(*screen); };
    } else if (motion == "speakup") {
        screen->topButtons().openRezazPopup();
        iterateFor(1.5);
        if (!speakUp.find(host->window())) {
            std::fprintf(stderr, "the popup shows no Speak Up screen\n");
            return 2;
        }
        frames.start = [&] { return speakUp.start(); };
    } else {
        std::fprintf(stderr, "unknown motion %s\n", motion.c_str());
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
    if (!done || frames.failed) {
        std::fprintf(stderr, "the motion stopped after %zu frames\n", frames.drawn.size());
        return 1;
    }
    std::printf("%s-%d frames=%zu", motion.c_str(), int(size.width), frames.drawn.size());
    report("drawn", frames.drawn);
    report("presented", frames.presented);
    const double seconds = (frames.lastTick - frames.firstTick) / 1e6;
    std::printf(" unpresented=%d fps=%.1f\n", frames.unpresented,
                seconds > 0 ? (frames.drawn.size() - 1) / seconds : 0.0);
    for (int i = 0; i < 4 && (ui::pendingAnimationCount() || ui::isPresentingAnimations()); ++i)
        ui::cancelAllAnimations();
    host->window()->setRootViewController(nullptr);
    host.reset();
    KRChannelProvider::setSharedProvider(nullptr);
    return 0;
}
