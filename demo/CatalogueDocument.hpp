#pragma once
// The channel catalogue: one "Station" element per channel with its distributions (stream
// addresses), the addresses of its web pages and its images (logos, wallpapers, drawer row,
// commercial image).

#include "demo/DemoLinks.hpp"

#include <string>

namespace demo {

// The drawer row's picture, in pixels.
inline constexpr int DrawerRowWidth = 368, DrawerRowHeight = 174;

std::string catalogueDocument(const DemoLinks& links, bool mp3Available);

} // namespace demo
