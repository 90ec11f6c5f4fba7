#pragma once
// The artist's video: a preview image, a title and the video page.

#include <string>

struct KRArtistMetadataYouTube {
    std::string image;
    std::string title;
    std::string url;
};
