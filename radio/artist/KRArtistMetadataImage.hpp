#pragma once
// One gallery image of the artist document, with the size the document announces.

#include "platform/Value.hpp"

#include <cstdint>
#include <string>

class KRArtistMetadataImage {
public:
    std::string url;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Fills url, width and height from "Url", "Width" and "Height" (a missing or odd size reads as 0).
    void fromDictionary(const platform::Value& dict);
    // width / height; 0 for an image without a usable size.
    float aspectRatio() const;
    // How far from square: the aspect ratio when at least 1, else its inverse (1 for a square).
    // An image without a usable size counts as furthest from square (infinity), never NaN, so that
    // sorting a gallery by it stays well-defined.
    float squareness() const;
};
