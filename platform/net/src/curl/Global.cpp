/*
 * Runs curl_global_init once per process, from whichever thread calls first, and aborts on
 * failure.
 */
#include "net/curl/Global.hpp"

#include <cstdlib>
#include <curl/curl.h>
#include <mutex>

namespace net::curl {

void ensureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) std::abort();
    });
}

} // namespace net::curl
