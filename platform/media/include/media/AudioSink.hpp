#pragma once
// Where decoded audio goes: interleaved signed 16-bit samples. Implementations: the PulseAudio
// device, a null sink paced in real time (or unpaced, for benchmarks), a WAV file. One thread writes;
// interrupt() may be called from any thread to end a blocking write early.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace media {

struct SinkFormat {
    int sampleRate = 44100;
    int channels = 2;
    bool operator==(const SinkFormat&) const = default;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual bool open(const SinkFormat& format) = 0;
    // Blocks as the output consumes the frames (paced sinks); false when the output failed.
    virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
    // Waits until what was written has been played.
    virtual void drain() {}
    // Drops what was written and not yet played.
    virtual void discard() {}
    // Ends a write that is waiting, from any thread.
    virtual void interrupt() {}
    virtual void close() {}
    virtual std::string name() const = 0;
};

// By the setting "audio out" (SKORA_AUDIO_OUT): "device" (the default) tries PulseAudio and falls
// back to the paced null sink with one log line; "null" is the paced null sink; a path ending in
// ".wav" writes a WAV file there, paced like a device (it stands in for one).
std::unique_ptr<AudioSink> makeAudioSink();
std::unique_ptr<AudioSink> makeNullSink(bool paced = true);
std::unique_ptr<AudioSink> makeWavSink(std::string path, bool paced = false);
std::unique_ptr<AudioSink> makePulseSink(std::string appName = "skora");

// Tests and benchmarks: every later makeAudioSink() uses the factory; an empty one restores the setting.
void setAudioSinkFactory(std::function<std::unique_ptr<AudioSink>()> factory);

} // namespace media
