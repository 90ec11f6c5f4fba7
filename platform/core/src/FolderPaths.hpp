#pragma once
// Folder paths that Settings needs before it exists (its file lives in the config folder).

#include <string>

namespace platform::detail {

// The root given by Folders::setRoot(), empty when none.
std::string explicitFolderRoot();
// The config folder under root, or under XDG when root is empty; nothing is created.
std::string configFolderPath(const std::string& root);

} // namespace platform::detail
