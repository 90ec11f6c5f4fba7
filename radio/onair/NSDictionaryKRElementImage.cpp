/*
 * Reads image descriptors and sub-dictionaries out of on-air document objects. Every key is read
 * through NSDictionaryNotNull, so a missing key, a JSON null or a value of the wrong kind reads as
 * absent. The image readers turn a list of size-tagged entries into one KRElementImage. The
 * aspect-ratio reader falls back to the size rule. The dictionary copiers keep only the keys that
 * are present.
 */
#include "radio/onair/NSDictionaryKRElementImage.hpp"

#include "radio/onair/NSDictionaryNotNull.hpp"

#include <initializer_list>

using platform::Value;

namespace {

// Both sides must reach this size, so 1280x720 is not a full-size entry.
constexpr std::int64_t FullSizeMinimum = 640;
constexpr std::int64_t ThumbnailMaximum = 160;

// A missing width or height reads as 0.
KRImageSize sizeOf(const Value& entry) {
    return {static_cast<float>(NSDictionaryNotNull::valueIfNotNull(entry, "Width").integerOr(0)),
            static_cast<float>(NSDictionaryNotNull::valueIfNotNull(entry, "Height").integerOr(0))};
}

platform::Dictionary copyPresent(const Value& dict, std::initializer_list<std::string_view> keys) {
    platform::Dictionary out;
    for (auto key : keys) {
        const Value& v = NSDictionaryNotNull::valueIfNotNull(dict, key);
        if (!v.isNull()) out.emplace(std::string(key), v);
    }
    return out;
}

} // namespace

std::shared_ptr<KRElementImage> NSDictionaryKRElementImage::imageFromImagesKeyWithName(const Value& dict,
                                                                                       std::string_view key) {
    const Value* first = nullptr;
    const Value* full = nullptr;
    const Value* thumb = nullptr;
    for (const Value& entry : NSDictionaryNotNull::arrayIfNotNull(dict, key).array()) {
        // Only objects are image entries; anything else in the list is skipped.
        if (!entry.isDictionary()) continue;
        // The first object entry is kept as the full image for lists that have no large entry.
        if (!first) first = &entry;
        const auto width = NSDictionaryNotNull::valueIfNotNull(entry, "Width").integerOr(0);
        const auto height = NSDictionaryNotNull::valueIfNotNull(entry, "Height").integerOr(0);
        // Later qualifying entries overwrite earlier ones, so list order decides the result. For
        // 800x800, 100x100 and 1024x1024, the full image is 1024x1024 and the thumbnail is
        // 100x100.
        if (width >= FullSizeMinimum && height >= FullSizeMinimum) full = &entry;
        if (width <= ThumbnailMaximum && height <= ThumbnailMaximum) thumb = &entry;
    }
    // Null when the list is missing or holds no objects.
    if (!first) return nullptr;
    if (!full) full = first;
    auto image = std::make_shared<KRElementImage>();
    image->fullSizeUrl = NSDictionaryNotNull::textIfNotNull(*full, "Url");
    // Without an entry of at most 160x160, thumbUrl keeps the KRElementImage default.
    if (thumb) image->thumbUrl = NSDictionaryNotNull::textIfNotNull(*thumb, "Url");
    // The size always comes from the entry chosen as full, including the fallback.
    image->fullSizeSize = sizeOf(*full);
    return image;
}

std::shared_ptr<KRElementImage> NSDictionaryKRElementImage::imageFromImagesKey(const Value& dict) {
    return imageFromImagesKeyWithName(dict, "Images");
}

std::shared_ptr<KRElementImage>
NSDictionaryKRElementImage::imageFromImagesKeyWithAspect(const Value& dict, std::string_view aspect) {
    for (const Value& entry : NSDictionaryNotNull::arrayIfNotNull(dict, "Images").array()) {
        // Entries that are not objects read as empty text here.
        if (NSDictionaryNotNull::textIfNotNull(entry, "AspectRatio") != aspect) continue;
        auto image = std::make_shared<KRElementImage>();
        image->fullSizeUrl = NSDictionaryNotNull::textIfNotNull(entry, "Url");
        // The matching entry serves as both the full image and the thumbnail.
        image->thumbUrl = image->fullSizeUrl;
        image->fullSizeSize = sizeOf(entry);
        return image;
    }
    return imageFromImagesKey(dict);
}

platform::Dictionary NSDictionaryKRElementImage::programInfoDictionary(const Value& dict) {
    return copyPresent(dict, {"Description", "SocialMediaList", "Name", "Images"});
}

platform::Dictionary NSDictionaryKRElementImage::editorialInfoDictionary(const Value& dict) {
    return copyPresent(dict, {"LeadText", "SocialMediaList", "Title", "Text", "Images"});
}

const Value& NSDictionaryKRElementImage::socialMediaWithType(const Value& dict, std::string_view type) {
    for (const Value& entry : NSDictionaryNotNull::arrayIfNotNull(dict, "SocialMediaList").array()) {
        // The returned reference points into dict, so it is valid only while dict is.
        if (NSDictionaryNotNull::textIfNotNull(entry, "Type") == type) return entry;
    }
    return Value::null();
}
