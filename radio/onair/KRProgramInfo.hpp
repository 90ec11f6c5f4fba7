#pragma once
// What a channel plays now, reduced from one on-air answer.

#include "radio/onair/KRElementImage.hpp"
#include "radio/onair/KRProgramElement.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx {
class Image;
}

class KRProgramInfo {
public:
    std::int32_t channelId = 0;
    std::string programName;
    std::string artist;
    std::string title;
    std::shared_ptr<KRElementImage> image;
    std::shared_ptr<gfx::Image> artistImage; // loaded by the channel pickers' artwork chain
    std::shared_ptr<KRProgramElement> element;

    // Decided by the receiver: only the fields the receiver has are compared.
    bool equals(const KRProgramInfo& other) const;
    std::string description() const;
};

using KRProgramInfoList = std::vector<std::shared_ptr<KRProgramInfo>>;
