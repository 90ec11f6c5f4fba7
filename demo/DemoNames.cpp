/*
 * Checks request names against the slug alphabet, turns slugs into titles, and hashes text with a
 * fixed function that does not depend on the platform.
 */
#include "demo/DemoNames.hpp"

namespace demo {

bool isSlug(std::string_view name) {
    // The length bound and the alphabet leave out '/', '.' and upper-case letters, so a slug is
    // always one lower-case path segment.
    if (name.empty() || name.size() > 96) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

std::string readableName(std::string_view slug) {
    std::string text(slug);
    for (char& c : text)
        if (c == '-') c = ' ';
    // Only the first character is raised, and only when it is a letter; a leading digit stays as
    // it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::uint64_t stableHash(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    // Reading bytes as unsigned char gives the same result whether char is signed or not.
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

} // namespace demo
