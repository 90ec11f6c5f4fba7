#include "demo/MusicSynth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace demo {

namespace {

constexpr int kStepsPerBar = 8;
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
// Scale degrees (0 = I) of the four bars of each progression.
constexpr std::array<std::array<int, 4>, 4> kProgressions = {
    {{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}, {3, 0, 4, 5}}};

struct SineTable {
    static constexpr int kSize = 4096;
    std::array<float, kSize + 1> values{};
    SineTable() {
        for (int i = 0; i <= kSize; ++i)
            values[i] = static_cast<float>(std::sin(2 * M_PI * i / kSize));
    }
    // One period per cycle; `cycles` may be any non-negative number.
    double operator()(double cycles) const {
        double frac = (cycles - std::floor(cycles)) * kSize;
        int i = static_cast<int>(frac);
        double t = frac - i;
        return values[i] + (values[i + 1] - values[i]) * t;
    }
};

const SineTable& sine() {
    static const SineTable table;
    return table;
}

double frequency(int midi) {
    static const auto table = [] {
        std::array<double, 128> f{};
        for (int i = 0; i < 128; ++i)
            f[static_cast<size_t>(i)] = 440.0 * std::pow(2.0, (i - 69) / 12.0);
        return f;
    }();
    return table[static_cast<size_t>(std::clamp(midi, 0, 127))];
}

int scaleNote(int degree) {
    return kMajor[static_cast<size_t>(degree % 7)] + 12 * (degree / 7);
}

std::uint64_t mix(std::uint64_t x) {
    x = (x ^ (x >> 33)) * 0xff51afd7ed558ccdULL;
    x = (x ^ (x >> 33)) * 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

} // namespace

MusicSynth::MusicSynth(MusicStyle style)
    : style_(style)
    , samplesPerStep_(static_cast<std::int64_t>(std::llround(kSampleRate * 30.0 / style.tempo)))
    , samplesPerBar_(samplesPerStep_ * kStepsPerBar)
    , progression_(static_cast<int>(style.seed % kProgressions.size())) {}

std::array<int, 3> MusicSynth::chordAt(std::int64_t bar) const {
    std::array<int, 3> notes{};
    int degree = kProgressions[static_cast<size_t>(progression_)][static_cast<size_t>(bar % 4)];
    for (int i = 0; i < 3; ++i)
        notes[static_cast<size_t>(i)] = 57 + style_.key + scaleNote(degree + 2 * i);
    return notes;
}

double MusicSynth::pad(std::int64_t position) const {
    constexpr double kAttack = 0.35, kRelease = 0.12; // seconds; release is the tail into the next bar
    std::int64_t bar = position / samplesPerBar_;
    double barSeconds = static_cast<double>(samplesPerBar_) / kSampleRate;
    double sum = 0;
    for (std::int64_t b = bar; b >= 0 && b >= bar - 1; --b) {
        double t = static_cast<double>(position - b * samplesPerBar_) / kSampleRate;
        double env =
            std::min(1.0, t / kAttack) *
            (t < barSeconds ? 1.0 - 0.25 * t / barSeconds : 0.75 * std::exp(-(t - barSeconds) / kRelease));
        if (env < 1e-4) continue;
        for (int note : chordAt(b)) {
            double f = frequency(note);
            sum += env * (sine()(f * t) + 0.3 * sine()(2 * f * t) + 0.1 * sine()(3 * f * t));
        }
    }
    return sum;
}

double MusicSynth::bass(std::int64_t position) const {
    std::int64_t pluck = samplesPerStep_ * 4; // twice a bar
    std::int64_t index = position / pluck;
    double sum = 0;
    for (std::int64_t k = index; k >= 0 && k >= index - 1; --k) {
        double t = static_cast<double>(position - k * pluck) / kSampleRate;
        double f = frequency(chordAt(k / 2)[0] - 24);
        double env = (1 - std::exp(-t * 90)) * std::exp(-t * 2.2);
        sum += env * (sine()(f * t) + 0.25 * sine()(2 * f * t));
    }
    return sum;
}

int MusicSynth::melodyNote(std::int64_t step, bool& hit) const {
    // The tune repeats every four bars; its rhythm and notes follow from the seed.
    std::int64_t inPhrase = step % (4 * kStepsPerBar);
    std::uint64_t h = mix(style_.seed * 131 + static_cast<std::uint64_t>(inPhrase));
    hit = inPhrase % kStepsPerBar == 0 || h % 100 < 42;
    static constexpr std::array<int, 5> kPentatonic = {0, 2, 4, 7, 9};
    auto chord = chordAt(step / kStepsPerBar);
    int note = (h >> 8) % 3 == 0 ? chord[(h >> 16) % 3] + 12
                                 : 69 + style_.key + kPentatonic[(h >> 16) % kPentatonic.size()];
    return note;
}

double MusicSynth::melody(std::int64_t position) const {
    if (position < 0) return 0;
    std::int64_t step = position / samplesPerStep_;
    double sum = 0;
    for (std::int64_t s = step; s >= 0 && s > step - 6; --s) {
        bool hit = false;
        int note = melodyNote(s, hit);
        if (!hit) continue;
        double t = static_cast<double>(position - s * samplesPerStep_) / kSampleRate;
        double f = frequency(note);
        double env = (1 - std::exp(-t * 250)) * std::exp(-t * 3.2);
        sum +=
            env * (sine()(f * t) + 0.3 * std::exp(-t * 5) * sine()(2 * f * t) + 0.06 * sine()(3.01 * f * t));
    }
    return sum;
}

void MusicSynth::render(std::int64_t position, int frames, float* left, float* right) const {
    std::int64_t echo = kSampleRate * 3 / 10;
    for (int i = 0; i < frames; ++i) {
        std::int64_t p = position + i;
        double b = 0.28 * bass(p);
        double m = 0.2 * melody(p), e = 0.08 * melody(p - echo);
        // The pad sits in the middle; the melody and its echo give the width.
        double c = 0.07 * pad(p) + b;
        double l = c + m + 0.6 * e;
        double r = c + 0.8 * m + e;
        left[i] = static_cast<float>(std::tanh(l));
        right[i] = static_cast<float>(std::tanh(r));
    }
}

} // namespace demo
