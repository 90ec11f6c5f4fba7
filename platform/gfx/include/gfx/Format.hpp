#pragma once
// Numbers written the same way under every process locale (dumps, descriptions, log lines).

#include <string>

namespace gfx {

// Shortest text that reads back to the value: 14, 0.5, -3.25.
std::string formatNumber(double value);

} // namespace gfx
