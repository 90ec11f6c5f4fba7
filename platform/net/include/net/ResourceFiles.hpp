#pragma once
// "file:" addresses name the application's built-in pictures. They are served only from the
// resource folder: any other file, or a path that climbs out of it, is refused.

#include <optional>
#include <string>
#include <string_view>

namespace net {

// The canonical path of an existing regular file inside platform::Folders::resources() that the
// "file:" address names; nullopt for any other address.
std::optional<std::string> resourcePathForAddress(std::string_view address);

} // namespace net
