#pragma once
// What every fuzz target shares: the input as text, split in two where a target needs two inputs, and
// the log kept off the terminal (a capture per input, dropped with it). Included once per target, in
// the file with its entry point, so it also brings the leak checker's hook.

#include "platform/LeakSuppressions.hpp"
#include "platform/Log.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input before and after its first NUL byte (the whole input and nothing when it has none).
inline std::pair<std::string_view, std::string_view> split(std::string_view input) {
    const auto nul = input.find('\0');
    if (nul == std::string_view::npos) return {input, {}};
    return {input.substr(0, nul), input.substr(nul + 1)};
}

struct QuietLog {
    platform::LogCapture capture{false};
};

} // namespace fuzz
