#pragma once
// Owns one curl easy handle. Not thread-safe: one thread at a time (see Transfer.hpp for who that is
// once the handle runs in the worker).

#include <cstdint>
#include <curl/curl.h>
#include <string>

namespace net::curl {

class Easy {
public:
    Easy();
    ~Easy();
    Easy(Easy&& other) noexcept;
    Easy& operator=(Easy&& other) noexcept;
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;

    CURL* get() const { return handle_; }

    template <typename T> CURLcode set(CURLoption option, T value) {
        return curl_easy_setopt(handle_, option, value);
    }
    CURLcode set(CURLoption option, const std::string& value) {
        return curl_easy_setopt(handle_, option, value.c_str());
    }

    long responseCode() const;
    // The body length that the response announced; -1 when it announced none.
    std::int64_t announcedLength() const;

private:
    CURL* handle_ = nullptr;
};

} // namespace net::curl
