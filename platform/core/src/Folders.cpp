/*
 * Decides where the program keeps its documents, caches, temporary files, config and resources,
 * and provides the file helpers used with those paths. Each folder goes under the root set by
 * Folders::setRoot when there is one, else under the AppDir setting, else under the XDG base
 * folders of the home folder. documents, caches, temporary and config create the folder before
 * returning it. The root and resources overrides are process-wide strings guarded by one mutex.
 * The helpers write files through a temporary file and a rename, read whole files, create nested
 * folders, and remove stale leftovers under a WorkHold.
 */
#include "platform/Folders.hpp"

#include "FolderPaths.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/WorkHold.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SKORA_SOURCE_RESOURCES
// An empty source-resources path when the build defines none, in which case resources() returns an
// empty string if no installed folder is found.
#define SKORA_SOURCE_RESOURCES ""
#endif

namespace platform {

namespace {

std::mutex& foldersMutex() {
    static std::mutex m;
    return m;
}

// Heap-allocated and never freed, so the string stays usable while static objects are destroyed.
std::string& rootOverride() {
    static auto* root = new std::string();
    return *root;
}

std::string& resourcesOverride() {
    static auto* path = new std::string();
    return *path;
}

std::string homeFolder() {
    // A non-empty HOME wins, then the password database entry, and "/" as the last resort.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are ignored, as
// the XDG rules say), else the default under the home folder.
std::string xdgFolder(const char* variable, const char* homeDefault) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    return joinPath(homeFolder(), homeDefault);
}

std::string currentRoot() {
    // The explicit root beats the AppDir setting; Settings is consulted only when no root was set.
    std::string root = detail::explicitFolderRoot();
    if (!root.empty()) return root;
    return Settings::shared().get(setting::AppDir);
}

std::string ensured(std::string path) {
    ensureFolder(path);
    return path;
}

// For example, "a/b" gives "a", "/a" gives "/" and "a" gives ".". A trailing slash is not
// stripped, so "a/b/" gives "a/b".
std::string parentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    // One byte of the buffer is held back, and readlink adds no NUL, so the string is built from
    // the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return parentFolder(std::string(buffer, size_t(n)));
}

// Taken as the program loads, before any of its own work can have written a file.
const std::filesystem::file_time_type processStart = std::filesystem::file_time_type::clock::now();

// Loops until every byte is written, since write may take fewer bytes than asked. EINTR retries;
// any other error returns false with errno set.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace

std::string programModulePath(std::string_view name, const std::string& builtPath,
                              std::string_view buildTree) {
    const std::string folder = executableFolder();
    if (folder.empty()) return {};
    const std::string beside = joinPath(folder, name);
    // The module beside the executable is used unless it is missing and the executable sits inside
    // buildTree, in which case builtPath is returned. The appended "/" keeps a folder such as
    // /src/build2 from matching the tree /src/build.
    if (!fileExists(beside) && (folder + "/").starts_with(std::string(buildTree) + "/")) return builtPath;
    return beside;
}

namespace detail {

std::string explicitFolderRoot() {
    std::lock_guard lock(foldersMutex());
    return rootOverride();
}

std::string configFolderPath(const std::string& root) {
    // With a root this is root/Config; without one it is $XDG_CONFIG_HOME/skora, or
    // ~/.config/skora.
    if (!root.empty()) return joinPath(root, "Config");
    return joinPath(xdgFolder("XDG_CONFIG_HOME", ".config"), "skora");
}

} // namespace detail

std::string Folders::documents() {
    const std::string root = currentRoot();
    if (!root.empty()) return ensured(joinPath(root, "Documents"));
    return ensured(joinPath(xdgFolder("XDG_DATA_HOME", ".local/share"), "skora/Documents"));
}

std::string Folders::caches() {
    const std::string root = currentRoot();
    if (!root.empty()) return ensured(joinPath(root, "Caches"));
    return ensured(joinPath(xdgFolder("XDG_CACHE_HOME", ".cache"), "skora"));
}

std::string Folders::temporary() {
    const std::string root = currentRoot();
    if (!root.empty()) return ensured(joinPath(root, "tmp"));
    // Without a root, the XDG runtime folder is used only when its variable is absolute; otherwise
    // the folder is tmp under the caches folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return ensured(joinPath(runtime, "skora"));
    return ensured(joinPath(caches(), "tmp"));
}

std::string Folders::config() {
    return ensured(detail::configFolderPath(currentRoot()));
}

std::string Folders::resources() {
    {
        std::lock_guard lock(foldersMutex());
        // The override is returned as set, without checking that it exists.
        if (!resourcesOverride().empty()) return resourcesOverride();
    }
    const std::string exe = executableFolder();
    if (!exe.empty()) {
        // Taken only if a share/skora/resources folder exists beside the executable's parent
        // folder.
        const std::string installed = joinPath(exe, "../share/skora/resources");
        if (isFolder(installed)) return installed;
    }
    return SKORA_SOURCE_RESOURCES;
}

void Folders::setRoot(const std::string& root) {
    // The root folder is created outside the lock, before the override is set; an empty root
    // clears the override.
    if (!root.empty()) ensureFolder(root);
    std::lock_guard lock(foldersMutex());
    rootOverride() = root;
}

void Folders::setResources(const std::string& path) {
    std::lock_guard lock(foldersMutex());
    resourcesOverride() = path;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    // For example, joinPath("/a//", "/b") gives "/a/b", and joinPath("/", "x") gives "/x" because
    // a lone root slash is kept. An empty side returns the other side unchanged.
    if (folder.empty()) return std::string(name);
    if (name.empty()) return std::string(folder);
    std::string out(folder);
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

bool ensureFolder(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    // Every missing folder on the way is made with the same mode.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        // Tries each prefix ending before a slash, skipping a leading one: for "/a/b/c" it makes
        // /a, /a/b, then the whole path once slash is npos. EEXIST is ignored so that existing
        // levels pass.
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), mode_t(mode)) != 0 && errno != EEXIST) {
            logf("Could not create folder %s: %s", part.c_str(), std::strerror(errno));
            return false;
        }
        if (slash == std::string::npos) break;
    }
    // mkdir also reports EEXIST when a file holds the name, so this final check catches a path
    // that is not a folder.
    if (!isFolder(path)) {
        logf("Could not create folder %s: a file is in the way", path.c_str());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode, bool durable) {
    const std::string folder = parentFolder(path);
    const size_t slash = path.rfind('/');
    // The temporary is a hidden file in the same folder; /d/f.txt uses /d/.f.txt.XXXXXX, so the
    // rename stays within one filesystem and replaces the target in one step.
    std::string temp =
        joinPath(folder, "." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX");
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        logf("Could not write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp creates the file with mode 0600, so fchmod applies the requested mode before any
    // bytes go in. fsync runs only for durable writes.
    bool ok = ::fchmod(fd, mode_t(mode)) == 0 && writeAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
    // errno is saved at once, because later calls may overwrite it; the first failure's error is
    // the one logged.
    int error = ok ? 0 : errno;
    // A close failure counts only when every earlier step succeeded, so an earlier error is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    // On any failure the temporary file is unlinked and the target is left as it was.
    if (!ok) {
        ::unlink(temp.c_str());
        logf("Could not write %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    if (!durable) return true;
    // Errors while syncing the folder are ignored; the write still reports success.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing or unreadable file gives nullopt, while an empty file gives an empty string.
    if (fd < 0) return std::nullopt;
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Reads retry on EINTR. Any other read error discards what was read so far and returns
        // nullopt.
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return out;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // Anything stat can see counts, folders included; a dangling link counts as missing because
    // stat follows links.
    return ::stat(path.c_str(), &st) == 0;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

// Removes entries of folder that match kind and isLeftover and were last written before this
// process started. When the folder can't be listed, the iterator is empty and nothing happens.
void removeLeftovers(const std::string& folder, LeftoverKind kind,
                     const std::function<bool(const std::string& name)>& isLeftover,
                     std::string_view leftBy) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The entry itself, not what a link names: a link is never taken for a leftover.
        const fs::file_status status = entry.symlink_status(error);
        // error is reused by each call below, so it is checked right after the call that set it.
        if (error) continue;
        const bool ofKind =
            kind == LeftoverKind::File ? fs::is_regular_file(status) : fs::is_directory(status);
        if (!ofKind || !isLeftover(name)) continue;
        const auto written = entry.last_write_time(error);
        // Entries written at or after processStart are skipped, so files this run has made are
        // left alone.
        if (error || written >= processStart) continue;
        // Held while it goes, so that the run that made it, should it still be alive, waits rather
        // than writing into what is being removed.
        bool heldElsewhere = false;
        const auto hold = WorkHold::tryTake(entry.path().string(), &heldElsewhere);
        // When tryTake gives no hold, the entry is kept; this is logged only when heldElsewhere
        // was set.
        if (!hold) {
            if (heldElsewhere) logf("Kept %s: a running instance is still at work on it", name.c_str());
            continue;
        }
        // remove_all takes a link inside the folder away without following it.
        const bool removed = kind == LeftoverKind::File ? fs::remove(entry.path(), error)
                                                        : fs::remove_all(entry.path(), error) > 0;
        // For a file, removed is false when it was already gone; remove_all returns a count, so
        // anything above zero means something was removed.
        if (error)
            logf("%s not removed: %s", name.c_str(), error.message().c_str());
        else if (removed)
            logf("Removed %s, left by %.*s", name.c_str(), int(leftBy.size()), leftBy.data());
    }
}

} // namespace platform
