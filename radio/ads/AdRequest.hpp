#pragma once
// Our display-ad client: what a request asks for and what a filled answer holds.
//
// The ad service answers GET <ad host>/ads/request?unit=...&size=WxH[&keys=...] with a JSON object
// {"image": address, "click": address, "impression": address}, or with no content (204, or an
// object without an image) when it has no ad for the unit.

#include "ui/Geometry.hpp"
#include "ui/Image.hpp"

#include <map>
#include <string>

namespace ads {

struct AdRequest {
    std::string adUnit;
    ui::Size size{320, 320};
    // Targeting extras, sent as query parameters of their own.
    std::map<std::string, std::string> extras{};
};

struct Ad {
    ui::ImagePtr image;
    std::string clickUrl;      // opened through the allow-listed opener when the ad is tapped
    std::string impressionUrl; // fetched once when the ad has been shown
};

} // namespace ads
