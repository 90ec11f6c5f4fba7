#pragma once
// What the artist-metadata service knows about a song's artist. Made per answer on the main thread
// and not changed once parsed.

#include "platform/Value.hpp"
#include "radio/artist/KRArtistMetadataFacebook.hpp"
#include "radio/artist/KRArtistMetadataImage.hpp"
#include "radio/artist/KRArtistMetadataInstagram.hpp"
#include "radio/artist/KRArtistMetadataTwitter.hpp"
#include "radio/artist/KRArtistMetadataYouTube.hpp"

#include <optional>
#include <string>
#include <vector>

class KRArtistMetadata {
public:
    std::string artistName;
    std::string bio;
    std::string bioLink;
    std::string twitterName;
    std::optional<std::vector<KRArtistMetadataYouTube>> youTube; // nullopt until a video is kept
    std::vector<KRArtistMetadataTwitter> twitter;
    std::vector<KRArtistMetadataImage> googleImages;
    std::optional<KRArtistMetadataFacebook> facebook;
    std::optional<KRArtistMetadataInstagram> instagram;
    // Set as soon as a video, image, Twitter, Facebook or Instagram reader has seen input, even input
    // it then drops (the info panel then still offers the artist sections).
    bool dataAvailable = false;

    // The biography alone, or any source read, is worth showing.
    bool hasInfoSections() const;

    // The readers of the document's sources; each takes the document's object for its source.
    void addYouTubeMetdata(const platform::Value& video);
    void addGoogleImage(const platform::Value& image);
    void addTwitterMetadata(const platform::Value& post);
    void addFacebookMetadata(const platform::Value& post);
    void addInstagramMetadata(const platform::Value& photo);
};
