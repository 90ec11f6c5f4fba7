#pragma once
// Frame times of a benchmark: median and p99 in milliseconds as counters.
//
// SKORA_BENCH_SLOW=FILE appends the monotonic-clock window (seconds) of every frame at or past the
// p99 to FILE, one "start end ms label" a line, so that a profile taken with the same clock
// (perf record -k CLOCK_MONOTONIC) can be cut down to the worst frames (perf script --time).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

class FrameTimes {
public:
    explicit FrameTimes(std::string label)
        : label_(std::move(label)) {
        frames_.reserve(1024);
    }
    void begin() { start_ = Clock::now(); }
    void end() { frames_.push_back({start_, Clock::now()}); }
    size_t count() const { return frames_.size(); }

    void report(benchmark::State& state) const {
        if (frames_.empty()) return;
        std::vector<double> ms;
        ms.reserve(frames_.size());
        for (const Frame& f : frames_)
            ms.push_back(f.ms());
        std::sort(ms.begin(), ms.end());
        const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = p99;
        const char* path = std::getenv("SKORA_BENCH_SLOW");
        if (!path) return;
        if (FILE* out = std::fopen(path, "a")) {
            for (const Frame& f : frames_)
                if (f.ms() >= p99)
                    std::fprintf(out, "%.6f %.6f %.3f %s\n", seconds(f.start), seconds(f.end), f.ms(),
                                 label_.c_str());
            std::fclose(out);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Frame {
        Clock::time_point start, end;
        double ms() const { return std::chrono::duration<double, std::milli>(end - start).count(); }
    };
    static double seconds(Clock::time_point t) {
        return std::chrono::duration<double>(t.time_since_epoch()).count();
    }

    std::string label_;
    std::vector<Frame> frames_;
    Clock::time_point start_;
};

} // namespace bench
