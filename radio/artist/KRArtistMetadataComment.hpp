#pragma once
// One comment under a Facebook post or an Instagram photo.

#include "platform/Value.hpp"

#include <optional>
#include <string>
#include <vector>

class KRArtistMetadataComment {
public:
    std::string commentAuthor; // "Commentedby"
    std::string commentText;   // "Message"

    // One comment per object of the "Comments" array, in order; nullopt when the post has none
    // (a missing, null or empty array, or a value of another kind).
    static std::optional<std::vector<KRArtistMetadataComment>> commentsOf(const platform::Value& post);
};
