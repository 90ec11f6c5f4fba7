#include "net/curl/Error.hpp"

namespace net::curl {

Error Error::fromCode(CURLcode code, std::string_view detail) {
    Error error;
    error.code = code;
    if (code == CURLE_OK) return error;
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r'))
        detail.remove_suffix(1);
    error.message = withoutQueries(detail.empty() ? std::string_view(curl_easy_strerror(code)) : detail);
    return error;
}

std::string withoutQueries(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '?') {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '"' && text[i + 1] != '\'' &&
               text[i + 1] != '\n')
            ++i;
    }
    return out;
}

} // namespace net::curl
