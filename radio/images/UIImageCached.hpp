#pragma once
// Images that many views share, fetched once and kept in the image file cache. Every call blocks
// its caller for the length of a download; any thread but the network worker may call.

#include "ui/Geometry.hpp"
#include "ui/Image.hpp"

#include <string_view>

class UIImageCached {
public:
    // The image at the address: from the file cache, else downloaded and cached. Nothing is cached
    // unless the download succeeded and the bytes decode as an image.
    static ui::ImagePtr imageFromCachedUrl(std::string_view url);
    // The given image scaled to cover size (aspect ratio kept, overflow cropped); url is not used.
    static ui::ImagePtr thumbImageFromCachedUrl(std::string_view url, const ui::ImagePtr& fullSizeImage,
                                                ui::Size size);
};
