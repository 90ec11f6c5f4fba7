// 1,000 small GETs against the loopback test server: our client sequentially and with eight in
// flight, beside the curl command-line tool driving the same load (its connections reused the same
// way). Prints requests per second and the ratio of ours to curl's.

#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "net/HttpClient.hpp"
#include "platform/ManualRunLoop.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr int Requests = 1000;
constexpr int InFlight = 8;
// Bounds each iteration's wait for responses; a stalled run then ends with fewer than Requests
// finished and is flagged below.
constexpr std::chrono::seconds Limit{60};

// Both pointers are set by main before any benchmark runs and point at objects that live until
// main returns.
testsupport::TestServer* server = nullptr;
platform::ManualRunLoop* loop = nullptr;
// Lets one curl process make every request of an iteration, so it can reuse its connections as our
// client does.
std::string curlConfig;              // one url/output pair per request
std::map<std::string, double> rates; // requests per second, by benchmark

// The rate comes from the summed wall time of all iterations: five iterations of 1,000 GETs taking
// 2.5 s in all give 2,000 req/s. It is also kept by name for printRatio.
void record(benchmark::State& state, const std::string& name, double seconds) {
    const double perSecond = Requests * static_cast<double>(state.iterations()) / seconds;
    state.counters["req/s"] = perSecond;
    rates[name] = perSecond;
}

void runClient(benchmark::State& state, int inFlight, const std::string& name) {
    net::HttpClient client(server->url());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int started = 0;
        int finished = 0;
        int failed = 0;
        // Each call starts one request, and its completion starts another while fewer than
        // Requests have been started. Every call made below thus begins a chain, keeping that many
        // requests outstanding until the total is reached.
        std::function<void()> next = [&] {
            ++started;
            client.get({.url = "/small"}, [&](const net::HttpResponse& response) {
                ++finished;
                // A response without data counts as a failure, even though it still counts as
                // finished.
                failed += response.hasData() ? 0 : 1;
                if (started < Requests) next();
            });
        };
        for (int i = 0; i < inFlight; ++i)
            next();
        // Drives the manual loop until every request has finished or Limit has passed.
        loop->runUntil([&] { return finished == Requests; }, Limit);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The elapsed time has already been added, so a failed iteration still counts toward the
        // reported rate.
        if (finished != Requests || failed) state.SkipWithError("requests failed");
    }
    record(state, name, seconds);
}

// Each iteration is one curl process reading all url/output pairs from the config. Its start-up is
// inside the timing, and --fail turns HTTP errors into a nonzero status.
void runCurl(benchmark::State& state, const std::string& options, const std::string& name) {
    const std::string command =
        "curl --silent --no-progress-meter --fail " + options + " --config " + curlConfig;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) state.SkipWithError("curl failed");
    }
    record(state, name, seconds);
}

void BM_ClientSequential(benchmark::State& state) {
    runClient(state, 1, "client sequential");
}
void BM_CurlSequential(benchmark::State& state) {
    runCurl(state, "", "curl sequential");
}
void BM_ClientInFlight8(benchmark::State& state) {
    runClient(state, InFlight, "client 8 in flight");
}
void BM_CurlParallel8(benchmark::State& state) {
    // Caps curl at the same number of concurrent transfers as the client's chains.
    runCurl(state, "--parallel --parallel-max " + std::to_string(InFlight), "curl 8 in flight");
}

// Wall time, because curl's work happens in a child process and the client's work is spread over
// waits on the loop.
BENCHMARK(BM_ClientSequential)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlSequential)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientInFlight8)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlParallel8)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prints nothing when either run is missing, as when a filter skipped it; a ratio above 1 means
// ours is faster.
void printRatio(const std::string& ours, const std::string& theirs) {
    if (!rates.count(ours) || !rates.count(theirs)) return;
    std::printf("%-20s %8.0f req/s   %-18s %8.0f req/s   ratio %.2f\n", ours.c_str(), rates[ours],
                theirs.c_str(), rates[theirs], rates[ours] / rates[theirs]);
}

} // namespace

int main(int argc, char** argv) {
    testsupport::TempFolder folder;
    testsupport::TestServer testServer;
    testServer.route("/small", {.body = std::string(256, 's')});
    server = &testServer;
    platform::ScopedManualRunLoop manualLoop;
    loop = &*manualLoop;

    curlConfig = folder.file("requests.curlrc");
    std::ofstream config(curlConfig);
    // Each request's body goes to /dev/null, so only the transfer is measured.
    for (int i = 0; i < Requests; ++i)
        config << "url = \"" << testServer.url("/small") << "\"\noutput = \"/dev/null\"\n";
    config.close();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d small GETs on loopback, ours beside the curl command-line tool:\n", Requests);
    printRatio("client sequential", "curl sequential");
    printRatio("client 8 in flight", "curl 8 in flight");
    return 0;
}
