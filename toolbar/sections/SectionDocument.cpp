/*
 * Lookups that do not fail: a missing key gives the shared null value or nullopt.
 */
#include "toolbar/sections/SectionDocument.hpp"

namespace sections {

const platform::Value& valueOf(const platform::Dictionary& dict, std::string_view key) {
    auto it = dict.find(key);
    return it == dict.end() ? platform::Value::null() : it->second;
}

std::optional<std::string> textOf(const platform::Value& dict, std::string_view key) {
    // A value that is not a dictionary counts as having no keys.
    if (!dict.isDictionary() || !dict.has(key)) return std::nullopt;
    return dict[key].asString();
}

} // namespace sections
