#pragma once
// The artist-metadata document for a song's music id: biography, a video, gallery images and the
// latest posts of the artist's social-media accounts.

#include "demo/DemoLinks.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace demo {

// Nothing for a music id the broadcaster does not play.
std::optional<nlohmann::json> artistDocument(std::string_view musicId, const DemoLinks& links, double now);

} // namespace demo
