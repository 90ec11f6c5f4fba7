#pragma once
// Decodes a stream of ADTS or MP3 frames with libavcodec, the way a player would, to prove that what
// the broadcaster sends is audio and not silence.

#include <string>

struct DecodedAudio {
    int frames = 0; // decoded codec frames
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
    double rms = 0; // over all samples, full scale 1.0
    int errors = 0; // frames the decoder refused
};

enum class EncodedFormat { Adts, Mp3 };

DecodedAudio decodeAudio(const std::string& bytes, EncodedFormat format);
