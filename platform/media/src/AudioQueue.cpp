/*
 * Implements an audio queue: the caller allocates buffers from the queue, fills them with MPEG
 * audio or AAC packets, enqueues them, and gets each back through the output callback after a
 * worker thread has decoded it into the sink. Control calls only set flags under the mutex and
 * wake the thread. run() handles those flags in a fixed order: disposal, then an immediate stop,
 * then a pending start report, then a stop once drained, then the next queued entry. Decoder,
 * framer, resampler and sink belong to the worker thread alone; callbacks and the running listener
 * are called on it, never with the mutex held.
 */
#include "media/AudioQueue.hpp"

#include "media/ffmpeg/Handles.hpp"
#include "media/ffmpeg/Resampler.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace media {
namespace {

// Anything else, linear PCM included, yields nothing, and newOutput then refuses the format.
std::optional<AVCodecID> codecFor(FourCC formatID) {
    if (formatID == format::MPEGLayer3) return AV_CODEC_ID_MP3;
    if (formatID == format::MPEGLayer2) return AV_CODEC_ID_MP2;
    if (formatID == format::MPEGLayer1) return AV_CODEC_ID_MP1;
    if (formatID == format::MPEG4AAC || formatID == format::MPEG4AAC_HE || formatID == format::MPEG4AAC_HE_V2)
        return AV_CODEC_ID_AAC;
    return std::nullopt;
}

// Corrupt packets are skipped; only the first few are logged, so a bad stream cannot flood the log.
constexpr int kLoggedDecodeErrors = 3;

} // namespace

struct AudioQueue::Impl {
    struct Entry {
        AudioQueueBuffer* buffer = nullptr; // nullptr: a flush point
    };

    // Passed to every callback and listener as the queue they came from.
    AudioQueue* owner = nullptr;
    StreamDescription format;
    AVCodecID codecId = AV_CODEC_ID_NONE;
    OutputCallback callback;
    std::unique_ptr<AudioSink> sink;

    // Guarded by mutex.
    std::mutex mutex;
    std::condition_variable wake;
    PropertyListener runningListener;
    std::vector<std::unique_ptr<AudioQueueBuffer>> buffers;
    std::deque<Entry> queue;
    // The buffer being decoded, so that enqueueBuffer can refuse it until it has been handed back.
    AudioQueueBuffer* current = nullptr;
    bool running = false;
    bool paused = false;
    // Set by start(); the worker thread reports IsRunning true once and then clears it.
    bool startReportPending = false;
    bool stopWhenDrained = false;
    bool stopNow = false;
    // disposing stops new work and callbacks; disposed makes a second dispose() return at once.
    bool disposing = false;
    bool disposed = false;
    // Decoder set-up bytes, copied into the decoder only when it is created.
    std::vector<std::uint8_t> cookie;

    // Checked between packets and between frames, so an immediate stop or dispose does not wait
    // for a long buffer to finish decoding.
    std::atomic<bool> abortWork{false};
    // What isRunning() returns: the last state reported to the listener, not the running flag.
    std::atomic<bool> reportedRunning{false};
    std::atomic<float> gain{1.0f};
    // Frames handed to the sink, or that would have been if it had not opened; never reset.
    std::atomic<std::uint64_t> framesPlayed{0};
    std::thread thread;

    // Queue thread only.
    ffmpeg::CodecContext decoder;
    ffmpeg::Parser framer;
    ffmpeg::CodecContext framerContext;
    ffmpeg::Packet packet;
    ffmpeg::Frame frame;
    std::unique_ptr<ffmpeg::Resampler> resampler; // made with the sink's format at the first frame
    bool sinkOpened = false;
    bool sinkUsable = false;
    // A copy of the buffer with zeroed padding for the framer to read.
    std::vector<std::uint8_t> padded;
    // Counts every skipped packet; only the first kLoggedDecodeErrors are logged.
    int decodeErrors = 0;

    void run() {
        openSinkEarly();
        for (;;) {
            std::unique_lock lock(mutex);
            // While paused or not started, queued buffers stay queued; only disposal, a stop or a
            // start report wakes the thread.
            wake.wait(lock, [this] {
                return disposing || stopNow || startReportPending ||
                       (running && !paused && (!queue.empty() || stopWhenDrained));
            });
            if (disposing) return;
            if (stopNow) {
                // A stop reports not-running only if a start was reported or about to be, so
                // stopping an idle queue is silent.
                bool wasStarted = startReportPending || reportedRunning;
                stopNow = false;
                stopWhenDrained = false;
                startReportPending = false;
                running = false;
                paused = false;
                // Buffers are collected under the lock and handed back after it is released, so a
                // callback can call enqueueBuffer, which takes the same mutex, without
                // deadlocking.
                std::vector<AudioQueueBuffer*> handBack;
                for (const auto& entry : queue)
                    if (entry.buffer) handBack.push_back(entry.buffer);
                queue.clear();
                // Cleared only after the queue is emptied, so decoding of buffers enqueued after
                // the stop is not cut short.
                abortWork = false;
                lock.unlock();
                sink->discard();
                resetDecoder();
                for (auto* buffer : handBack)
                    deliver(buffer);
                if (wasStarted) report(false);
                continue;
            }
            if (startReportPending) {
                startReportPending = false;
                lock.unlock();
                report(true);
                continue;
            }
            // Reached only when a drained stop was asked for and nothing is queued: the decoder's
            // held frames go out, the sink plays its remainder, then not-running is reported.
            if (queue.empty()) { // a stop after the queued audio
                stopWhenDrained = false;
                running = false;
                lock.unlock();
                drainDecoder();
                sink->drain();
                report(false);
                continue;
            }
            // current is set before unlocking, so enqueueBuffer sees this buffer as in use during
            // decoding.
            Entry entry = queue.front();
            queue.pop_front();
            current = entry.buffer;
            lock.unlock();
            if (entry.buffer)
                decodeBuffer(*entry.buffer);
            else
                drainDecoder();
            lock.lock();
            current = nullptr;
            lock.unlock();
            // Handed back only after current is cleared, so the callback may enqueue the same
            // buffer again.
            if (entry.buffer) deliver(entry.buffer);
        }
    }

    void deliver(AudioQueueBuffer* buffer) {
        // Once disposal starts, buffers are no longer handed back.
        if (disposingNow()) return;
        if (callback) callback(owner, buffer);
    }

    void report(bool value) {
        if (disposingNow()) return;
        // The listener is copied under the lock and called without it, so it may call back into
        // the queue.
        PropertyListener listener;
        {
            std::lock_guard lock(mutex);
            listener = runningListener;
        }
        reportedRunning = value;
        if (listener) listener(owner, Property::IsRunning);
    }

    bool disposingNow() {
        std::lock_guard lock(mutex);
        return disposing;
    }

    // Created on the first packet, so a cookie set after newOutput but before the first buffer
    // still reaches it; the cookie is copied under the lock because setMagicCookie may change it
    // from another thread.
    bool ensureDecoder() {
        if (decoder) return true;
        const AVCodec* codec = avcodec_find_decoder(codecId);
        ffmpeg::CodecContext context = ffmpeg::makeCodecContext(codec);
        if (!context) return false;
        std::vector<std::uint8_t> extradata;
        {
            std::lock_guard lock(mutex);
            extradata = cookie;
        }
        if (!extradata.empty()) {
            // The library expects extradata from its own allocator with zeroed padding past the
            // end; the context frees it.
            context->extradata =
                static_cast<std::uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            // If the allocation fails, the decoder opens without its set-up bytes.
            if (context->extradata) {
                std::memcpy(context->extradata, extradata.data(), extradata.size());
                context->extradata_size = int(extradata.size());
            }
        }
        if (avcodec_open2(context.get(), codec, nullptr) < 0) {
            platform::log("AudioQueue: cannot open the decoder");
            return false;
        }
        decoder = std::move(context);
        packet = ffmpeg::makePacket();
        frame = ffmpeg::makeFrame();
        return packet && frame;
    }

    // After an immediate stop, the decoder and resampler forget buffered input but stay open for
    // the next start.
    void resetDecoder() {
        if (decoder) avcodec_flush_buffers(decoder.get());
        if (resampler) resampler->reset();
    }

    void decodeBuffer(AudioQueueBuffer& buffer) {
        const std::uint8_t* data = buffer.data();
        // Bounded by capacity, so a size changed after enqueueing cannot read past the buffer.
        std::uint32_t size = std::min(buffer.audioDataByteSize, buffer.capacity());
        // With descriptions, each described packet is decoded as it is; enqueueBuffer has already
        // checked that each lies within the filled bytes.
        if (!buffer.descriptions_.empty()) {
            for (const auto& d : buffer.descriptions_) {
                if (abortWork) return;
                decodePacket(data + d.startOffset, d.dataByteSize);
            }
            return;
        }
        // Without descriptions the bytes are a plain run of frames: find them first.
        if (!framer) {
            // The framer's context serves only the parser and is separate from the decoder.
            framer = ffmpeg::makeParser(codecId);
            framerContext = ffmpeg::makeCodecContext(avcodec_find_decoder(codecId));
            if (!framer || !framerContext) return;
        }
        // The framer may read a little past its input, so it reads from a padded copy.
        padded.assign(data, data + size);
        padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        data = padded.data();
        while (size > 0 && !abortWork) {
            std::uint8_t* out = nullptr;
            int outSize = 0;
            // The parser consumes some bytes and may emit one complete packet; a partial packet is
            // kept in the framer, so a frame split across two buffers still decodes.
            int used = av_parser_parse2(framer.get(), framerContext.get(), &out, &outSize, data, int(size),
                                        AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) return;
            data += used;
            size -= std::uint32_t(used);
            if (outSize > 0) decodePacket(out, std::uint32_t(outSize));
            // Neither consumed nor produced: stops rather than looping forever.
            if (used == 0 && outSize == 0) return;
        }
    }

    void decodePacket(const std::uint8_t* data, std::uint32_t size) {
        // Empty packets are skipped; a decoder that cannot be made drops every packet.
        if (size == 0 || !ensureDecoder()) return;
        if (av_new_packet(packet.get(), int(size)) < 0) return;
        std::memcpy(packet->data, data, size);
        int sent = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        // EAGAIN means the decoder has output waiting, which receiveFrames collects; any other
        // failure skips only this packet.
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            if (decodeErrors++ < kLoggedDecodeErrors)
                platform::log("AudioQueue: skipped a packet that does not decode");
            return;
        }
        receiveFrames();
    }

    // A null packet puts the decoder into draining mode; the flush afterwards lets it accept
    // packets again.
    void drainDecoder() {
        if (!decoder) return;
        if (avcodec_send_packet(decoder.get(), nullptr) == 0) receiveFrames();
        avcodec_flush_buffers(decoder.get());
    }

    void receiveFrames() {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            // The frame is unreferenced at the end of each iteration, even when the loop returns
            // early.
            ffmpeg::FrameRef ref(frame.get());
            output(*frame);
            if (abortWork) return;
        }
    }

    // The sound server's connection and stream take a round trip or two: made while the stream
    // player is still filling its buffers, they are ready when the first frame is decoded.
    void openSinkEarly() {
        // An unknown announced format leaves the sink to open at the first decoded frame; 44100 Hz
        // with 6 channels opens as 44100 Hz stereo.
        if (format.sampleRate < 1 || format.channelsPerFrame == 0) return;
        openSink(
            SinkFormat{int(std::lround(format.sampleRate)), std::clamp(int(format.channelsPerFrame), 1, 2)});
    }

    void openSink(const SinkFormat& sinkFormat) {
        // Reopening closes the earlier stream first.
        if (sinkOpened) sink->close();
        sinkOpened = true;
        sinkUsable = sink->open(sinkFormat);
        if (!sinkUsable) platform::log("AudioQueue: the audio output " + sink->name() + " did not open");
        // Rebuilt on every open so its output always matches the sink's format.
        resampler = std::make_unique<ffmpeg::Resampler>(sinkFormat);
    }

    void output(const AVFrame& in) {
        SinkFormat decoded{in.sample_rate, std::clamp(in.ch_layout.nb_channels, 1, 2)};
        // What the stream announced may not be what decodes (a core rate below its extension's):
        // nothing is written yet, so the output takes the decoded format rather than resampling it.
        if (!sinkOpened || (framesPlayed == 0 && resampler->output() != decoded)) openSink(decoded);
        const auto& pcm = resampler->convert(in, gain);
        if (pcm.empty()) return;
        // pcm is interleaved: 2304 stereo samples are 1152 frames.
        std::size_t frames = pcm.size() / std::size_t(resampler->output().channels);
        if (sinkUsable) sink->write(pcm.data(), frames);
        // Counted even when the sink did not open, so framesPlayed still advances.
        framesPlayed += std::uint64_t(frames);
    }
};

// Refuses a format without a decoder before any thread is started.
std::unique_ptr<AudioQueue> AudioQueue::newOutput(const StreamDescription& format, OutputCallback callback,
                                                  Status* status, SinkFactory sinkFactory) {
    auto codec = codecFor(format.formatID);
    if (!codec || !avcodec_find_decoder(*codec)) {
        if (status) *status = status::UnsupportedDataFormat;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->format = format;
    impl->codecId = *codec;
    impl->callback = std::move(callback);
    impl->sink = sinkFactory ? sinkFactory() : makeAudioSink();
    // Without a sink, the queue still runs with a null sink.
    if (!impl->sink) impl->sink = makeNullSink(true);
    std::unique_ptr<AudioQueue> queue(new AudioQueue(std::move(impl)));
    // Set before the thread starts, since every callback passes it.
    queue->impl_->owner = queue.get();
    Impl* raw = queue->impl_.get();
    // The thread uses the raw Impl; the AudioQueue's destructor joins it through dispose() before
    // the Impl is destroyed.
    raw->thread = std::thread([raw] { raw->run(); });
    if (status) *status = status::Ok;
    return queue;
}

AudioQueue::AudioQueue(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}

AudioQueue::~AudioQueue() {
    dispose(true);
}

Status AudioQueue::addPropertyListener(Property property, PropertyListener listener) {
    // Only IsRunning is supported, with one listener; a new one replaces the old.
    if (property != Property::IsRunning) return status::UnknownProperty;
    std::lock_guard lock(impl_->mutex);
    impl_->runningListener = std::move(listener);
    return status::Ok;
}

Status AudioQueue::removePropertyListener(Property property) {
    if (property != Property::IsRunning) return status::UnknownProperty;
    std::lock_guard lock(impl_->mutex);
    impl_->runningListener = nullptr;
    return status::Ok;
}

Status AudioQueue::allocateBuffer(std::uint32_t size, AudioQueueBuffer** out) {
    if (size == 0 || !out) return status::InvalidParameter;
    std::lock_guard lock(impl_->mutex);
    if (impl_->disposing) return status::InvalidState;
    // The queue owns every buffer until dispose(); the caller holds only a pointer.
    impl_->buffers.push_back(std::unique_ptr<AudioQueueBuffer>(new AudioQueueBuffer(size)));
    *out = impl_->buffers.back().get();
    return status::Ok;
}

Status AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer, std::uint32_t numPacketDescs,
                                 const PacketDescription* descs) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->disposing) return status::InvalidState;
    auto owned = std::find_if(impl_->buffers.begin(), impl_->buffers.end(),
                              [buffer](const auto& b) { return b.get() == buffer; });
    // Refuses a buffer this queue did not allocate, the one being decoded, or one already queued,
    // so each buffer is in the queue at most once.
    if (owned == impl_->buffers.end() || impl_->current == buffer ||
        std::any_of(impl_->queue.begin(), impl_->queue.end(),
                    [buffer](const Impl::Entry& e) { return e.buffer == buffer; }))
        return status::InvalidBuffer;
    if (buffer->audioDataByteSize > buffer->capacity() || (numPacketDescs > 0 && !descs))
        return status::InvalidParameter;
    for (std::uint32_t i = 0; i < numPacketDescs; ++i) {
        const auto& d = descs[i];
        // Each packet must lie within the filled bytes: with 1000 bytes filled, offset 900 and
        // size 200 is refused. The sum is taken in 64 bits so it cannot wrap.
        if (d.startOffset < 0 || std::uint64_t(d.startOffset) + d.dataByteSize > buffer->audioDataByteSize)
            return status::InvalidParameter;
    }
    // The descriptions are copied, so the caller's array need not outlive the call.
    buffer->descriptions_.assign(descs, descs + numPacketDescs);
    impl_->queue.push_back({buffer});
    impl_->wake.notify_all();
    return status::Ok;
}

Status AudioQueue::start() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->disposing) return status::InvalidState;
    // A second start while running only unpauses, with no new start report.
    if (!impl_->running) {
        impl_->running = true;
        impl_->startReportPending = true;
    }
    impl_->paused = false;
    impl_->wake.notify_all();
    return status::Ok;
}

Status AudioQueue::pause() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->disposing) return status::InvalidState;
    // No wake is needed: the thread finishes its current entry, then waits while paused.
    impl_->paused = true;
    return status::Ok;
}

Status AudioQueue::stop(bool immediate) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->disposing) return status::InvalidState;
        if (immediate) {
            impl_->stopNow = true;
            impl_->abortWork = true;
        } else {
            impl_->stopWhenDrained = true;
        }
        impl_->wake.notify_all();
    }
    // Interrupted outside the lock so that a blocked write returns and the thread can see stopNow.
    if (immediate) impl_->sink->interrupt();
    return status::Ok;
}

Status AudioQueue::flush() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->disposing) return status::InvalidState;
    // The flush marker waits in order behind the buffers already queued.
    impl_->queue.push_back({nullptr});
    impl_->wake.notify_all();
    return status::Ok;
}

Status AudioQueue::dispose(bool) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->disposed) return status::Ok;
        // Refused on the queue's own thread (from a callback), since that thread cannot join
        // itself.
        if (std::this_thread::get_id() == impl_->thread.get_id()) return status::InvalidState;
        impl_->disposing = true;
        impl_->abortWork = true;
        impl_->wake.notify_all();
    }
    impl_->sink->interrupt();
    // After the join no callback runs, so the sink can be closed and the buffers freed.
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->sink->close();
    std::lock_guard lock(impl_->mutex);
    impl_->disposed = true;
    impl_->queue.clear();
    // Every buffer pointer the caller holds is now invalid.
    impl_->buffers.clear();
    impl_->reportedRunning = false;
    return status::Ok;
}

Status AudioQueue::setVolume(float gain) {
    if (!std::isfinite(gain) || gain < 0) return status::InvalidParameter;
    // Read at every decoded frame, so a change applies from the next frame: 0.5 halves the
    // samples.
    impl_->gain = gain;
    return status::Ok;
}

float AudioQueue::volume() const {
    return impl_->gain;
}

Status AudioQueue::setMagicCookie(const std::uint8_t* data, std::uint32_t size) {
    // A null pointer with size 0 clears the cookie; a change reaches only a decoder not yet
    // created.
    if (!data && size > 0) return status::InvalidParameter;
    std::lock_guard lock(impl_->mutex);
    if (impl_->disposing) return status::InvalidState;
    impl_->cookie.assign(data, data + size);
    return status::Ok;
}

bool AudioQueue::isRunning() const {
    return impl_->reportedRunning;
}

std::uint64_t AudioQueue::framesPlayed() const {
    return impl_->framesPlayed;
}

} // namespace media
