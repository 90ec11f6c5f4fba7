#pragma once
// Reading rule shared by every service document: a JSON null counts as absent.

#include "platform/Value.hpp"

#include <string_view>

class NSDictionaryNotNull {
public:
    // The value under key; the shared null when the key is missing, null, or dict is no dictionary.
    static const platform::Value& valueIfNotNull(const platform::Value& dict, std::string_view key);
    // Typed reads that take only the expected kind, so that a string where a list belongs reads as
    // absent instead of as something else.
    static const platform::Value& arrayIfNotNull(const platform::Value& dict, std::string_view key);
    static const platform::Value& dictionaryIfNotNull(const platform::Value& dict, std::string_view key);
    // Text or number as text; empty when absent or of another kind.
    static std::string textIfNotNull(const platform::Value& dict, std::string_view key);
};
