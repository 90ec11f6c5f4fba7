// Parsing a 10-programme on-air document into the model (summary, element list, programme element)
// beside nlohmann::json::parse of the same bytes alone. Prints both and their ratio: a ratio near 1
// means the model adds little to the JSON parse itself. The same for a hostile answer of 100,000
// empty programmes, where the ratio shows what the model's parse costs beyond reading the JSON.

#include "platform/Folders.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Value.hpp"
#include "radio/onair/KRMetadataParser.hpp"
#include "radio/onair/QDMetadataRequest.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr int Programmes = 10;
constexpr double FixtureNow = 1797234600.0; // 2026-12-14 07:50:00 GMT

std::string document;                // dates as the service writes them
std::string mixedDocument;           // the fixture's mix of date formats
std::map<std::string, double> nanos; // per parse, by benchmark
std::string emptyProgrammes;         // a hostile answer: a great many empty programme objects

// 100,000 programme objects with nothing in them (300 KB): once a parse quadratic in the programmes.
constexpr int EmptyProgrammes = 100000;

std::string makeEmptyProgrammes() {
    std::string out = "[";
    for (int i = 0; i < EmptyProgrammes; ++i)
        out += i ? ",{}" : "{}";
    return out + "]";
}

// Ten programme objects made from the fixture's two, without its unhandled element type (which
// would log a line per parse and measure the console instead). With serviceDates every date text is
// written as the broadcaster writes it ("yyyy-MM-dd HH:mm:ss +0000"); else the fixture's mix stays,
// where four texts a programme need the textual-month patterns.
std::string makeDocument(bool serviceDates) {
    auto fixture = platform::readFile(std::string(ONAIR_FIXTURES) + "/onair-morning.json");
    auto parsed = fixture ? nlohmann::json::parse(*fixture, nullptr, false) : nlohmann::json();
    if (!parsed.is_array() || parsed.size() < 2) return {};
    int minute = 0;
    auto serviceDate = [&] {
        char text[64];
        std::snprintf(text, sizeof text, "2026-12-14 %02d:%02d:00 +0000", 6 + minute / 60, minute % 60);
        ++minute;
        return std::string(text);
    };
    nlohmann::json out = nlohmann::json::array();
    for (int i = 0; i < Programmes; ++i) {
        nlohmann::json programme = parsed[static_cast<size_t>(i % 2)];
        nlohmann::json elements = nlohmann::json::array();
        for (auto& element : programme["Elements"]) {
            if (element.value("Type", "") == "Jingle") continue;
            if (serviceDates) {
                for (const char* key : {"StartTime", "StopTime"})
                    if (element.contains(key)) element[key] = serviceDate();
            }
            elements.push_back(element);
        }
        programme["Elements"] = elements;
        programme["Name"] = "Programme " + std::to_string(i);
        out.push_back(programme);
    }
    return out.dump();
}

void record(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

void BM_JsonParseAlone(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(document));
    record(state);
}

void BM_ValueFromJson(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Value::fromJson(document));
    record(state);
}

void BM_PollerParse(benchmark::State& state) {
    QDMetadataRequest request(14);
    for (auto _ : state)
        benchmark::DoNotOptimize(request.parseMetaData(document));
    if (!request.elements() || !request.elements()->elements || request.elements()->elements->size() < 40)
        state.SkipWithError("the document did not parse");
    record(state);
}

void BM_PollerParseMixedDates(benchmark::State& state) {
    QDMetadataRequest request(14);
    for (auto _ : state)
        benchmark::DoNotOptimize(request.parseMetaData(mixedDocument));
    record(state);
}

void BM_PastElementsParse(benchmark::State& state) {
    for (auto _ : state) {
        KRMetadataParser parser;
        benchmark::DoNotOptimize(parser.parseMetaData(document));
    }
    record(state);
}

void BM_PollerParseEmptyProgrammes(benchmark::State& state) {
    QDMetadataRequest request(14);
    for (auto _ : state)
        benchmark::DoNotOptimize(request.parseMetaData(emptyProgrammes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * emptyProgrammes.size()));
}

void BM_JsonParseEmptyProgrammes(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(emptyProgrammes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * emptyProgrammes.size()));
}

BENCHMARK(BM_JsonParseAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValueFromJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollerParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollerParseMixedDates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PastElementsParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollerParseEmptyProgrammes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseEmptyProgrammes)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per parse for the ratios printed at the end: the median when run with
// --benchmark_repetitions, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.iterations > 0)
                nanos[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printRatio(const std::string& ours, const std::string& base) {
    if (!nanos.count(ours) || !nanos.count(base)) return;
    std::printf("%-22s %10.1f us   %-18s %10.1f us   ratio %.2f\n", ours.c_str(), nanos[ours] / 1000.0,
                base.c_str(), nanos[base] / 1000.0, nanos[ours] / nanos[base]);
}

} // namespace

int main(int argc, char** argv) {
    platform::ScopedManualRunLoop loop;
    loop->setNow(FixtureNow);
    document = makeDocument(true);
    mixedDocument = makeDocument(false);
    emptyProgrammes = makeEmptyProgrammes();
    if (document.empty() || mixedDocument.empty()) {
        std::fprintf(stderr, "onair bench: fixture missing\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%d-programme on-air document (%zu bytes), model parse beside the JSON parse alone:\n",
                Programmes, document.size());
    printRatio("BM_PollerParse", "BM_JsonParseAlone");
    printRatio("BM_PollerParseMixedDates", "BM_JsonParseAlone");
    printRatio("BM_PastElementsParse", "BM_JsonParseAlone");
    printRatio("BM_ValueFromJson", "BM_JsonParseAlone");
    std::printf("\n%d empty programmes (%zu bytes), model parse beside the JSON parse alone:\n",
                EmptyProgrammes, emptyProgrammes.size());
    printRatio("BM_PollerParseEmptyProgrammes", "BM_JsonParseEmptyProgrammes");
    return 0;
}
