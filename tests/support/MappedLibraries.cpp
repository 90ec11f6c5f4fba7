/*
 * Reads the process's memory map through platform::readFile and keeps the path part of each line
 * that names a shared object; webEngineLibraries then filters such a list down to the lines that
 * contain one of a few name fragments.
 */
#include "MappedLibraries.hpp"

#include "platform/Folders.hpp"

#include <sstream>

namespace testsupport {

std::string mappedLibraries(pid_t pid) {
    std::istringstream maps(
        platform::readFile("/proc/" + std::to_string(pid) + "/maps").value_or(std::string()));
    std::string libraries;
    for (std::string line; std::getline(maps, line);)
        if (auto slash = line.find('/');
            slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries += line.substr(slash) + "\n";
    return libraries;
}

std::string webEngineLibraries(const std::string& libraries) {
    std::istringstream lines(libraries);
    std::string found;
    for (std::string line; std::getline(lines, line);)
        for (const char* name : {"/libwebkitgtk", "/libjavascriptcoregtk", "/libsoup", "/libskora-web"})
            if (line.find(name) != std::string::npos) {
                found += line + "\n";
                // Stops at the first matching fragment, so a line is added once even when it
                // matches two.
                break;
            }
    return found;
}

} // namespace testsupport
