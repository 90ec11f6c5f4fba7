// Reading an artist document (the demo broadcaster's, which has every source) into the model, beside
// nlohmann::json::parse of the same bytes alone. "vs_json" is the model's time over the bare parse's.

#include "demo/ArtistDocument.hpp"
#include "demo/DemoData.hpp"
#include "platform/Log.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Bare parses timed after each run to give the ratio, enough of them to even out the clock.
constexpr int BaselineParses = 2000;

std::string artistBytes() {
    const demo::DemoLinks links("http://127.0.0.1:8642/", "aac");
    const auto song = demo::songs().front();
    const auto document = demo::artistDocument(song.musicId, links, 1797234600.0);
    return document ? document->dump() : std::string();
}

double nanosPerBareParse(const std::string& bytes) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < BaselineParses; ++i)
        benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           BaselineParses;
}

void BM_ArtistDocumentRead(benchmark::State& state) {
    const std::string bytes = artistBytes();
    platform::LogCapture quiet; // the video reader logs its object
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(KRArtistMetadataService::parseArtistMetadata(bytes));
    const double ours =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    if (!KRArtistMetadataService::parseArtistMetadata(bytes)->hasInfoSections())
        state.SkipWithError("the document did not parse");
    state.counters["vs_json"] = ours / nanosPerBareParse(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_JsonParseAlone(benchmark::State& state) {
    const std::string bytes = artistBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK(BM_ArtistDocumentRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonParseAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
