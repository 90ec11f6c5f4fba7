#pragma once
// One report to the analytics service: an event, a timing or a screen view, as named fields.

#include "platform/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace analytics {

namespace field {
inline constexpr const char* Type = "type";
inline constexpr const char* Category = "category";
inline constexpr const char* Action = "action";
inline constexpr const char* Label = "label";
inline constexpr const char* Value = "value";
inline constexpr const char* Interval = "interval"; // whole milliseconds
inline constexpr const char* Name = "name";
inline constexpr const char* ScreenName = "screenName";
inline constexpr const char* TrackingId = "trackingId";
} // namespace field

struct Hit {
    platform::Dictionary fields;

    static Hit event(std::string category, std::string action, std::optional<std::string> label = {},
                     std::optional<std::int64_t> value = {});
    static Hit timing(std::string category, std::int64_t intervalMs, std::string name,
                      std::optional<std::string> label = {});
    static Hit screenView();

    std::string type() const { return (*this)[field::Type].stringOr(); }
    const platform::Value& operator[](std::string_view key) const;
    // The hit as one line of JSON (for logs and the log sink).
    std::string description() const;
};

} // namespace analytics
