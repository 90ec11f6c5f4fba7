#pragma once
// A failed curl call: its code and a message fit for logs and for the user. Messages never carry a
// query string, because API keys travel in queries.

#include <curl/curl.h>
#include <string>
#include <string_view>

namespace net::curl {

struct Error {
    CURLcode code = CURLE_OK;
    std::string message;

    bool failed() const { return code != CURLE_OK; }

    // detail: the transfer's error buffer (may be empty); curl's generic text is used when it is.
    static Error fromCode(CURLcode code, std::string_view detail = {});
};

} // namespace net::curl
