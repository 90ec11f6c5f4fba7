#pragma once
// Numbers written the same way under every process locale (dumps, descriptions, log lines).

#include <string>

namespace ui {

// Shortest text that reads back to the value: 14, 0.5, -3.25.
std::string formatNumber(double value);

} // namespace ui
