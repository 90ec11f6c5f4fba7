#pragma once
// Short audio files: podcast episodes and the audio clips of news and commercials. Each is a few
// seconds of the synthesised music, encoded on first request (MP3 where an encoder exists, else AAC
// in ADTS) and kept, so that downloads are fast and identical every time.

#include "demo/AudioEncoder.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace demo {

class AudioClips {
public:
    static constexpr double kSeconds = 12.0;

    AudioClips();
    const std::string& extension() const { return extension_; } // "mp3" or "aac"
    const char* contentType() const;
    // Null for a name that is not a clip name ([a-z0-9-], at most 96 characters).
    std::shared_ptr<const std::vector<std::uint8_t>> clip(const std::string& name);

private:
    static constexpr size_t kMaxCached = 64;
    AudioFormat format_;
    std::string extension_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> cache_;
};

} // namespace demo
