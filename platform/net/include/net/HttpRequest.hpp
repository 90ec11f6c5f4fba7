#pragma once

#include "platform/Value.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

enum class CachePolicy {
    // Always load; no stored response is used or kept. Every request but artwork.
    ReloadIgnoringCache,
    // A stored response whatever its age, else load and store a complete 200 answer. Artwork.
    ReturnCacheDataElseLoad,
};

struct HttpRequest {
    // Absolute, or relative to the client's base address ("services/x" below the base's path,
    // "/services/x" from the host's root).
    std::string url{};
    // Appended as the query (sorted, escaped); null values are left out.
    platform::Dictionary parameters{};
    CachePolicy cachePolicy = CachePolicy::ReloadIgnoringCache;
    // Seconds for the whole request; 0: the client's total time-out.
    double timeout = 0;
    // Extra request header fields, name and value; a "User-Agent" here replaces the client's.
    std::vector<std::pair<std::string, std::string>> headers{};
    // Present: the request is a POST of these bytes (never cached), else a GET.
    std::optional<std::string> body{};
};

} // namespace net
