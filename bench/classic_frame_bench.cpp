// Frame cost of the classic screen at phone (320 x 568) and tablet (768 x 1024) sizes, scale 2:
// paging the band (the strip follows through the coupling) and scrolling the strip (the band
// follows), each over a timeline of 24 entries with their pictures. Each iteration is one frame
// (the offset moved, then the window's update pass with its redraw); median and p99 are reported in
// milliseconds against the display's budget of 16.7 ms. The title's marquee ticks are timed the same way,
// and so are frames of the screen's own motions: the channel strip opening and closing, and the
// toolbar's container gliding up and down.
//
// SKORA_BENCH_FRAMES=DIR writes every 60th frame as a PNG into DIR, so that two builds can be
// compared pixel by pixel (outside the timed part of the frame).

#include "FakeStreamPlayer.hpp"
#include "FrameTimes.hpp"
#include "mainscreen/classic/KRChannelOverviewView.hpp"
#include "mainscreen/classic/KRDragToolbar.hpp"
#include "mainscreen/classic/KRScrollLabel.hpp"
#include "mainscreen/classic/KRViewController.hpp"
#include "net/NetworkMonitor.hpp"
#include "platform/ManualRunLoop.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "render/BackingStore.hpp"
#include "toolbar/KRDragContainer.hpp"
#include "ui/Animation.hpp"
#include "ui/FrameClock.hpp"
#include "ui/Screen.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Frames = 600;
constexpr int Entries = 24;

// A catalogue that answers at most a channel list of its own (the channel strip then stands with its
// message, or with its tiles): the bench fills the views itself.
struct SilentProvider : KRChannelProviderProtocol {
    explicit SilentProvider(bool answers, int channels = 0)
        : answers_(answers)
        , channels_(channels) {}
    void provideChannelList(ChannelListBlock block) override {
        if (!answers_) return;
        KRChannelList list;
        for (int i = 0; i < channels_; ++i) {
            auto channel = std::make_shared<KRChannelInfo>();
            channel->channelId = i + 1;
            channel->channelName = "Channel " + std::to_string(i + 1);
            channel->streamUrl = "http://127.0.0.1:9/channel" + std::to_string(i + 1);
            list.push_back(channel);
        }
        block(list);
    }
    std::optional<KRChannelList> channelList() const override { return std::nullopt; }
    void requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>&, TimelineBlock) override {}
    void subscribeToMetadataUpdates(UpdatedChannelsBlock) override {}
    ui::ImagePtr imageForChannelName(std::string_view) const override { return nullptr; }
    std::optional<std::string> channelNameForId(std::int32_t) const override { return std::nullopt; }
    void updateMetadataNow() override {}
    void requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>&, std::optional<platform::Moment>,
                                       TimelineBlock) override {}

private:
    bool answers_;
    int channels_;
};

struct ClassicScreen {
    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen screen;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KRViewController> controller = std::make_shared<KRViewController>();
    render::BackingStore store;

    explicit ClassicScreen(ui::Size size, bool channelStrip = false, int channels = 0)
        : screen(size, 2)
        , window(ui::make<ui::Window>(ui::Rect({0, 0}, size))) {
        net::NetworkMonitor::setFactory(
            [](const std::string&) { return std::make_shared<net::ManualNetworkMonitor>(); });
        // A picked channel's stream goes nowhere: the frames are the bench's, not the network's.
        QDRadioManager::setStreamerFactory(
            [](const std::string& address) { return std::make_shared<FakeStreamPlayer>(address); });
        controller->setChannelProvider(std::make_shared<SilentProvider>(channelStrip, channels));
        window->addSubview(controller->view());
        KRTimelineItemList items;
        for (int i = 0; i < Entries; ++i) {
            auto item = std::make_shared<KRTimelineItem>();
            item->elementType = "Weather"; // a built-in picture: no network
            item->image = std::make_shared<KRElementImage>();
            item->image->coverImageName = "Weather.jpg";
            item->artist = "Velvet Harbour";
            item->title = "Rainy Day Blue " + std::to_string(i);
            item->time = "11:" + std::to_string(10 + i);
            item->fullImage = ui::Image::named("Weather.jpg");
            item->thumbImage = ui::Image::named("WeatherThumbnail.jpg");
            items.push_back(item);
        }
        controller->outlets().timelineContainer->updateTimeline(items);
        controller->updateBandScrollerWithTimeline(items, nullptr);
        controller->revealUI();
        store.resize(window->bounds().size, 2);
        window->setRedrawHandler(
            [this](const std::vector<ui::Rect>& dirty) { store.redraw(*window, dirty); });
        window->updateIfNeeded();
        store.redrawAll(*window);
    }
    ~ClassicScreen() {
        for (int i = 0; i < 4 && (ui::pendingAnimationCount() || ui::isPresentingAnimations()); ++i)
            ui::cancelAllAnimations();
        net::NetworkMonitor::setFactory({});
        QDRadioManager::setStreamerFactory({});
    }
    // One frame of the display: the frame clock's tick and the window's pass it leads to.
    void frame() {
        loop->advance(ui::FrameClock::TimerInterval);
        window->updateIfNeeded();
    }
};

template <class Frame>
void runFrames(benchmark::State& state, const std::string& label, ClassicScreen& classic, Frame frame) {
    bench::FrameTimes times(label);
    const char* frames = std::getenv("SKORA_BENCH_FRAMES");
    for (auto _ : state) {
        times.begin();
        frame();
        classic.window->updateIfNeeded();
        times.end();
        if (frames && times.count() % 60 == 0) {
            state.PauseTiming();
            classic.store.image()->writePng(std::string(frames) + "/" + label + "-" +
                                            std::to_string(times.count()) + ".png");
            state.ResumeTiming();
        }
    }
    times.report(state);
}

// Moves a scroll view back and forth over its content by step points a frame.
struct Sweep {
    double at = 0, step;
    double next(double maximum) {
        at += step;
        if (at > maximum || at < 0) {
            step = -step;
            at += 2 * step;
        }
        return std::clamp(at, 0.0, maximum);
    }
};

void bandPaging(benchmark::State& state, ui::Size size) {
    ClassicScreen classic(size);
    auto& band = *classic.controller->bandImageScroller();
    Sweep sweep{0, size.width / 12}; // a page turn over a dozen frames
    runFrames(state, "band-" + std::to_string(int(size.width)), classic, [&] {
        band.setContentOffset({sweep.next(band.contentSize().width - band.frame().width()), 0});
    });
}

void stripScrolling(benchmark::State& state, ui::Size size) {
    ClassicScreen classic(size);
    auto& strip = *classic.controller->outlets().timelineScrollView;
    Sweep sweep{0, 6};
    runFrames(state, "strip-" + std::to_string(int(size.width)), classic, [&] {
        strip.setContentOffset({sweep.next(strip.contentSize().width - strip.frame().width()), 0});
    });
}

// The channel strip's title moving one point, as its timer does 25 times a second while it scrolls:
// each tick should cost in proportion to the title, not to the window. Besides the tick's median,
// redrawn_share is the share of the window's area redrawn per tick and full_redraw_ms what a redraw
// of the whole window costs.
void titleTicks(benchmark::State& state, ui::Size size) {
    ClassicScreen classic(size, true);
    auto label = classic.controller->channelPicker()->channelOverview()->currentTrackLabel();
    label->setScollText("Velvet Harbour - Rainy Day Blue, the long version that never fits one line");
    label->beginScrolling();
    classic.loop->advance(KRScrollLabel::RestTicks * KRScrollLabel::TickInterval);
    classic.window->updateIfNeeded();
    double area = 0, ticks = 0;
    classic.window->setRedrawHandler([&](const std::vector<ui::Rect>& dirty) {
        for (const ui::Rect& r : dirty)
            area += r.width() * r.height();
        classic.store.redraw(*classic.window, dirty);
    });
    runFrames(state, "title-" + std::to_string(int(size.width)), classic, [&] {
        classic.loop->advance(KRScrollLabel::TickInterval);
        ++ticks;
    });
    state.counters["redrawn_share"] = area / ticks / (size.width * size.height);
    const auto start = std::chrono::steady_clock::now();
    constexpr int Full = 20;
    for (int i = 0; i < Full; ++i)
        classic.store.redrawAll(*classic.window);
    state.counters["full_redraw_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / Full;
}

// Frames while something moves by itself, from the frame clock's tick to the pixels; start() sets
// the motion going again once it has ended (on a frame of its own, timed as one).
void motionFrames(benchmark::State& state, ClassicScreen& classic, const std::string& label,
                  const std::function<bool()>& start) {
    bench::FrameTimes times(label);
    const char* frames = std::getenv("SKORA_BENCH_FRAMES");
    for (auto _ : state) {
        times.begin();
        if (!ui::isPresentingAnimations() && !start()) {
            state.SkipWithError("nothing moved");
            return;
        }
        classic.frame();
        times.end();
        if (frames && times.count() % 7 == 0 && times.count() < 60) {
            state.PauseTiming();
            classic.store.image()->writePng(std::string(frames) + "/" + label + "-" +
                                            std::to_string(times.count()) + ".png");
            state.ResumeTiming();
        }
    }
    times.report(state);
}

// The channel strip opens over the overview and closes again (its slide and its overlay's, each way).
void channelStrip(benchmark::State& state, ui::Size size) {
    ClassicScreen classic(size, true, 8);
    auto picker = classic.controller->channelPicker();
    if (!picker || picker->channelItems().empty()) {
        state.SkipWithError("the strip has no tiles");
        return;
    }
    motionFrames(state, classic, "channels-" + std::to_string(int(size.width)), [&] {
        if (picker->closedState())
            picker->transitionToOpenStateWithItem(picker->selectedChannelPickerItem());
        else
            picker->transitionToClosedStateWithItem(picker->selectedChannelPickerItem());
        return ui::isPresentingAnimations();
    });
}

// The toolbar's container glides up over the band and down again.
void containerGlide(benchmark::State& state, ui::Size size) {
    ClassicScreen classic(size);
    auto toolbar = classic.controller->toolbar();
    auto drag = std::dynamic_pointer_cast<KRDragToolbar>(toolbar);
    if (!drag || !drag->dragContainer()) {
        state.SkipWithError("the screen has no drag container");
        return;
    }
    auto container = drag->dragContainer();
    motionFrames(state, classic, "glide-" + std::to_string(int(size.width)), [&] {
        if (container->dragMode())
            toolbar->closeDragArea();
        else
            toolbar->forceToolbarToTop();
        return ui::isPresentingAnimations();
    });
}

void BM_BandPagingPhone(benchmark::State& state) {
    bandPaging(state, {320, 568});
}
void BM_BandPagingTablet(benchmark::State& state) {
    bandPaging(state, {768, 1024});
}
void BM_StripScrollingPhone(benchmark::State& state) {
    stripScrolling(state, {320, 568});
}
void BM_StripScrollingTablet(benchmark::State& state) {
    stripScrolling(state, {768, 1024});
}
void BM_TitleTicksPhone(benchmark::State& state) {
    titleTicks(state, {320, 568});
}
void BM_TitleTicksTablet(benchmark::State& state) {
    titleTicks(state, {768, 1024});
}
void BM_ChannelStripPhone(benchmark::State& state) {
    channelStrip(state, {320, 568});
}
void BM_ChannelStripTablet(benchmark::State& state) {
    channelStrip(state, {768, 1024});
}
void BM_ContainerGlidePhone(benchmark::State& state) {
    containerGlide(state, {320, 568});
}
void BM_ContainerGlideTablet(benchmark::State& state) {
    containerGlide(state, {768, 1024});
}
BENCHMARK(BM_BandPagingPhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandPagingTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripScrollingPhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripScrollingTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleTicksPhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleTicksTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelStripPhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelStripTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerGlidePhone)->Iterations(Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerGlideTablet)->Iterations(Frames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
