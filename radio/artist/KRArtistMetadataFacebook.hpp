#pragma once
// The latest post of the artist's Facebook page.

#include "platform/Value.hpp"
#include "radio/artist/KRArtistMetadataComment.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct KRArtistMetadataFacebook {
    std::string facebookName;
    std::string facebookMessage;
    std::string photoUrl;
    std::int32_t likes = 0;
    std::string link;
    std::optional<platform::Moment> postDate;
    std::optional<std::vector<KRArtistMetadataComment>> comments; // nullopt: the post has none
};
