#pragma once
// Image choice and sub-dictionary helpers over on-air document objects (programme, element, host).

#include "platform/Value.hpp"
#include "radio/onair/KRElementImage.hpp"

#include <memory>
#include <string_view>

class NSDictionaryKRElementImage {
public:
    // Largest entry of at least 640x640 as the full image, smallest of at most 160x160 as the
    // thumbnail (the last qualifying entry wins each role); the first entry when none is large.
    static std::shared_ptr<KRElementImage> imageFromImagesKeyWithName(const platform::Value& dict,
                                                                      std::string_view key);
    static std::shared_ptr<KRElementImage> imageFromImagesKey(const platform::Value& dict);
    // The first "Images" entry with this "AspectRatio", else the image choice rule.
    static std::shared_ptr<KRElementImage> imageFromImagesKeyWithAspect(const platform::Value& dict,
                                                                        std::string_view aspect);
    // "Description", "SocialMediaList", "Name", "Images", each only when present.
    static platform::Dictionary programInfoDictionary(const platform::Value& dict);
    // "LeadText", "SocialMediaList", "Title", "Text", "Images", each only when present.
    static platform::Dictionary editorialInfoDictionary(const platform::Value& dict);
    // The first "SocialMediaList" entry whose "Type" equals type; the shared null when none.
    static const platform::Value& socialMediaWithType(const platform::Value& dict, std::string_view type);
};
