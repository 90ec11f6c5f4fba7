#pragma once
// A fresh directory of its own inside the app's temporary folder.

#include <optional>
#include <string>

class NSFileManagerTemporary {
public:
    // Named by a process-wide unique text; nothing when something exists at that path already or
    // the directory cannot be made.
    static std::optional<std::string> createUniqueTemporaryDirectory();
};
