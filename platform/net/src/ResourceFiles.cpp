/*
 * Turns a file: address into a local path only when it names an existing regular file inside the
 * resources folder, and into nothing in every other case.
 */
#include "net/ResourceFiles.hpp"

#include "platform/Folders.hpp"
#include "platform/Url.hpp"

#include <filesystem>
#include <system_error>

namespace net {

std::optional<std::string> resourcePathForAddress(std::string_view address) {
    auto url = platform::Url::parse(address);
    if (!url || url->scheme != "file") return std::nullopt;
    if (!url->host.empty() && url->host != "localhost") return std::nullopt;
    auto path = platform::unescapePercent(url->path);
    // A NUL is refused because the filesystem calls below take NUL-terminated paths.
    if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;

    std::error_code error;
    const auto root = std::filesystem::canonical(platform::Folders::resources(), error);
    if (error) return std::nullopt;
    // canonical() resolves "..", "." and symbolic links, so the prefix test below sees the real place.
    const auto file = std::filesystem::canonical(*path, error);
    if (error || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
    // The trailing slash keeps a sibling such as "/opt/app/resx/a" from passing as inside root
    // "/opt/app/res".
    const std::string rootText = root.string() + "/";
    const std::string fileText = file.string();
    if (fileText.compare(0, rootText.size(), rootText) != 0) return std::nullopt;
    return fileText;
}

} // namespace net
