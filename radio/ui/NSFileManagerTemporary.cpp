/*
 * Makes a new owner-only directory under the temporary folder, named by a random UUID, and returns
 * its path, or logs the reason and returns nullopt.
 */
#include "radio/ui/NSFileManagerTemporary.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <cerrno>
#include <cstring>
#include <glib.h>
#include <sys/stat.h>

std::optional<std::string> NSFileManagerTemporary::createUniqueTemporaryDirectory() {
    // The GLib string is freed as soon as it has been copied into the path.
    gchar* unique = g_uuid_string_random();
    std::string path = platform::joinPath(platform::Folders::temporary(), unique);
    g_free(unique);
    // mkdir fails when anything already exists there, which is the rule.
    if (::mkdir(path.c_str(), 0700) != 0) {
        platform::logf("Temporary directory not made: %s (%s)", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    return path;
}
