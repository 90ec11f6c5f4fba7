/*
 * Sets up a curl easy handle for a GET to one address, with certificate checks on and redirects
 * followed.
 */
#include "net/HttpOptions.hpp"

#include <cmath>

namespace net {

namespace {

// Rounds up, so 2.5 s gives 2500 ms.
long milliseconds(double seconds) {
    return static_cast<long>(std::ceil(seconds * 1000));
}

// Connect time-out when the caller set none: libcurl's own default would be five minutes.
constexpr double FallbackConnectTimeout = 10;

} // namespace

// Redirects may lead only to http or https, at most maxRedirects times. The method is reset to GET
// here; a body set afterwards by HttpTransfer::applyRequest turns the request into a POST.
curl::Error applyHttpOptions(curl::Easy& easy, const std::string& url, const HttpOptions& options) {
    const double connect = options.connectTimeout > 0 ? options.connectTimeout : FallbackConnectTimeout;
    CURLcode code = CURLE_OK;
    // Stops at the first option curl rejects and returns that code.
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) code = easy.set(option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, options.maxRedirects);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) set(CURLOPT_CAINFO, options.caFile.c_str());
    set(CURLOPT_USERAGENT, options.userAgent.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds(connect));
    // When no total time-out is set, curl gets no overall limit.
    if (options.totalTimeout > 0) set(CURLOPT_TIMEOUT_MS, milliseconds(options.totalTimeout));
    // Example: a stallTimeout of 0.3 rounds to 0 and is raised to 1, so a full second without a
    // byte aborts the transfer.
    if (options.stallTimeout > 0) {
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(options.stallTimeout)));
    }
    return curl::Error::fromCode(code);
}

} // namespace net
