#pragma once
// A channel logo: fetched once from its address and kept as a file in the documents folder, so that
// later starts read it from disk. A logo file, once written, is used for ever.

#include "ui/Image.hpp"

#include <string>
#include <string_view>

class QDCachedImage {
public:
    // The logo; nullptr until loaded, and when loading failed.
    ui::ImagePtr image;

    // Fills image from the documents folder or, on a miss, from the network (blocking the caller).
    // Only http and https addresses are downloaded; only bytes that decode as an image are kept.
    void loadFromUrl(std::string_view url);
    // The file name for an address: "http://", then every '.' and '/' removed.
    static std::string flattenedUrl(std::string_view url);
    // Logo files hold double-resolution images.
    static constexpr double LogoScale = 2.0;
};
