/*
 * Owns one curl easy handle, created after curl's global setup and aborting the process when curl
 * gives none. Moving hands the handle over and leaves the source null, so only one Easy ever
 * cleans it up.
 */
#include "net/curl/Easy.hpp"

#include "net/curl/Global.hpp"

#include <cstdlib>
#include <utility>

namespace net::curl {

Easy::Easy() {
    ensureGlobalInit();
    handle_ = curl_easy_init();
    if (!handle_) std::abort(); // out of memory
}

Easy::~Easy() {
    if (handle_) curl_easy_cleanup(handle_);
}

Easy::Easy(Easy&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

Easy& Easy::operator=(Easy&& other) noexcept {
    if (this != &other) {
        // The handle held before is freed before taking the other's.
        if (handle_) curl_easy_cleanup(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

long Easy::responseCode() const {
    long code = 0;
    // The result is not checked: on failure code keeps its 0.
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

std::int64_t Easy::announcedLength() const {
    curl_off_t length = -1;
    // Both a failed query and curl's "size unknown" give -1.
    if (curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length;
}

} // namespace net::curl
