// Frame cost of the drawer screen while the listener drags its thumbnail strip, at phone (320 x 568
// points) and tablet (768 x 1024) sizes at scale 2: each frame moves the strip by a few points, the
// coupling moves the content pages and the titles with it, and the window lays out and redraws what
// changed. 600 frames over a timeline of thirty entries with built-in pictures; median and p99 in
// milliseconds against the display's 16.7 ms budget. Beside it, frames while the drawer slides open
// and shut, while the popup fades in and out over the blur and while the Speak Up screen in the
// popup slides its photo panel in and out, each from the frame clock's tick to the pixels.
//
// SKORA_BENCH_FRAMES=DIR writes every 60th frame of the drag, and every 7th of a motion's first 120
// (each step of each motion, both ways), as a PNG into DIR (outside the timed part).

#include "DrawerMotions.hpp"
#include "FrameTimes.hpp"
#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "render/BackingStore.hpp"
#include "ui/Animation.hpp"
#include "ui/FrameClock.hpp"
#include "ui/Screen.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Frames = 600;
constexpr double Step = 4; // points a frame: a steady drag

// The drawer screen in a window of its own, drawn into retained pixels as the window host does.
struct DrawerScreen {
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen screenSize;
    std::shared_ptr<bench::StillProvider> provider = std::make_shared<bench::StillProvider>();
    std::shared_ptr<ui::Window> window;
    render::BackingStore store;
    std::shared_ptr<KRUI3ViewController> screen = std::make_shared<KRUI3ViewController>();

    explicit DrawerScreen(ui::Size size)
        : screenSize{size, 2}
        , window(ui::make<ui::Window>(ui::Rect({0, 0}, size))) {
        KRChannelProvider::setSharedProvider(provider);
        store.resize(window->bounds().size, 2);
        window->setRedrawHandler(
            [this](const std::vector<ui::Rect>& dirty) { store.redraw(*window, dirty); });
        window->setRootViewController(screen);
        loop->runUntilIdle();
        if (provider->updates) provider->updates({});
        window->updateIfNeeded();
        store.redrawAll(*window);
    }
    ~DrawerScreen() {
        // A cancelled step's completion may start the next step (the popup's second one): cancel
        // until nothing is left, or the next screen would find it on a frame clock of a dead loop.
        for (int i = 0; i < 4 && (ui::pendingAnimationCount() || ui::isPresentingAnimations()); ++i)
            ui::cancelAllAnimations();
        window->setRootViewController(nullptr);
        KRChannelProvider::setSharedProvider(nullptr);
    }
    // One frame of the display: the frame clock's tick and the window's pass it leads to.
    void frame() {
        loop->advance(ui::FrameClock::TimerInterval);
        window->updateIfNeeded();
    }
    void keepFrame(const char* dir, const std::string& name, size_t index) {
        store.image()->writePng(std::string(dir) + "/" + name + "-" +
                                std::to_string(int(window->bounds().width())) + "-" + std::to_string(index) +
                                ".png");
    }
};

void drawerTimelineScroll(benchmark::State& state, ui::Size size) {
    DrawerScreen drawer(size);
    auto container = drawer.screen->timelineContainer.lock();
    if (!container || !container->collectionView()) {
        state.SkipWithError("the drawer layout has no thumbnail strip");
        return;
    }
    ui::CollectionView* strip = container->collectionView().get();
    const double end = std::max(0.0, strip->contentSize().width - strip->bounds().width());

    bench::FrameTimes times("drawer-" + std::to_string(int(size.width)));
    double x = end;
    const char* frames = std::getenv("SKORA_BENCH_FRAMES");
    for (auto _ : state) {
        times.begin();
        x = x <= 0 ? end : x - Step;
        strip->setContentOffset({x, 0});
        drawer.window->updateIfNeeded();
        times.end();
        if (frames && times.count() % 60 == 0) {
            state.PauseTiming();
            drawer.keepFrame(frames, "drawer", times.count());
            state.ResumeTiming();
        }
    }
    times.report(state);
}

// Frames while something moves by itself: from the frame clock's tick to the pixels, each motion
// started again once it has ended (start() on a frame of its own, timed as one).
void motionFrames(benchmark::State& state, ui::Size size, DrawerScreen& drawer, const std::string& name,
                  const std::function<bool(DrawerScreen&)>& start) {
    bench::FrameTimes times(name + "-" + std::to_string(int(size.width)));
    const char* frames = std::getenv("SKORA_BENCH_FRAMES");
    for (auto _ : state) {
        times.begin();
        // Whether anything is drawn on its way, not whether the frame clock runs: a screen before
        // this one may have left a callback on the clock of a run loop that is gone.
        if (!ui::isPresentingAnimations() && !start(drawer)) {
            state.SkipWithError("nothing moved");
            return;
        }
        drawer.frame();
        times.end();
        if (frames && times.count() % 7 == 0 && times.count() < 120) {
            state.PauseTiming();
            drawer.keepFrame(frames, name, times.count());
            state.ResumeTiming();
        }
    }
    times.report(state);
}

void motionFrames(benchmark::State& state, ui::Size size, const std::string& name,
                  const std::function<bool(DrawerScreen&)>& start) {
    DrawerScreen drawer(size);
    motionFrames(state, size, drawer, name, start);
}

void drawerSlide(benchmark::State& state, ui::Size size) {
    motionFrames(state, size, "slide",
                 [](DrawerScreen& drawer) { return bench::startDrawerSlide(*drawer.screen); });
}

void popupFade(benchmark::State& state, ui::Size size) {
    motionFrames(state, size, "popup",
                 [](DrawerScreen& drawer) { return bench::startPopupFade(*drawer.screen); });
}

void speakUpPanel(benchmark::State& state, ui::Size size) {
    DrawerScreen drawer(size);
    drawer.screen->topButtons().openRezazPopup();
    for (int i = 0; i < 120 && drawer.screen->popup().state() != KRDrawerPopupPresenter::State::Shown; ++i)
        drawer.frame();
    bench::SpeakUpPanelMotion motion;
    if (!motion.find(drawer.window)) {
        state.SkipWithError("the popup shows no Speak Up screen");
        return;
    }
    motionFrames(state, size, drawer, "speakup", [&](DrawerScreen&) { return motion.start(); });
}

void BM_DrawerTimelineScrollPhone(benchmark::State& state) {
    drawerTimelineScroll(state, {320, 568});
}
void BM_DrawerTimelineScrollTablet(benchmark::State& state) {
    drawerTimelineScroll(state, {768, 1024});
}
BENCHMARK(BM_DrawerTimelineScrollPhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawerTimelineScrollTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);
void BM_DrawerSlidePhone(benchmark::State& state) {
    drawerSlide(state, {320, 568});
}
void BM_DrawerSlideTablet(benchmark::State& state) {
    drawerSlide(state, {768, 1024});
}
void BM_PopupFadePhone(benchmark::State& state) {
    popupFade(state, {320, 568});
}
void BM_PopupFadeTablet(benchmark::State& state) {
    popupFade(state, {768, 1024});
}
BENCHMARK(BM_DrawerSlidePhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawerSlideTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopupFadePhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopupFadeTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);
void BM_SpeakUpPanelPhone(benchmark::State& state) {
    speakUpPanel(state, {320, 568});
}
void BM_SpeakUpPanelTablet(benchmark::State& state) {
    speakUpPanel(state, {768, 1024});
}
BENCHMARK(BM_SpeakUpPanelPhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeakUpPanelTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
