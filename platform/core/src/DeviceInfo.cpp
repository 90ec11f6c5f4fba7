/*
 * Reports facts about the running Linux device: its model name, its operating system name and
 * version, and the IPv4 addresses of its network interfaces. deviceModel and operatingSystem work
 * out their answer once, on first call, inside a function-local static, so later calls return the
 * same reference. Both read files through readFile and fall back to uname fields. parseOsRelease
 * is the parser behind operatingSystem and works on any text. ipv4Addresses is not cached and asks
 * the kernel on each call.
 */
#include "platform/DeviceInfo.hpp"

#include "platform/Folders.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/utsname.h>

namespace platform {

namespace {

// Returns the file's text up to the first newline or NUL, with trailing spaces and carriage
// returns removed, or empty if the file can't be read. The two-character std::string is needed
// because a plain "\n\0" literal would stop at its NUL.
std::string firstLine(const std::string& path) {
    auto text = readFile(path);
    if (!text) return {};
    std::string line = text->substr(0, text->find_first_of(std::string("\n\0", 2)));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

utsname systemNames() {
    utsname names{};
    // On failure the struct is reset to zeros, so callers see empty strings rather than whatever
    // uname left behind.
    if (uname(&names) != 0) names = utsname{};
    return names;
}

} // namespace

const std::string& deviceModel() {
    static const std::string model = [] {
        for (const char* path :
             {"/sys/firmware/devicetree/base/model", "/sys/devices/virtual/dmi/id/product_name"}) {
            // The device-tree file is tried first, then the DMI product name; the first non-empty
            // first line wins.
            std::string text = firstLine(path);
            if (!text.empty()) return text;
        }
        // When neither file gives a name, the uname machine field is used, and "Linux" if even
        // that is empty.
        const std::string machine = systemNames().machine;
        return machine.empty() ? std::string("Linux") : machine;
    }();
    return model;
}

OperatingSystem parseOsRelease(const std::string& text) {
    OperatingSystem os;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        // Lines without '=' and lines starting with '#' are skipped.
        if (equals == std::string::npos || line.starts_with('#')) continue;
        const std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        // One pair of matching outer quotes is stripped: NAME="My OS" gives My OS, but "abc' keeps
        // both quotes. Keys other than NAME and VERSION_ID are ignored, and a repeated key
        // overwrites the earlier value.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (key == "NAME") os.name = value;
        if (key == "VERSION_ID") os.version = value;
    }
    return os;
}

const OperatingSystem& operatingSystem() {
    static const OperatingSystem os = [] {
        OperatingSystem found;
        // /usr/lib/os-release is read only when /etc/os-release can't be read, and only the first
        // readable file is parsed.
        for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
            if (auto text = readFile(path)) {
                found = parseOsRelease(*text);
                break;
            }
        }
        const utsname names = systemNames();
        if (found.name.empty()) found.name = "Linux";
        // A missing VERSION_ID falls back to the kernel release string from uname.
        if (found.version.empty()) found.version = names.release;
        return found;
    }();
    return os;
}

std::vector<std::pair<std::string, std::string>> ipv4Addresses() {
    std::vector<std::pair<std::string, std::string>> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Entries with no address and entries of other families are skipped. An interface with
        // several IPv4 addresses yields several pairs under the same name.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            found.emplace_back(entry->ifa_name, text);
    }
    // The list is freed only after the loop, once each name and address has been copied into the
    // result's strings.
    freeifaddrs(list);
    return found;
}

} // namespace platform
