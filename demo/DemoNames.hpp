#pragma once
// Names that reach the broadcaster in request paths, and the stable hash that turns them into colours
// and tunes.

#include <cstdint>
#include <string>
#include <string_view>

namespace demo {

// Lower-case letters, digits and '-', 1..96 characters: nothing else names a resource.
bool isSlug(std::string_view name);
// "morgen-og-kveld" -> "Morgen og kveld": a name as a title.
std::string readableName(std::string_view slug);
// FNV-1a: the same value on every machine and run.
std::uint64_t stableHash(std::string_view text);

} // namespace demo
