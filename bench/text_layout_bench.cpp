// Laying out texts that documents hand us, by length: prose with spaces, and a run without a single
// break (a pasted link, a line of one character). Both grow linearly; the layout is bounded at
// TextLayout::MaxTextBytes.
#include "ui/TextLayout.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string text(std::size_t bytes, bool spaces) {
    std::string out;
    out.reserve(bytes);
    for (std::size_t i = 0; out.size() < bytes; ++i)
        out += spaces && i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 26);
    return out;
}

void layout(benchmark::State& state, bool spaces) {
    const std::string sample = text(static_cast<std::size_t>(state.range(0)), spaces);
    const ui::Font font = ui::Font::systemFont(13);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::measureText(sample, font, 290));
    state.SetComplexityN(state.range(0));
}

void BM_Prose(benchmark::State& state) {
    layout(state, true);
}
void BM_Unbroken(benchmark::State& state) {
    layout(state, false);
}

} // namespace

BENCHMARK(BM_Prose)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Unbroken)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 17)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_MAIN();
