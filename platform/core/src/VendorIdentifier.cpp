/*
 * Returns a per-installation identifier kept as an uppercase UUID in the vendor-identifier file of
 * the config folder. If the file is missing or holds anything else, it makes a random UUID, stores
 * it, and returns it. A function-local mutex lets only one caller at a time in this process read
 * or make the file.
 */
#include "platform/VendorIdentifier.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <cctype>
#include <glib.h>
#include <mutex>

namespace platform {

namespace {

constexpr size_t UuidLength = 36;

bool isUuid(const std::string& text) {
    if (text.size() != UuidLength) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Dashes must sit at positions 8, 13, 18 and 23; every other character must be a digit or
        // uppercase A-F, so a lowercase UUID is rejected and replaced.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-'
                 : !(std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'A' && text[i] <= 'F')))
            return false;
    }
    return true;
}

} // namespace

std::string vendorIdentifier() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::string path = joinPath(Folders::config(), "vendor-identifier");
    if (auto stored = readFile(path)) {
        // Strips the newline that the write below adds, and any CR.
        while (!stored->empty() && (stored->back() == '\n' || stored->back() == '\r'))
            stored->pop_back();
        if (isUuid(*stored)) return *stored;
        log("Vendor identifier file is not a UUID; making a new one");
    }
    gchar* uuid = g_uuid_string_random();
    std::string identifier(uuid);
    g_free(uuid);
    // Uppercased so that the stored text passes isUuid when it is read back.
    for (char& c : identifier)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    writeFileAtomically(path, identifier + "\n");
    return identifier;
}

} // namespace platform
