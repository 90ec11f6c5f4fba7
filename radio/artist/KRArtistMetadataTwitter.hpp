#pragma once
// One post of the artist's Twitter account.

#include "platform/Value.hpp"

#include <optional>
#include <string>

struct KRArtistMetadataTwitter {
    std::string text;
    std::optional<platform::Moment> timestamp;
};
