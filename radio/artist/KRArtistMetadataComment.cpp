/*
 * Turns a post's "Comments" array into comment entries in the array's order; each element gives
 * its author and text through the document's typed reads, empty when a key is absent.
 */
#include "radio/artist/KRArtistMetadataComment.hpp"

#include "radio/artist/KRArtistMetadataReading.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

std::optional<std::vector<KRArtistMetadataComment>>
KRArtistMetadataComment::commentsOf(const platform::Value& post) {
    const auto& entries = NSDictionaryNotNull::arrayIfNotNull(post, "Comments");
    if (entries.size() == 0) return std::nullopt;
    std::vector<KRArtistMetadataComment> comments;
    comments.reserve(entries.size());
    for (const auto& entry : entries.array()) {
        comments.push_back({KRArtistMetadataReading::text(entry, "Commentedby"),
                            KRArtistMetadataReading::text(entry, "Message")});
    }
    return comments;
}
