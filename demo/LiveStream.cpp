/*
 * Runs one channel's live stream. A producer thread, started on demand, renders and encodes the
 * music and pushes shared frames into a bounded ring, while each listener's read() copies frame
 * pointers from its own Cursor. The ring, sequence numbers, listener count and flags are all
 * guarded by mutex_, and changed_ wakes waiters on new frames, on stop and during producer
 * start-up. Frame k of the ring has sequence firstSequence_ + k, so a cursor stays meaningful as
 * old frames drop off the front. The producer ends after kIdleSeconds without listeners, and the
 * next attach() starts a new one.
 */
#include "demo/LiveStream.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace demo {

namespace {

constexpr int kAacBitRate = 96000;
constexpr int kMp3BitRate = 128000;

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

LiveStream::LiveStream(MusicStyle style, AudioFormat format)
    : style_(style)
    , format_(format) {}

LiveStream::~LiveStream() {
    stop();
}

const char* LiveStream::contentType() const {
    return format_ == AudioFormat::Aac ? "audio/aac" : "audio/mpeg";
}

// The listener is counted before the producer starts, so the new producer never begins in an idle
// state.
void LiveStream::attach(Cursor& cursor) {
    std::unique_lock lock(mutex_);
    ++listeners_;
    cursor.fresh = true;
    ensureProducer(lock);
}

void LiveStream::detach() {
    std::lock_guard lock(mutex_);
    // Never drops below zero, even on an extra detach.
    if (listeners_ > 0) --listeners_;
}

size_t LiveStream::listeners() const {
    std::lock_guard lock(mutex_);
    return listeners_;
}

void LiveStream::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The join happens outside the lock, because the producer must take the lock to see stopping_
    // and return.
    if (producer_.joinable()) producer_.join();
}

std::uint64_t LiveStream::burstStart() const {
    // The number of frames in kBurstSeconds: with 0.02 s frames, ceil(4 / 0.02) = 200.
    auto burst = frameSeconds_ > 0 ? static_cast<std::uint64_t>(std::ceil(kBurstSeconds / frameSeconds_)) : 0;
    std::uint64_t end = firstSequence_ + ring_.size();
    // When the ring holds fewer frames than the burst, the listener starts at the oldest frame.
    return end > firstSequence_ + burst ? end - burst : firstSequence_;
}

void LiveStream::read(Cursor& cursor, std::vector<FramePtr>& out, size_t maxBytes,
                      std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    auto end = [this] { return firstSequence_ + ring_.size(); };
    // A fresh cursor waits for any frame; a placed cursor waits for frames past its own.
    auto ready = [&] { return stopping_ || (cursor.fresh ? !ring_.empty() : cursor.next < end()); };
    // On timeout the read returns with nothing, letting the caller check its connection.
    if (!ready()) changed_.wait_for(lock, wait, ready);
    if (stopping_ || ring_.empty()) return;
    // A cursor older than the ring's front has lost frames, so it restarts at the burst point like
    // a new listener.
    if (cursor.fresh || cursor.next < firstSequence_) {
        cursor.next = burstStart();
        cursor.fresh = false;
    }
    size_t bytes = 0;
    // The limit is tested before each frame is added, so one call can exceed maxBytes by one
    // frame.
    while (cursor.next < end() && bytes < maxBytes) {
        const auto& frame = ring_[cursor.next - firstSequence_];
        bytes += frame->size();
        out.push_back(frame);
        ++cursor.next;
    }
}

void LiveStream::ensureProducer(std::unique_lock<std::mutex>& lock) {
    if (producing_ || stopping_) return;
    // A joinable thread with producing_ false has decided to end; the lock is released during the
    // join so it can finish.
    if (producer_.joinable()) {
        // The previous producer has already decided to end; let it go before starting anew.
        lock.unlock();
        producer_.join();
        lock.lock();
        if (producing_ || stopping_) return;
    }
    producing_ = true;
    // Frames of an earlier run are stale: the music has moved on with the clock.
    firstSequence_ += ring_.size();
    ring_.clear();
    producer_ = std::thread([this] { produce(); });
    // A new listener must find the burst ready; the producer makes it before pacing starts.
    changed_.wait_for(lock, std::chrono::seconds(5),
                      [this] { return stopping_ || !ring_.empty() || !producing_; });
}

void LiveStream::push(std::vector<AudioEncoder::Frame>& frames) {
    {
        std::lock_guard lock(mutex_);
        for (auto& frame : frames)
            ring_.push_back(std::make_shared<const AudioEncoder::Frame>(std::move(frame)));
        // The ring keeps kRingSeconds of frames, for example 12 / 0.02 = 600. frameSeconds_ is
        // always set before the first push.
        auto capacity = static_cast<size_t>(kRingSeconds / frameSeconds_);
        while (ring_.size() > capacity) {
            ring_.pop_front();
            ++firstSequence_;
        }
    }
    // The vector is emptied outside the lock and reused by the producer for the next batch.
    frames.clear();
    changed_.notify_all();
}

void LiveStream::produce() {
    int bitRate = format_ == AudioFormat::Aac ? kAacBitRate : kMp3BitRate;
    auto encoder = AudioEncoder::create(format_, MusicSynth::kSampleRate, bitRate);
    if (!encoder) {
        std::fprintf(stderr, "demo: no %s encoder, the stream stays silent\n",
                     format_ == AudioFormat::Aac ? "AAC" : "MP3");
        std::lock_guard lock(mutex_);
        producing_ = false;
        changed_.notify_all();
        return;
    }
    MusicSynth synth(style_);
    int n = encoder->frameSize();
    {
        std::lock_guard lock(mutex_);
        // Set under the lock because burstStart() and push() read it.
        frameSeconds_ = static_cast<double>(n) / MusicSynth::kSampleRate;
    }
    std::vector<float> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    std::vector<AudioEncoder::Frame> frames;
    // The music is placed on the wall clock; the burst is the few seconds just before now.
    double start = wallSeconds();
    // Starting kBurstSeconds before now makes the first pass render the whole burst at once.
    auto startSample = static_cast<std::int64_t>((start - kBurstSeconds) * MusicSynth::kSampleRate);
    auto position = startSample;
    auto steadyStart = std::chrono::steady_clock::now();
    auto idleSince = steadyStart;
    for (;;) {
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - steadyStart).count();
        // The target is burst + elapsed + lead. On the first pass, with elapsed near 0, that is
        // 4.3 s of audio.
        auto target = startSample + static_cast<std::int64_t>((kBurstSeconds + elapsed + kLeadSeconds) *
                                                              MusicSynth::kSampleRate);
        while (position < target) {
            synth.render(position, n, left.data(), right.data());
            position += n;
            // A failed encode ends this batch only; the next tick tries again.
            if (!encoder->encode(left.data(), right.data(), frames)) break;
        }
        if (!frames.empty()) push(frames);

        std::unique_lock lock(mutex_);
        // idleSince is refreshed on every tick that has a listener, so the idle time counts from
        // the last tick with someone listening.
        if (listeners_ > 0) idleSince = std::chrono::steady_clock::now();
        bool idle = std::chrono::duration<double>(std::chrono::steady_clock::now() - idleSince).count() >
                    kIdleSeconds;
        if (stopping_ || idle) {
            producing_ = false;
            return;
        }
        // The loop ticks about every 40 ms, or wakes at once when stop() is called.
        changed_.wait_for(lock, std::chrono::milliseconds(40), [this] { return stopping_; });
    }
}

} // namespace demo
