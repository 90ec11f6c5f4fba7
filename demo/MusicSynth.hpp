#pragma once
// Synthesised radio music: a repeating four-bar chord progression on a soft pad, a plucked bass and a
// bell-like melody with an echo. The music follows from the sample position alone, so a stream can start
// anywhere (at the wall clock, for live channels) and listeners hear one continuous piece.

#include <array>
#include <cstdint>

namespace demo {

struct MusicStyle {
    int key = 0;       // semitones above A
    double tempo = 90; // beats per minute
    std::uint64_t seed = 0;
};

class MusicSynth {
public:
    static constexpr int kSampleRate = 44100;

    explicit MusicSynth(MusicStyle style);
    // Planar stereo, `frames` samples from the absolute sample `position` (>= 0).
    void render(std::int64_t position, int frames, float* left, float* right) const;

private:
    void addPad(std::int64_t from, int frames, double* out) const;
    void addBass(std::int64_t from, int frames, double* out) const;
    void addMelody(std::int64_t from, int frames, double gain, double* out) const;
    std::array<int, 3> chordAt(std::int64_t bar) const;
    int melodyNote(std::int64_t step, bool& hit) const;

    MusicStyle style_;
    std::int64_t samplesPerStep_; // an eighth note
    std::int64_t samplesPerBar_;
    int progression_;
};

} // namespace demo
