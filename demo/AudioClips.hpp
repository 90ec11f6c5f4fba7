#pragma once
// Audio files: the short clips of news and commercials and the longer podcast episodes. Each is the
// synthesised music, encoded on first request (MP3 where an encoder exists, else AAC in ADTS) and
// kept, so that downloads are fast and identical every time.

#include "demo/AudioEncoder.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace demo {

class AudioClips {
public:
    static constexpr double kSeconds = 12.0;
    // Long enough to seek in and to measure a minute of playback; short enough to encode in a moment.
    static constexpr double kEpisodeSeconds = 90.0;

    AudioClips();
    const std::string& extension() const { return extension_; } // "mp3" or "aac"
    const char* contentType() const;
    // Null for a name that is not a clip name ([a-z0-9-], at most 96 characters).
    std::shared_ptr<const std::vector<std::uint8_t>> clip(const std::string& name);
    // An episode file (kEpisodeSeconds long, 128 kbit/s MP3 where available); null as for clip().
    std::shared_ptr<const std::vector<std::uint8_t>> episode(const std::string& name);

private:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    using Cache = std::unordered_map<std::string, Bytes>;
    static constexpr size_t kMaxCached = 64;
    // Episodes are about 1.4 MB each: a few are kept, for the listeners of one channel's list.
    static constexpr size_t kMaxEpisodesCached = 8;
    Bytes get(const std::string& name, double seconds, Cache& cache, size_t maxCached);

    AudioFormat format_;
    std::string extension_;
    std::mutex mutex_;
    Cache cache_;
    Cache episodes_;
};

} // namespace demo
