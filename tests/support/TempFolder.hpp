#pragma once
// A fresh private folder under the system's temporary folder, removed with everything in it when
// the object goes.

#include <string>
#include <string_view>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path()/name
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

} // namespace testsupport
