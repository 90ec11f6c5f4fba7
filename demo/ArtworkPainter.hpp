#pragma once
// Draws the demo's pictures with Cairo and Pango and writes them as PNG or JPEG.

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

enum class ArtworkStyle { Cover, Portrait, Logo, Wallpaper, Weather, Card };

struct ArtworkSpec {
    ArtworkStyle style = ArtworkStyle::Card;
    std::string title;
    std::string subtitle;
    std::uint64_t seed = 0; // picks the colours and shapes
    int width = 0;
    int height = 0;
    bool png = false;
};

// Empty on a drawing or encoding failure.
std::vector<std::uint8_t> paintArtwork(const ArtworkSpec& spec);

} // namespace demo
