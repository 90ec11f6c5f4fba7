/*
 * Reads query parameters from an httplib request and writes plain-text replies. Keys match without
 * regard to ASCII case, and the first match in the order request.params iterates wins. Integers
 * must be whole decimal text. Bad input clears the caller's flag, which it therefore has to set to
 * true beforehand.
 */
#include "demo/RequestParams.hpp"

#include <charconv>
#include <strings.h>

namespace demo {

std::optional<std::string> param(const httplib::Request& request, std::string_view key) {
    for (const auto& [name, value] : request.params)
        if (name.size() == key.size() && strncasecmp(name.data(), key.data(), key.size()) == 0) return value;
    return std::nullopt;
}

std::optional<long> integerParam(const httplib::Request& request, std::string_view key, bool& valid) {
    auto text = param(request, key);
    if (!text) return std::nullopt;
    long value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // Signs other than a leading '-', spaces, trailing text such as "12abc", empty text and values
    // out of range all count as invalid.
    if (error != std::errc() || end != text->data() + text->size() || text->empty()) {
        valid = false;
        return std::nullopt;
    }
    return value;
}

void sendText(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text + "\n", "text/plain; charset=utf-8");
}

} // namespace demo
