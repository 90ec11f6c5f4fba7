/*
 * Creates a uniquely named directory under the system temporary directory and deletes it and all
 * its contents in the destructor; file joins a name onto its path.
 */
#include "TempFolder.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace testsupport {

TempFolder::TempFolder() {
    const auto base = std::filesystem::temp_directory_path() / "skora-test-XXXXXX";
    std::string pattern = base.string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp rewrites the XXXXXX suffix in place, so it needs a writable NUL-terminated buffer; a
    // test cannot go on without its folder.
    if (!::mkdtemp(name.data())) std::abort();
    path_ = name.data();
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, error);
}

std::string TempFolder::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

} // namespace testsupport
