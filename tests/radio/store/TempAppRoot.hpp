#pragma once
// Puts the app's folders under a fresh private folder for the lifetime of the object.

#include "TempFolder.hpp"
#include "platform/Folders.hpp"

#include <string>

class TempAppRoot {
public:
    TempAppRoot() { platform::Folders::setRoot(folder_.path()); }
    ~TempAppRoot() { platform::Folders::setRoot(""); }
    TempAppRoot(const TempAppRoot&) = delete;
    TempAppRoot& operator=(const TempAppRoot&) = delete;
    const std::string& path() const { return folder_.path(); }

private:
    testsupport::TempFolder folder_;
};
