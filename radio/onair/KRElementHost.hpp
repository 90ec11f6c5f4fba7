#pragma once
// A programme host: name and landscape image address.

#include "platform/Url.hpp"
#include "platform/Value.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}

class KRElementHost {
public:
    std::string hostName;
    std::string hostImageLandscape;

    void parseHostDictionary(const platform::Value& host);
    // The host image at the given size from the image file cache; blocks for a download. Nothing
    // until the image cache has installed its loader.
    std::shared_ptr<gfx::Image> getHostThumbnailWithSize(float width, float height) const;
    std::optional<platform::Url> getHostUrl() const;

    using ThumbnailLoader =
        std::function<std::shared_ptr<gfx::Image>(const std::string& url, float width, float height)>;
    static void setThumbnailLoader(ThumbnailLoader loader);
};
