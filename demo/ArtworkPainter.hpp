#pragma once
// Draws the demo's pictures with Cairo and Pango and writes them as PNG or JPEG.

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// DrawerRow: a channel's row in the client's drawer, its logo badge on the left over a dark band
// (the client writes what is on air right-aligned over the rest).
enum class ArtworkStyle { Cover, Portrait, Logo, Wallpaper, Weather, Card, DrawerRow };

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

// The lines of a picture's text set in a box width wide and band high, as the pictures set them.
std::vector<std::string> textLines(const std::string& line, double width, double band, bool bold);

} // namespace demo
