// The popup blur's three steps at a tablet window's pixels, at scale 1 (768 x 1024) and at a
// high-density screen's scale 2 (1536 x 2048), the argument of each benchmark (the blur's reach of 48
// pixels made at a quarter of them at either scale): the reduction of the window's pixels, the box
// blur of the reduced ones and their enlargement back onto the window, copied and at half alpha over
// it. The reduction beside its general path, the enlargement beside Cairo's bilinear filter (what
// the renderer used for them before) and beside its kernel kept to the baseline machine's vectors.

#include "gfx/Cairo.hpp"
#include "gfx/Image.hpp"
#include "gfx/Resample.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

constexpr int TabletWidth = 768, TabletHeight = 1024, Factor = 4, Radius = 12, Passes = 2;

// The window's pixels at the benchmark's scale.
struct Window {
    explicit Window(const benchmark::State& state)
        : width(TabletWidth * int(state.range(0)))
        , height(TabletHeight * int(state.range(0))) {}
    int width, height;
};

gfx::CairoSurface pixels(int width, int height) {
    gfx::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t seed = 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x) {
            seed = seed * 1103515245u + 12345u;
            data[y * stride + x] = x % 4 == 3 ? 255 : static_cast<unsigned char>(seed >> 24);
        }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void BM_Reduce(benchmark::State& state) {
    const Window w(state);
    const gfx::CairoSurface window = pixels(w.width, w.height);
    const gfx::CairoSurface reduced = pixels(w.width / Factor, w.height / Factor);
    for (auto _ : state)
        gfx::reduceBoxes(window, 0, 0, Factor, reduced);
}

// The general path, with a block past the source's left edge: the lane-by-lane sums every
// reduction took before, one pixel at a time.
void BM_ReduceByTheGeneralPath(benchmark::State& state) {
    const Window w(state);
    const gfx::CairoSurface window = pixels(w.width, w.height);
    const gfx::CairoSurface reduced = pixels(w.width / Factor, w.height / Factor);
    for (auto _ : state)
        gfx::reduceBoxes(window, -1, 0, Factor, reduced);
}

void BM_Blur(benchmark::State& state) {
    const Window w(state);
    const gfx::CairoSurface reduced = pixels(w.width / Factor, w.height / Factor);
    for (auto _ : state)
        gfx::blurPixels(reduced, Radius, Passes);
}

void enlarge(benchmark::State& state, double alpha, bool copy) {
    const Window w(state);
    const gfx::CairoSurface reduced = pixels(w.width / Factor, w.height / Factor);
    const gfx::CairoSurface window = pixels(w.width, w.height);
    for (auto _ : state)
        gfx::paintEnlarged(reduced, Factor, window, 0, 0, {0, 0, w.width, w.height}, alpha, copy);
}

void enlargeByCairo(benchmark::State& state, double alpha, bool copy) {
    const Window w(state);
    const gfx::CairoSurface reduced = pixels(w.width / Factor, w.height / Factor);
    const gfx::CairoSurface window = pixels(w.width, w.height);
    for (auto _ : state) {
        gfx::CairoContext cr(window);
        cairo_scale(cr, Factor, Factor);
        cairo_set_source_surface(cr, reduced, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        if (copy) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint_with_alpha(cr, alpha);
    }
}

void BM_EnlargeCopied(benchmark::State& state) {
    enlarge(state, 1, true);
}
void BM_EnlargeCopiedByCairo(benchmark::State& state) {
    enlargeByCairo(state, 1, true);
}
void BM_EnlargeAtHalfAlpha(benchmark::State& state) {
    enlarge(state, 0.5, false);
}
void BM_EnlargeAtHalfAlphaByCairo(benchmark::State& state) {
    enlargeByCairo(state, 0.5, false);
}
// The same kernel kept to the vectors every machine of its kind has.
void BM_EnlargeAtHalfAlphaWithBaselineVectors(benchmark::State& state) {
    gfx::useVectors(gfx::Vectors::Baseline);
    enlarge(state, 0.5, false);
    gfx::useVectors(gfx::Vectors::Widest);
}

} // namespace

BENCHMARK(BM_Reduce)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceByTheGeneralPath)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeCopied)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeCopiedByCairo)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeAtHalfAlpha)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeAtHalfAlphaByCairo)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeAtHalfAlphaWithBaselineVectors)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
