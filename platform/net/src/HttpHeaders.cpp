/*
 * Keeps header fields as name-value pairs in arrival order and looks them up by name without
 * regard to case.
 */
#include "net/HttpHeaders.hpp"

#include <strings.h>

namespace net {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

void HttpHeaders::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::addLine(std::string_view line) {
    const size_t colon = line.find(':');
    // Lines without a colon, or with an empty name before it, are skipped; the name and value are
    // trimmed of blanks and line endings.
    if (colon == std::string_view::npos || colon == 0) return;
    add(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
}

std::optional<std::string> HttpHeaders::get(std::string_view name) const {
    // Returns the first field whose name matches ignoring case, so later duplicates are never
    // returned.
    for (const auto& [key, value] : fields_)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return std::nullopt;
}

} // namespace net
