/*
 * Makes and keeps the demo's audio files: a short clip or a longer episode for a name, synthesised
 * from the name's hash and encoded in one go. AudioClips picks MP3 when an encoder exists, else
 * AAC. get() checks the name, serves a cached copy, or encodes and stores a new one. Clips and
 * episodes have separate caches but share one mutex.
 */
#include "demo/AudioClips.hpp"

#include "demo/DemoNames.hpp"
#include "demo/MusicSynth.hpp"

#include <algorithm>

namespace demo {

namespace {

std::vector<std::uint8_t> encodeClip(AudioFormat format, const std::string& name, double seconds) {
    std::uint64_t seed = stableHash(name);
    // Three synthesiser settings are taken from different bits of the name's hash, so each name
    // always sounds the same.
    MusicSynth synth({static_cast<int>(seed % 12), 80.0 + static_cast<double>((seed >> 8) % 40), seed >> 16});
    auto encoder =
        AudioEncoder::create(format, MusicSynth::kSampleRate, format == AudioFormat::Mp3 ? 128000 : 96000);
    if (!encoder) return {};
    int n = encoder->frameSize();
    std::vector<float> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    std::vector<AudioEncoder::Frame> frames;
    // The loop renders whole frames, so the last one can run past seconds. There the fade's gain
    // goes negative and is clamped to silence.
    auto total = static_cast<std::int64_t>(seconds * MusicSynth::kSampleRate);
    for (std::int64_t position = 0; position < total; position += n) {
        synth.render(position, n, left.data(), right.data());
        // A short fade keeps the clip's ends from clicking.
        for (int i = 0; i < n; ++i) {
            double t = static_cast<double>(position + i) / MusicSynth::kSampleRate;
            // A 50 ms fade-in and a 0.5 s fade-out. For example, the gain is 0.5 at t = 0.025 s
            // and again 0.25 s before the end.
            double gain = std::min({1.0, t / 0.05, (seconds - t) / 0.5});
            left[static_cast<size_t>(i)] *= static_cast<float>(std::max(0.0, gain));
            right[static_cast<size_t>(i)] *= static_cast<float>(std::max(0.0, gain));
        }
        if (!encoder->encode(left.data(), right.data(), frames)) return {};
    }
    if (!encoder->flush(frames)) return {};
    std::vector<std::uint8_t> bytes;
    for (const auto& frame : frames)
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

} // namespace

AudioClips::AudioClips()
    : format_(AudioEncoder::available(AudioFormat::Mp3) ? AudioFormat::Mp3 : AudioFormat::Aac)
    , extension_(format_ == AudioFormat::Mp3 ? "mp3" : "aac") {}

const char* AudioClips::contentType() const {
    return format_ == AudioFormat::Mp3 ? "audio/mpeg" : "audio/aac";
}

AudioClips::Bytes AudioClips::clip(const std::string& name) {
    return get(name, kSeconds, cache_, kMaxCached);
}

AudioClips::Bytes AudioClips::episode(const std::string& name) {
    return get(name, kEpisodeSeconds, episodes_, kMaxEpisodesCached);
}

AudioClips::Bytes AudioClips::get(const std::string& name, double seconds, Cache& cache, size_t maxCached) {
    // Names are checked before the lock is taken.
    if (!isSlug(name)) return nullptr;
    // The lock is held while encoding, so one 90-second episode holds back every other clip
    // request until it is done.
    std::lock_guard lock(mutex_);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto bytes = encodeClip(format_, name, seconds);
    // Failures are not cached, so the next request tries again.
    if (bytes.empty()) return nullptr;
    // A full cache is emptied entirely. Pointers already handed out stay valid because they share
    // ownership.
    if (cache.size() >= maxCached) cache.clear();
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    cache.emplace(name, shared);
    return shared;
}

} // namespace demo
