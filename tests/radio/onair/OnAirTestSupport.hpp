#pragma once
// Shared by the on-air tests: the fixture document and small JSON helpers.

#include "platform/Folders.hpp"
#include "platform/Value.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>

namespace onairtest {

// 2026-12-14 07:50:00 GMT: the virtual "now" of the fixture document.
inline constexpr double FixtureNow = 1797234600.0;

inline std::string fixtureText(std::string_view name = "onair-morning.json") {
    auto text = platform::readFile(std::string(ONAIR_FIXTURES) + "/" + std::string(name));
    EXPECT_TRUE(text.has_value()) << name;
    return text.value_or("");
}

inline platform::Value json(std::string_view text) {
    auto v = platform::Value::fromJson(text);
    EXPECT_TRUE(v.has_value()) << text;
    if (!v) return {};
    return std::move(*v);
}

} // namespace onairtest
