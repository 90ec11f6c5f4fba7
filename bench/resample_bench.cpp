// The popup blur's three steps at a tablet window's pixels, at scale 1 (768 x 1024) and at a
// high-density screen's scale 2 (1536 x 2048), the first argument of each benchmark, made at a
// quarter of them at either scale or an eighth at scale 2, the second (the blur's reach of 48 pixels
// in either): the reduction of the window's pixels, the box
// blur of the reduced ones and their enlargement back onto the window, copied and at half alpha over
// it. The reduction beside its general path, the enlargement beside Cairo's bilinear filter (what
// the renderer used for them before) and beside its kernel kept to the baseline machine's vectors.

#include "gfx/Cairo.hpp"
#include "gfx/Image.hpp"
#include "gfx/Resample.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

constexpr int TabletWidth = 768, TabletHeight = 1024, Reach = 48, Passes = 2;

// The window's pixels at the benchmark's scale, and the reduction.
struct Window {
    explicit Window(const benchmark::State& state)
        : width(TabletWidth * int(state.range(0)))
        , height(TabletHeight * int(state.range(0)))
        , factor(int(state.range(1))) {}
    int width, height, factor;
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
    const gfx::CairoSurface reduced = pixels(w.width / w.factor, w.height / w.factor);
    for (auto _ : state)
        gfx::reduceBoxes(window, 0, 0, w.factor, reduced);
}

// The general path, with a block past the source's left edge: the lane-by-lane sums every
// reduction took before, one pixel at a time.
void BM_ReduceByTheGeneralPath(benchmark::State& state) {
    const Window w(state);
    const gfx::CairoSurface window = pixels(w.width, w.height);
    const gfx::CairoSurface reduced = pixels(w.width / w.factor, w.height / w.factor);
    for (auto _ : state)
        gfx::reduceBoxes(window, -1, 0, w.factor, reduced);
}

void BM_Blur(benchmark::State& state) {
    const Window w(state);
    const gfx::CairoSurface reduced = pixels(w.width / w.factor, w.height / w.factor);
    for (auto _ : state)
        gfx::blurPixels(reduced, Reach / w.factor, Passes);
}

void enlarge(benchmark::State& state, double alpha, bool copy) {
    const Window w(state);
    const gfx::CairoSurface reduced = pixels(w.width / w.factor, w.height / w.factor);
    const gfx::CairoSurface window = pixels(w.width, w.height);
    for (auto _ : state)
        gfx::paintEnlarged(reduced, w.factor, window, 0, 0, {0, 0, w.width, w.height}, alpha, copy);
}

void enlargeByCairo(benchmark::State& state, double alpha, bool copy) {
    const Window w(state);
    const gfx::CairoSurface reduced = pixels(w.width / w.factor, w.height / w.factor);
    const gfx::CairoSurface window = pixels(w.width, w.height);
    for (auto _ : state) {
        gfx::CairoContext cr(window);
        cairo_scale(cr, w.factor, w.factor);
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

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1, 4})->Args({2, 4})->Args({2, 8});
}

} // namespace

BENCHMARK(BM_Reduce)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceByTheGeneralPath)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeCopied)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeCopiedByCairo)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeAtHalfAlpha)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeAtHalfAlphaByCairo)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeAtHalfAlphaWithBaselineVectors)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
