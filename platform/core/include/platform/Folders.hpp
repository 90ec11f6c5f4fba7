#pragma once
// The app's folders. Under XDG data/cache/runtime by default, or under one root (setting "app dir",
// SKORA_APP_DIR) for tests and the demo: ROOT/Documents, ROOT/Caches, ROOT/tmp, ROOT/Config.
// Every folder is created on first use with mode 0700.

#include "platform/Value.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Folders {
public:
    static std::string documents();
    static std::string caches();
    static std::string temporary(); // private to the app, never a shared /tmp
    static std::string config();
    // Read-only resources that ship with the program (images the screens name, fonts).
    // <folder of the executable>/../share/skora/resources when present, else the build tree's.
    static std::string resources();

    // Puts every folder under root (created when missing); empty goes back to the "app dir" setting,
    // or to the XDG defaults when that is empty too.
    static void setRoot(const std::string& root);
    static void setResources(const std::string& path);
};

std::string joinPath(std::string_view folder, std::string_view name);
bool ensureFolder(const std::string& path, unsigned mode = 0700);
// Writes through a temporary file in the same folder, fsync, rename: a reader sees the old or the
// new file, never a part. Returns false (and logs) on failure, leaving any old file intact.
// Without durable the syncs are left out: for caches whose readers check what they read, where a
// file that a power cut empties is only a miss, and a sync per file would cost more than the file.
bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0600,
                         bool durable = true);
std::optional<std::string> readFile(const std::string& path);
bool fileExists(const std::string& path);
bool removeFile(const std::string& path); // true when a file was removed

// Removes from folder what an earlier run left behind: the entries of the kind asked (regular files,
// or folders with all they hold) whose names isLeftover accepts, that were last written before this
// process started, and that no running instance holds (WorkHold): a run still at work on an entry
// holds it, however old its last write. Links are neither followed nor removed. Each removal is
// logged as "Removed NAME, left by " + leftBy.
enum class LeftoverKind { File, Folder };
void removeLeftovers(const std::string& folder, LeftoverKind kind,
                     const std::function<bool(const std::string& name)>& isLeftover, std::string_view leftBy);

// Where the program finds a module of its own (a shared object it loads when it needs it): beside
// the program; a program the build made elsewhere in its build tree (a test) takes builtPath, the
// one the build made, when none lies beside it. Never a path from the environment or the loader's
// search path. Empty when the program's own folder is unknown.
std::string programModulePath(std::string_view name, const std::string& builtPath,
                              std::string_view buildTree);

} // namespace platform
