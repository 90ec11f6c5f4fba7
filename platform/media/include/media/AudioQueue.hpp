#pragma once
// Output queue for compressed packets: buffers are filled by the caller and enqueued with their
// packet descriptions; the queue's own thread decodes them (MP3, AAC-LC, HE-AAC), converts to the
// sink's format, applies the volume as gain and writes to an AudioSink. A played buffer is handed
// back through the output callback on the queue's thread.
//
// Callbacks: the output callback and the property listener run on the queue's thread only, never
// inside a call of the queue's own API, and never after dispose() has returned. stop(true) returns
// at once; the queue's thread then hands every queued buffer back and reports IsRunning = 0.

#include "media/AudioSink.hpp"
#include "media/AudioTypes.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace media {

class AudioQueue;

class AudioQueueBuffer {
public:
    std::uint32_t capacity() const { return std::uint32_t(data_.size()); }
    std::uint8_t* data() { return data_.data(); }
    const std::uint8_t* data() const { return data_.data(); }
    std::uint32_t audioDataByteSize = 0;

private:
    friend class AudioQueue;
    explicit AudioQueueBuffer(std::uint32_t size)
        : data_(size) {}
    std::vector<std::uint8_t> data_;
    std::vector<PacketDescription> descriptions_;
};

class AudioQueue {
public:
    enum class Property : std::uint32_t { IsRunning = fourCC("aqrn") };
    using OutputCallback = std::function<void(AudioQueue* queue, AudioQueueBuffer* buffer)>;
    using PropertyListener = std::function<void(AudioQueue* queue, Property property)>;
    using SinkFactory = std::function<std::unique_ptr<AudioSink>()>;

    // A queue for the described compressed format. The sink comes from makeAudioSink() unless a
    // factory is given. Fails with status::UnsupportedDataFormat for formats it cannot decode.
    static std::unique_ptr<AudioQueue> newOutput(const StreamDescription& format, OutputCallback callback,
                                                 Status* status = nullptr, SinkFactory sinkFactory = {});
    ~AudioQueue(); // disposes at once
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    Status addPropertyListener(Property property, PropertyListener listener);
    Status removePropertyListener(Property property);
    // Buffers belong to the queue and are freed by dispose().
    Status allocateBuffer(std::uint32_t size, AudioQueueBuffer** out);
    Status enqueueBuffer(AudioQueueBuffer* buffer, std::uint32_t numPacketDescs,
                         const PacketDescription* descs);
    Status start();
    Status pause();
    // immediate: drop what is queued (every buffer is handed back); otherwise play it out first.
    Status stop(bool immediate);
    // The audio queued so far is decoded to its end (the decoder's delay drained) before later buffers.
    Status flush();
    // Stops the thread and frees the buffers; no callback runs once this returns. Not from a callback.
    Status dispose(bool immediate);
    Status setVolume(float gain);
    float volume() const;
    Status setMagicCookie(const std::uint8_t* data, std::uint32_t size);
    bool isRunning() const;

    // Frames decoded and written to the sink since the queue was made.
    std::uint64_t framesPlayed() const;

private:
    struct Impl;
    explicit AudioQueue(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace media
