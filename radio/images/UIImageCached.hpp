#pragma once
// Images that many views share, fetched once and kept in the image file cache. Every call blocks
// its caller for the length of a download; any thread but the network worker may call.

#include "net/HttpResponse.hpp"
#include "radio/images/KRImageBound.hpp"
#include "ui/Geometry.hpp"
#include "ui/Image.hpp"

#include <string_view>

class UIImageCached {
public:
    // The image at the address, decoded within bound (the view that shows it): from the file cache,
    // else downloaded and cached. Nothing is cached unless the download succeeded and the bytes decode
    // as an image.
    static ui::ImagePtr imageFromCachedUrl(std::string_view url, const KRImageBound& bound);
    // The two halves of imageFromCachedUrl, for loaders that download without blocking: the image
    // in the file cache (nullptr on a miss), and the image of a finished download, stored in the
    // file cache only when it decodes (nullptr for a failure, an error page or a cut-off body).
    static ui::ImagePtr imageFromCacheFile(std::string_view url, const KRImageBound& bound);
    static ui::ImagePtr imageFromDownload(std::string_view url, const net::HttpResponse& response,
                                          const KRImageBound& bound);
    // The given image scaled to cover size (aspect ratio kept, overflow cropped); url is not used.
    static ui::ImagePtr thumbImageFromCachedUrl(std::string_view url, const ui::ImagePtr& fullSizeImage,
                                                ui::Size size);
};
