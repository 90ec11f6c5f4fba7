/*
 * Synthesises a channel's endless stereo music as a pure function of the absolute sample position,
 * so any block renders on its own and lines up with the wall clock. A four-bar chord progression,
 * chosen by the seed, drives three voices: a pad holding each bar's chord, a bass plucked twice a
 * bar on the root, and a seeded melody with a delayed echo. Each voice looks back far enough to
 * include notes that began before the block and still ring. render() mixes the voices into left
 * and right and soft-clips them.
 */
#include "demo/MusicSynth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace demo {

namespace {

constexpr int kStepsPerBar = 8;
// Semitone offsets of the seven major-scale degrees.
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
// Scale degrees (0 = I) of the four bars of each progression.
constexpr std::array<std::array<int, 4>, 4> kProgressions = {
    {{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}, {3, 0, 4, 5}}};

// The table has one extra entry, equal to sin(2π), so interpolating at index i + 1 never reads
// past the end.
struct SineTable {
    static constexpr int kSize = 4096;
    std::array<float, kSize + 1> values{};
    SineTable() {
        for (int i = 0; i <= kSize; ++i)
            values[i] = static_cast<float>(std::sin(2 * M_PI * i / kSize));
    }
    // One period per cycle; `cycles` may be any non-negative number.
    double operator()(double cycles) const {
        // Example: cycles = 2.25 gives frac = 0.25 · 4096 = 1024, i.e. values[1024] = 1.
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

// Equal temperament with MIDI 69 at 440 Hz, so 57 is 220 Hz. Out-of-range notes are clamped to
// 0..127.
double frequency(int midi) {
    static const auto table = [] {
        std::array<double, 128> f{};
        for (int i = 0; i < 128; ++i)
            f[static_cast<size_t>(i)] = 440.0 * std::pow(2.0, (i - 69) / 12.0);
        return f;
    }();
    return table[static_cast<size_t>(std::clamp(midi, 0, 127))];
}

// Degrees beyond the seventh go up an octave: degree 9 gives kMajor[2] + 12 = 16.
int scaleNote(int degree) {
    return kMajor[static_cast<size_t>(degree % 7)] + 12 * (degree / 7);
}

// Scrambles the bits so that neighbouring inputs give unrelated outputs.
std::uint64_t mix(std::uint64_t x) {
    x = (x ^ (x >> 33)) * 0xff51afd7ed558ccdULL;
    x = (x ^ (x >> 33)) * 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

} // namespace

// A step is 30/tempo seconds (an eighth note when tempo is in beats per minute), so at 120 a step
// is 0.25 s and an eight-step bar is 2 s.
MusicSynth::MusicSynth(MusicStyle style)
    : style_(style)
    , samplesPerStep_(static_cast<std::int64_t>(std::llround(kSampleRate * 30.0 / style.tempo)))
    , samplesPerBar_(samplesPerStep_ * kStepsPerBar)
    , progression_(static_cast<int>(style.seed % kProgressions.size())) {}

// Stacks thirds on the bar's degree: degree 4 gives scale notes 7, 11 and 14, played at 57 + key +
// each.
std::array<int, 3> MusicSynth::chordAt(std::int64_t bar) const {
    std::array<int, 3> notes{};
    int degree = kProgressions[static_cast<size_t>(progression_)][static_cast<size_t>(bar % 4)];
    for (int i = 0; i < 3; ++i)
        notes[static_cast<size_t>(i)] = 57 + style_.key + scaleNote(degree + 2 * i);
    return notes;
}

// Voices are added block by block; inside a block each envelope runs as a recurrence, so that a
// sample costs a few table look-ups and multiplications.
void MusicSynth::addPad(std::int64_t from, int frames, double* out) const {
    constexpr double kAttack = 0.35, kRelease = 0.12; // seconds; the release is the tail into the next bar
    const double barSeconds = static_cast<double>(samplesPerBar_) / kSampleRate;
    // The tail lasts eight release constants (0.96 s), by which time the exponential has fallen to
    // about e⁻⁸.
    const auto tail = static_cast<std::int64_t>(8 * kRelease * kSampleRate);
    std::int64_t to = from + frames;
    // Starts one bar early so that the previous bar's tail reaching into this block is included.
    for (std::int64_t b = std::max<std::int64_t>(0, from / samplesPerBar_ - 1); b * samplesPerBar_ < to;
         ++b) {
        std::int64_t start = b * samplesPerBar_, stop = start + samplesPerBar_ + tail;
        std::int64_t first = std::max(from, start), last = std::min(to, stop);
        auto notes = chordAt(b);
        for (std::int64_t p = first; p < last; ++p) {
            double t = static_cast<double>(p - start) / kSampleRate;
            // The envelope rises linearly to 1 over kAttack, sinks to 0.75 across the bar, then
            // decays exponentially from 0.75, so it is continuous at the bar's end.
            double env =
                std::min(1.0, t / kAttack) * (t < barSeconds ? 1.0 - 0.25 * t / barSeconds
                                                             : 0.75 * std::exp(-(t - barSeconds) / kRelease));
            double sum = 0;
            for (int note : notes) {
                double f = frequency(note);
                sum += sine()(f * t) + 0.3 * sine()(2 * f * t) + 0.1 * sine()(3 * f * t);
            }
            out[p - from] += env * sum;
        }
    }
}

void MusicSynth::addBass(std::int64_t from, int frames, double* out) const {
    const std::int64_t pluck = samplesPerStep_ * 4; // twice a bar
    std::int64_t to = from + frames;
    // Each pluck rings for two pluck lengths, so the one before the block is included.
    for (std::int64_t k = std::max<std::int64_t>(0, from / pluck - 1); k * pluck < to; ++k) {
        std::int64_t start = k * pluck, first = std::max(from, start), last = std::min(to, start + 2 * pluck);
        // The chord root two octaves down; k / 2 is the bar the pluck belongs to.
        double f = frequency(chordAt(k / 2)[0] - 24);
        double t0 = static_cast<double>(first - start) / kSampleRate;
        // The envelopes start at their values for a note already in progress and are then advanced
        // by a per-sample factor instead of calling exp for each sample.
        double attack = std::exp(-t0 * 90), decay = std::exp(-t0 * 2.2);
        const double attackStep = std::exp(-90.0 / kSampleRate), decayStep = std::exp(-2.2 / kSampleRate);
        for (std::int64_t p = first; p < last; ++p) {
            double t = static_cast<double>(p - start) / kSampleRate;
            out[p - from] += (1 - attack) * decay * (sine()(f * t) + 0.25 * sine()(2 * f * t));
            attack *= attackStep;
            decay *= decayStep;
        }
    }
}

int MusicSynth::melodyNote(std::int64_t step, bool& hit) const {
    // The tune repeats every four bars; its rhythm and notes follow from the seed.
    std::int64_t inPhrase = step % (4 * kStepsPerBar);
    // The hash depends only on the seed and the step within the phrase, so the tune repeats every
    // four bars.
    std::uint64_t h = mix(style_.seed * 131 + static_cast<std::uint64_t>(inPhrase));
    // The first step of each bar always sounds; the others sound when the hash falls below 42 out
    // of 100.
    hit = inPhrase % kStepsPerBar == 0 || h % 100 < 42;
    static constexpr std::array<int, 5> kPentatonic = {0, 2, 4, 7, 9};
    auto chord = chordAt(step / kStepsPerBar);
    // One time in three the melody plays a chord tone an octave up; otherwise it plays a
    // pentatonic note above 69 + key.
    int note = (h >> 8) % 3 == 0 ? chord[(h >> 16) % 3] + 12
                                 : 69 + style_.key + kPentatonic[(h >> 16) % kPentatonic.size()];
    return note;
}

void MusicSynth::addMelody(std::int64_t from, int frames, double gain, double* out) const {
    constexpr int kRinging = 6; // steps a note is heard for
    std::int64_t to = from + frames;
    // Starts kRinging - 1 steps back, so notes still ringing into the block are included.
    for (std::int64_t s = std::max<std::int64_t>(0, from / samplesPerStep_ - kRinging + 1);
         s * samplesPerStep_ < to; ++s) {
        bool hit = false;
        int note = melodyNote(s, hit);
        if (!hit) continue;
        std::int64_t start = s * samplesPerStep_, first = std::max(from, start);
        std::int64_t last = std::min(to, start + kRinging * samplesPerStep_);
        double f = frequency(note);
        double t0 = static_cast<double>(first - start) / kSampleRate;
        double attack = std::exp(-t0 * 250), decay = std::exp(-t0 * 3.2), overtone = std::exp(-t0 * 5);
        const double attackStep = std::exp(-250.0 / kSampleRate), decayStep = std::exp(-3.2 / kSampleRate),
                     overtoneStep = std::exp(-5.0 / kSampleRate);
        for (std::int64_t p = first; p < last; ++p) {
            double t = static_cast<double>(p - start) / kSampleRate;
            // The 3.01 multiple slightly detunes the third harmonic.
            double v = sine()(f * t) + 0.3 * overtone * sine()(2 * f * t) + 0.06 * sine()(3.01 * f * t);
            out[p - from] += gain * (1 - attack) * decay * v;
            attack *= attackStep;
            decay *= decayStep;
            overtone *= overtoneStep;
        }
    }
}

namespace {

// A soft limiter: close to tanh, far cheaper.
double softClip(double x) {
    // At ±3 the polynomial reaches exactly ±1, so clamping first keeps the output within that
    // range.
    x = std::clamp(x, -3.0, 3.0);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

} // namespace

void MusicSynth::render(std::int64_t position, int frames, float* left, float* right) const {
    // The echo delay: 0.3 s worth of samples.
    const std::int64_t echo = kSampleRate * 3 / 10;
    std::vector<double> centre(static_cast<size_t>(frames)), lead(static_cast<size_t>(frames)),
        echoed(static_cast<size_t>(frames)), pad(static_cast<size_t>(frames));
    addPad(position, frames, pad.data());
    addBass(position, frames, centre.data());
    addMelody(position, frames, 0.2, lead.data());
    // The echo is the melody as it sounded 0.3 s earlier; it is left out until the position passes
    // that delay.
    if (position >= echo) addMelody(position - echo, frames, 0.08, echoed.data());
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i) {
        // The pad and bass sit in the middle; the melody and its echo give the width.
        double c = 0.07 * pad[i] + 0.28 * centre[i];
        // The lead sits a little louder on the left and the echo louder on the right, which gives
        // the stereo width.
        left[i] = static_cast<float>(softClip(c + lead[i] + 0.6 * echoed[i]));
        right[i] = static_cast<float>(softClip(c + 0.8 * lead[i] + echoed[i]));
    }
}

} // namespace demo
