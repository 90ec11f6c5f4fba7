// Frame cost of the window's update pass on a busy phone screen (320 x 568 points at scale 2): a
// full frame (layout of every view and a redraw of the whole window) and a scroll frame (the
// picture band moved by a few points: only the band is redrawn). Each iteration is one frame;
// median and p99 are reported in milliseconds. The display's budget is 16.7 ms a frame.

#include "platform/ManualRunLoop.hpp"
#include "render/BackingStore.hpp"
#include "render/TestScreen.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/ScrollView.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using namespace ui;

constexpr int Frames = 600;

// The sample screen with a list of twenty rows (thumbnail, title, subtitle, separator) over its
// lower half: about a hundred views, a third of them text.
struct BusyScreen {
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<Window> window = make<Window>(Rect(0, 0, 320, 568));
    ScrollView* band = nullptr;
    render::BackingStore store;

    BusyScreen() {
        ViewPtr screen = render::buildSampleScreen();
        window->addSubview(screen);
        for (auto& sub : screen->subviews())
            if (auto* s = dynamic_cast<ScrollView*>(sub.get())) band = s;
        auto list = make<ScrollView>(Rect(0, 330, 320, 238));
        list->setBackgroundColor(Color::white(0.98));
        for (int i = 0; i < 20; ++i) {
            auto row = make<View>(Rect(0, i * 56.0, 320, 56));
            auto thumb = make<ImageView>(Rect(8, 8, 40, 40));
            thumb->setBackgroundColor(Color::rgba8(0x90, 0x00, 0x5A));
            thumb->setCornerRadius(4);
            auto title = make<Label>(Rect(56, 8, 256, 20));
            title->setText("Element " + std::to_string(i) + ": Velvet Harbour - Rainy Day Blue");
            auto subtitle = make<Label>(Rect(56, 30, 256, 16));
            subtitle->setText("11:" + std::to_string(10 + i) + "  Musikk fra morgensendingen");
            subtitle->setFont(Font("HelveticaNeue-Light", 12));
            auto separator = make<View>(Rect(56, 55, 264, 1));
            separator->setBackgroundColor(Color::white(0.85));
            for (const ViewPtr& v : std::initializer_list<ViewPtr>{thumb, title, subtitle, separator})
                row->addSubview(v);
            list->addSubview(row);
        }
        list->setContentSize({320, 20 * 56.0});
        window->addSubview(list);
        store.resize(window->bounds().size, 2);
        window->setRedrawHandler([this](const std::vector<Rect>& dirty) { store.redraw(*window, dirty); });
        window->updateIfNeeded();
        store.redrawAll(*window);
    }
};

void markEverything(View& view) {
    view.setNeedsLayout();
    for (auto& sub : view.subviews())
        markEverything(*sub);
}

void report(benchmark::State& state, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

template <class Frame> void runFrames(benchmark::State& state, BusyScreen& busy, Frame frame) {
    std::vector<double> ms;
    ms.reserve(Frames);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frame();
        busy.window->updateIfNeeded();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    report(state, ms);
}

void BM_FullFrame(benchmark::State& state) {
    BusyScreen busy;
    runFrames(state, busy, [&] {
        markEverything(*busy.window);
        busy.window->setNeedsDisplay();
    });
}
BENCHMARK(BM_FullFrame)->Iterations(Frames)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
    BusyScreen busy;
    double x = 0;
    runFrames(state, busy, [&] {
        x = x >= 600 ? 0 : x + 4;
        busy.band->setContentOffset({x, 0});
    });
}
BENCHMARK(BM_ScrollFrame)->Iterations(Frames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
