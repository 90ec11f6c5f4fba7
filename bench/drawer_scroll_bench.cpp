// Frame cost of the drawer screen while the listener drags its thumbnail strip, at phone (320 x 568
// points) and tablet (768 x 1024) sizes at scale 2: each frame moves the strip by a few points, the
// coupling moves the content pages and the titles with it, and the window lays out and redraws what
// changed. 600 frames over a timeline of thirty entries with built-in pictures; median and p99 in
// milliseconds against the display's 16.7 ms budget.
//
// SKORA_BENCH_FRAMES=DIR writes every 60th frame as a PNG into DIR (outside the timed part).

#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "render/BackingStore.hpp"
#include "ui/Screen.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Frames = 600;
constexpr int Entries = 30;
constexpr double Step = 4; // points a frame: a steady drag

// Thirty entries of a channel whose artwork ships with the app (no network in the frame).
struct StillProvider : KRSkoraChannelProvider {
    void provideChannelList(ChannelListBlock block) override { block(KRChannelList{channel}); }
    void subscribeToMetadataUpdates(UpdatedChannelsBlock block) override { updates = std::move(block); }
    void requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>&, TimelineBlock completion) override {
        auto timeline = std::make_shared<KRTimeline>();
        for (int i = 0; i < Entries; ++i) {
            auto item = std::make_shared<KRTimelineItem>();
            item->elementType = i % 3 ? "Music" : "Weather";
            item->title = "Element " + std::to_string(i);
            item->artist = "Velvet Harbour";
            item->time = "08:" + std::to_string(10 + i);
            item->startTime = platform::Moment{1797235200.0 + 60 * i};
            item->image = std::make_shared<KRElementImage>();
            item->image->fixedImage = i % 3 ? "placeholderCover" : "WeatherThumbnail.jpg";
            item->image->fullSizeSize = {640, 480};
            timeline->items.push_back(item);
        }
        completion(timeline);
    }
    std::shared_ptr<KRChannelInfo> channel = [] {
        auto info = std::make_shared<KRChannelInfo>();
        info->channelName = "Skora Radio";
        info->timeLine = std::make_shared<KRTimeline>();
        return info;
    }();
    UpdatedChannelsBlock updates;
};

void drawerTimelineScroll(benchmark::State& state, ui::Size size) {
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen screenSize{size, 2};
    auto provider = std::make_shared<StillProvider>();
    KRChannelProvider::setSharedProvider(provider);
    auto window = ui::make<ui::Window>(ui::Rect({0, 0}, size));
    render::BackingStore store;
    store.resize(window->bounds().size, 2);
    window->setRedrawHandler([&](const std::vector<ui::Rect>& dirty) { store.redraw(*window, dirty); });
    auto screen = std::make_shared<KRUI3ViewController>();
    window->setRootViewController(screen);
    loop->runUntilIdle();
    if (provider->updates) provider->updates({});
    window->updateIfNeeded();
    store.redrawAll(*window);
    auto container = screen->timelineContainer.lock();
    if (!container || !container->collectionView()) {
        state.SkipWithError("the drawer layout has no thumbnail strip");
        return;
    }
    ui::CollectionView* strip = container->collectionView().get();
    const double end = std::max(0.0, strip->contentSize().width - strip->bounds().width());

    std::vector<double> ms;
    ms.reserve(Frames);
    double x = end;
    const char* frames = std::getenv("SKORA_BENCH_FRAMES");
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        x = x <= 0 ? end : x - Step;
        strip->setContentOffset({x, 0});
        window->updateIfNeeded();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (frames && ms.size() % 60 == 0) {
            state.PauseTiming();
            store.image()->writePng(std::string(frames) + "/drawer-" + std::to_string(int(size.width)) + "-" +
                                    std::to_string(ms.size()) + ".png");
            state.ResumeTiming();
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    window->setRootViewController(nullptr);
    KRChannelProvider::setSharedProvider(nullptr);
}
void BM_DrawerTimelineScrollPhone(benchmark::State& state) {
    drawerTimelineScroll(state, {320, 568});
}
void BM_DrawerTimelineScrollTablet(benchmark::State& state) {
    drawerTimelineScroll(state, {768, 1024});
}
BENCHMARK(BM_DrawerTimelineScrollPhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawerTimelineScrollTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
