#pragma once
// Typed reads of the artist document: a JSON null or a value of another kind counts as absent.

#include "platform/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class KRArtistMetadataReading {
public:
    // Text, or a number as text; empty when absent.
    static std::string text(const platform::Value& dict, std::string_view key);
    // An integer, or integral text ("42"); 0 when absent or outside the 32-bit range.
    static std::int32_t int32(const platform::Value& dict, std::string_view key);
    // A date text read with the on-air documents' patterns.
    static std::optional<platform::Moment> moment(const platform::Value& dict, std::string_view key);
};
