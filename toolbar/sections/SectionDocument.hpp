#pragma once
// Small pieces that every section kind shares: the tablet rule for a value, reading the element's
// documents (where a key may be missing or hold a value of another kind), and sizes of pictures
// that may be missing.

#include "platform/Value.hpp"
#include "ui/Image.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace sections {

// The phone value, or the tablet value on a tablet.
double byDevice(double phone, double tablet);

// The value under key, the null value when the key is missing.
const platform::Value& valueOf(const platform::Dictionary& dict, std::string_view key);

// The text under key in a dictionary value: a text as it stands, a number written out (documents
// give some counts and durations either way); nullopt for anything else or a missing key.
std::optional<std::string> textOf(const platform::Value& dict, std::string_view key);

// A picture's size in points, 0 by 0 without one.
ui::Size sizeOf(const ui::ImagePtr& image);

} // namespace sections
