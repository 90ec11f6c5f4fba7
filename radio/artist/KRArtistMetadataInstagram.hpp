#pragma once
// The latest photo of the artist's Instagram account.

#include "radio/artist/KRArtistMetadataComment.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct KRArtistMetadataInstagram {
    std::string caption;
    std::string photoUrl;
    std::int32_t likes = 0;
    std::optional<std::vector<KRArtistMetadataComment>> comments; // nullopt: the photo has none
};
