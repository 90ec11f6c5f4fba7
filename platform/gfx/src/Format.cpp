#include "gfx/Format.hpp"

#include <charconv>
#include <cmath>

namespace gfx {

std::string formatNumber(double value) {
    if (value == 0) value = 0; // no "-0"
    // Dumps want 0.1 + 0.2 to read as 0.3; six significant decimals are plenty for points.
    double rounded = std::round(value * 1e6) / 1e6;
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, rounded);
    return std::string(text, result.ptr);
}

} // namespace gfx
