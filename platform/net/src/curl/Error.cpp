/*
 * Turns a curl result into an Error: OK gets no message, otherwise the detail or else curl's text
 * for the code.
 */
#include "net/curl/Error.hpp"

#include "platform/Url.hpp"

namespace net::curl {

Error Error::fromCode(CURLcode code, std::string_view detail) {
    Error error;
    error.code = code;
    if (code == CURLE_OK) return error;
    // A detail that is only line breaks falls back to curl's text.
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r'))
        detail.remove_suffix(1);
    error.message =
        platform::loggableText(detail.empty() ? std::string_view(curl_easy_strerror(code)) : detail);
    return error;
}

} // namespace net::curl
