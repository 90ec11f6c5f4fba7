#pragma once
// The channel catalogue: one "Station" element per channel with its distributions (stream
// addresses), the addresses of its web pages and its images (logos, wallpapers, commercial image).

#include "demo/DemoLinks.hpp"

#include <string>

namespace demo {

std::string catalogueDocument(const DemoLinks& links, bool mp3Available);

} // namespace demo
