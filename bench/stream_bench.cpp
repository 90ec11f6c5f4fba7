// The live stream player's costs, each measured once beside its reference:
// - CPU seconds to play 60 s of 128 kbit/s AAC and of MP3 from loopback through the unpaced null sink,
//   beside `ffmpeg -i URL -f null -` on the same bytes from the same server (its whole process, and
//   its decoding loop alone as its -benchmark line reports it: the process includes its start-up);
// - time from start() to state 5 against a server that sends a 64 KB burst and then real time, beside
//   the time a plain reader needs to receive the bytes of the first fifteen buffers (the start rule's
//   floor).
// - how long stop() holds its caller (the main loop) when the player is playing, over many runs:
//   median and maximum.
// The server runs in a child process (this program with --serve), so that its CPU is nobody's.
#include "StreamServer.hpp"
#include "media/AudioSink.hpp"
#include "media/AudioStreamParser.hpp"
#include "net/ReadStream.hpp"
#include "platform/ManualRunLoop.hpp"
#include "playback/Vantor.hpp"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kSeconds = 60;
constexpr std::size_t kBurst = 64 * 1024;
constexpr double kRealTime = 16000; // 128 kbit/s

std::string workFolder;

using Clock = std::chrono::steady_clock;

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A server child for one file; returns its pid and port.
struct Server {
    pid_t pid = -1;
    int port = 0;
    Server(const std::string& file, std::size_t burst, double rate) {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string burstText = std::to_string(burst), rateText = std::to_string(rate);
        const char* argv[] = {"/proc/self/exe",  "--serve",        file.c_str(),
                              burstText.c_str(), rateText.c_str(), nullptr};
        posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char line[32] = {};
        if (read(fds[0], line, sizeof line - 1) <= 0) std::abort();
        close(fds[0]);
        port = std::atoi(line);
    }
    ~Server() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

int serve(const std::string& file, std::size_t burst, double rate) {
    streamtest::StreamScript script;
    script.body = readAll(file);
    script.burst = burst;
    script.bytesPerSecond = rate;
    // ffmpeg takes a close without an announced length for a failure (and prints no figures).
    script.contentLength = true;
    streamtest::StreamServer server(script);
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    pause();
    return 0;
}

// The unpaced null sink, counting what it was given.
class CountingSink final : public media::AudioSink {
public:
    explicit CountingSink(std::atomic<std::uint64_t>* frames)
        : frames_(frames) {}
    bool open(const media::SinkFormat&) override { return true; }
    bool write(const std::int16_t*, std::size_t frames) override {
        *frames_ += frames;
        return true;
    }
    std::string name() const override { return "counting"; }

private:
    std::atomic<std::uint64_t>* frames_;
};

// Plays the stream to its end; returns the process CPU seconds it took.
double playToEnd(const std::string& url, double* wall, std::atomic<std::uint64_t>* frames) {
    platform::ScopedManualRunLoop loop;
    media::setAudioSinkFactory([frames] { return std::make_unique<CountingSink>(frames); });
    auto player = Vantor::initWithURL(url);
    double before = cpuSeconds(RUSAGE_SELF);
    auto start = Clock::now();
    player->start();
    loop->runUntil(
        [&] {
            return player->state() == Vantor::State::Stopping || player->state() == Vantor::State::Stopped ||
                   player->errorCode() != Vantor::ErrorCode::NoError;
        },
        std::chrono::seconds(300));
    loop->runUntil([&] { return player->state() == Vantor::State::Initialized; }, std::chrono::seconds(60));
    *wall = std::chrono::duration<double>(Clock::now() - start).count();
    double used = cpuSeconds(RUSAGE_SELF) - before;
    if (player->errorCode() != Vantor::ErrorCode::NoError)
        std::fprintf(stderr, "player error %d\n", int(player->errorCode()));
    player.reset();
    loop->runUntilIdle();
    media::setAudioSinkFactory({});
    return used;
}

// ffmpeg's whole process, and (from its -benchmark line) the CPU of its decoding loop alone.
struct FfmpegCost {
    double process = -1;
    double loop = -1;
};

FfmpegCost ffmpegCpu(const std::string& url) {
    FfmpegCost cost;
    int fds[2];
    if (pipe(fds) != 0) return cost;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const char* argv[] = {"ffmpeg",    "-hide_banner", "-benchmark", "-nostdin", "-i",
                          url.c_str(), "-f",           "null",       "-",        nullptr};
    int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(fds[0]);
    if (spawned != 0) return cost;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    cost.process = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    double user = 0, system = 0;
    auto at = output.find("bench: utime=");
    if (at != std::string::npos &&
        std::sscanf(output.c_str() + at, "bench: utime=%lfs stime=%lfs", &user, &system) == 2)
        cost.loop = user + system;
    return cost;
}

void cpuToPlay(benchmark::State& state, const std::string& file) {
    Server server(workFolder + "/" + file, std::size_t(-1), 0);
    std::string url = server.url("/live/" + file);
    for (auto _ : state) {
        double wall = 0;
        std::atomic<std::uint64_t> frames{0};
        double player = playToEnd(url, &wall, &frames);
        state.counters["seconds_played"] = double(frames) / 44100;
        FfmpegCost reference = ffmpegCpu(url);
        state.SetIterationTime(wall);
        state.counters["player_cpu_s"] = player;
        state.counters["ffmpeg_cpu_s"] = reference.process;
        state.counters["ffmpeg_loop_cpu_s"] = reference.loop;
        state.counters["ratio"] = reference.process > 0 ? player / reference.process : 0;
        state.counters["ratio_to_loop"] = reference.loop > 0 ? player / reference.loop : 0;
    }
}

// Bytes the start rule waits for: fifteen buffers of the parser's upper bound, filled with whole packets,
// and the packet that no longer fits in the fifteenth.
std::size_t startRuleBytes(const std::string& path) {
    auto bytes = readAll(path);
    std::vector<std::uint32_t> sizes;
    auto parser = media::AudioStreamParser::open(
        media::FileType::AACADTS, {},
        [&](const std::uint8_t*, std::uint32_t, std::uint32_t n, const media::PacketDescription* d) {
            for (std::uint32_t i = 0; i < n; ++i)
                sizes.push_back(d[i].dataByteSize);
        });
    parser->parseBytes(bytes.data(), bytes.size());
    std::uint32_t bound = 0;
    parser->packetSizeUpperBound(&bound);
    std::size_t total = 0, buffers = 0, filled = 0;
    for (auto size : sizes) {
        if (filled + size > bound) {
            if (++buffers == 15) return total + size;
            filled = 0;
        }
        filled += size;
        total += size;
    }
    return total;
}

void timeToPlaying(benchmark::State& state, const std::string& file) {
    Server server(workFolder + "/" + file, kBurst, kRealTime);
    std::string url = server.url("/live/" + file);
    std::size_t floorBytes = startRuleBytes(workFolder + "/" + file);
    for (auto _ : state) {
        platform::ScopedManualRunLoop loop;
        media::setAudioSinkFactory([] { return media::makeNullSink(true); });
        auto player = Vantor::initWithURL(url);
        auto start = Clock::now();
        player->start();
        loop->runUntil(
            [&] {
                return player->state() == Vantor::State::Playing ||
                       player->errorCode() != Vantor::ErrorCode::NoError;
            },
            std::chrono::seconds(30));
        double toPlaying = std::chrono::duration<double>(Clock::now() - start).count();
        player->stop();
        player.reset();
        loop->runUntilIdle();
        media::setAudioSinkFactory({});

        // The floor: a plain reader receiving the same bytes.
        auto stream = net::ReadStream::create(url);
        std::size_t received = 0;
        bool done = false;
        auto readerStart = Clock::now();
        double floorTime = 0;
        stream->setClient(
            [&](net::ReadStream* s, net::ReadStream::Event e) {
                if (e != net::ReadStream::Event::HasBytesAvailable) {
                    done = true;
                    return;
                }
                std::uint8_t buffer[2048];
                long n = s->read(buffer, sizeof buffer);
                if (n > 0) received += std::size_t(n);
                if (received >= floorBytes && floorTime == 0) {
                    floorTime = std::chrono::duration<double>(Clock::now() - readerStart).count();
                    done = true;
                }
            },
            [&](std::function<void()> task) { platform::RunLoop::main().post(std::move(task)); });
        stream->open();
        loop->runUntil([&] { return done; }, std::chrono::seconds(30));
        stream->close();
        state.SetIterationTime(toPlaying);
        state.counters["to_state5_s"] = toPlaying;
        state.counters["floor_s"] = floorTime;
        state.counters["floor_bytes"] = double(floorBytes);
    }
}

// stop() from state 5, as a pause or a channel change calls it on the main loop.
void stopLatency(benchmark::State& state, const std::string& file) {
    constexpr int kRuns = 50;
    Server server(workFolder + "/" + file, kBurst, kRealTime);
    std::string url = server.url("/live/" + file);
    for (auto _ : state) {
        std::vector<double> latencies;
        for (int run = 0; run < kRuns; ++run) {
            platform::ScopedManualRunLoop loop;
            media::setAudioSinkFactory([] { return media::makeNullSink(true); });
            auto player = Vantor::initWithURL(url);
            player->start();
            loop->runUntil(
                [&] {
                    return player->state() == Vantor::State::Playing ||
                           player->errorCode() != Vantor::ErrorCode::NoError;
                },
                std::chrono::seconds(30));
            if (player->state() != Vantor::State::Playing) {
                state.SkipWithError("the player did not reach state 5");
                return;
            }
            auto start = Clock::now();
            player->stop();
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            player.reset();
            loop->runUntilIdle();
            media::setAudioSinkFactory({});
        }
        std::sort(latencies.begin(), latencies.end());
        double median = (latencies[kRuns / 2 - 1] + latencies[kRuns / 2]) / 2;
        state.SetIterationTime(median / 1000);
        state.counters["runs"] = kRuns;
        state.counters["median_ms"] = median;
        state.counters["max_ms"] = latencies.back();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--serve")
        return serve(argv[2], std::stoul(argv[3]), std::stod(argv[4]));
    char folder[] = "/tmp/skora-stream-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    workFolder = folder;
    std::string make = std::string(SKORA_SOURCE_DIR) + "/tests/fixtures/audio/make-fixtures.sh " +
                       std::to_string(kSeconds) + " " + workFolder;
    if (std::system(make.c_str()) != 0) return 1;
    for (const char* file : {"chords.aac", "chords.mp3"}) {
        benchmark::RegisterBenchmark((std::string("CpuToPlay60s/") + file).c_str(),
                                     [file](benchmark::State& s) { cpuToPlay(s, file); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark((std::string("TimeToPlaying/") + file).c_str(),
                                     [file](benchmark::State& s) { timeToPlaying(s, file); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("StopFromPlaying/chords.mp3",
                                 [](benchmark::State& s) { stopLatency(s, "chords.mp3"); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system((std::string("rm -rf ") + workFolder).c_str());
    return 0;
}
