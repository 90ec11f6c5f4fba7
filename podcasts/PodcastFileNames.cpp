/*
 * Turns a remote episode address into a local file name, finds a free path for that name in a
 * folder, and maps stored paths back onto the documents folder. episodeFileName's result is meant
 * for unusedPath, which tries -2, -3 and so on before the extension for as long as the caller's
 * taken predicate reports a clash. resolvedPath handles paths read back from storage and refuses
 * relative ones that climb out of the documents folder.
 */
#include "podcasts/PodcastFileNames.hpp"

#include "platform/Folders.hpp"
#include "platform/Url.hpp"

#include <filesystem>

namespace podcasts {

namespace {

// Well below every file system's limit of 255 bytes, leaving room for a "-NN" suffix.
constexpr std::size_t kMaxFileName = 120;
// Names tried before giving up on a readable one; a listener never keeps this many clashing episodes.
constexpr int kMaxSuffix = 1000;
constexpr const char* kEpisodesFolder = "podcasts";

bool allowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

} // namespace

std::string episodeFileName(std::string_view address) {
    std::string component;
    if (auto url = platform::Url::parse(address))
        component = url->lastPathComponent();
    else if (auto slash = address.rfind('/'); slash != std::string_view::npos)
        component = std::string(address.substr(slash + 1));
    auto decoded = platform::unescapePercent(component);
    std::string name;
    // Undecodable escapes fall back to the raw component. Example: "my%20show.mp3" decodes to "my
    // show.mp3" and becomes "my_show.mp3".
    for (char c : decoded.value_or(component)) {
        if (name.size() >= kMaxFileName) break;
        name += allowed(c) ? c : '_';
    }
    // Leading dots go first, so "..mp3" becomes "mp3" and "..." becomes empty, which the next
    // check turns into "episode".
    name.erase(0, name.find_first_not_of('.'));
    if (name.find_first_not_of("._") == std::string::npos) return "episode";
    return name;
}

std::string unusedPath(const std::string& folder, const std::string& name,
                       const std::function<bool(const std::string& path)>& taken) {
    std::string path = platform::joinPath(folder, name);
    if (!taken(path)) return path;
    auto dot = name.rfind('.');
    // A dot at position 0 does not split off an extension, so ".mp3" gets ".mp3-2"; otherwise
    // "show.mp3" gives "show-2.mp3", then "show-3.mp3".
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    for (int n = 2; n <= kMaxSuffix; ++n) {
        path = platform::joinPath(folder, stem + "-" + std::to_string(n) + extension);
        if (!taken(path)) return path;
    }
    return path;
}

std::string resolvedPath(const std::string& stored, const std::string& documents) {
    if (stored.empty()) return stored;
    std::filesystem::path path(stored);
    if (path.is_relative()) {
        // A relative path from the list may not climb out of the documents folder.
        auto joined = (std::filesystem::path(documents) / path).lexically_normal();
        auto back = joined.lexically_relative(documents);
        // Example: documents "/d" with stored "../x" normalizes to "/x", which is "../x" relative
        // to "/d", so the result is empty.
        return back.empty() || *back.begin() == ".." ? std::string() : joined.string();
    }
    std::error_code error;
    // With the error code, a failing check reads as missing rather than throwing; a file that is
    // also missing under podcasts/ leaves the stored path as it is.
    if (std::filesystem::exists(path, error)) return stored;
    auto moved = std::filesystem::path(documents) / kEpisodesFolder / path.filename();
    return std::filesystem::exists(moved, error) ? moved.string() : stored;
}

} // namespace podcasts
