/*
 * Wraps the null-tolerant dictionary reads with the artist document's typed conversions, passing
 * text on to NSDictionaryNotNull and dates to KRProgramElement.
 */
#include "radio/artist/KRArtistMetadataReading.hpp"

#include "radio/onair/KRProgramElement.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <limits>

std::string KRArtistMetadataReading::text(const platform::Value& dict, std::string_view key) {
    return NSDictionaryNotNull::textIfNotNull(dict, key);
}

std::int32_t KRArtistMetadataReading::int32(const platform::Value& dict, std::string_view key) {
    const auto& v = NSDictionaryNotNull::valueIfNotNull(dict, key);
    if (!v.isNumber() && !v.isString()) return 0;
    const auto number = v.asInteger();
    // The range is checked before the cast, so a value such as 3000000000 reads as 0 rather than
    // being cut down to 32 bits.
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(*number);
}

std::optional<platform::Moment> KRArtistMetadataReading::moment(const platform::Value& dict,
                                                                std::string_view key) {
    return KRProgramElement::momentForKey(dict, key);
}
