#pragma once
// Reading an element's documents for the section kinds, where a key may be missing or hold a value of
// another kind.

#include "platform/Value.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace sections {

// The value under key, the null value when the key is missing.
const platform::Value& valueOf(const platform::Dictionary& dict, std::string_view key);

// The text under key in a dictionary value: a text as it stands, a number written out (documents
// give some counts and durations either way); nullopt for anything else or a missing key.
std::optional<std::string> textOf(const platform::Value& dict, std::string_view key);

} // namespace sections
