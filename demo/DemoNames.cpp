#include "demo/DemoNames.hpp"

namespace demo {

bool isSlug(std::string_view name) {
    if (name.empty() || name.size() > 96) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

std::uint64_t stableHash(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

} // namespace demo
