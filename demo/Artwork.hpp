#pragma once
// Artwork the broadcaster draws itself: song covers, programme and host pictures, logos, wallpapers
// and the pictures of the talk elements. Each picture follows from its kind, name and size alone.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace demo {

struct ArtworkRequest {
    std::string kind; // "cover", "programme", "host", "logo", "wallpaper", ...
    std::string name; // a music id for covers, else a name from the documents
    int width = 0;
    int height = 0;
    std::string format; // "jpg" or "png"

    // Reads "<kind>/<name>_<w>x<h>.<jpg|png>"; nothing for any other shape or an unusable size.
    static std::optional<ArtworkRequest> parse(std::string_view path);
};

class Artwork {
public:
    // Null when the kind is unknown or a cover names no song of the broadcaster.
    std::shared_ptr<const std::vector<std::uint8_t>> image(const ArtworkRequest& request);

private:
    // Pictures are cheap to keep and dear to draw; the bound keeps odd requests from growing it,
    // and grows with the catalogue by the pictures a client start fetches for each channel.
    static constexpr size_t kMaxCached = 256;
    static constexpr size_t kCachedPerChannel = 4;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> cache_;
};

} // namespace demo
