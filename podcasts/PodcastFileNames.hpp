#pragma once
// Local names of episode files. A remote address chooses only a readable name, never a folder:
// "..", ".", encoded slashes and control characters cannot reach outside the episodes folder.

#include <functional>
#include <string>
#include <string_view>

namespace podcasts {

// A file name for the episode at address: its last path component, decoded, reduced to letters,
// digits, '-', '_' and '.', without leading dots and at most kMaxFileName bytes; "episode" when
// nothing usable is left.
std::string episodeFileName(std::string_view address);

// folder/name, or folder/name-2.ext, -3, ... when taken(path) says the path already belongs to
// another episode.
std::string unusedPath(const std::string& folder, const std::string& name,
                       const std::function<bool(const std::string& path)>& taken);

// The absolute path of a stored "path": a relative one (earlier lists) starts from the documents
// folder; an absolute one whose file no longer exists is looked for under the current "podcasts"
// folder by its file name.
std::string resolvedPath(const std::string& stored, const std::string& documents);

} // namespace podcasts
