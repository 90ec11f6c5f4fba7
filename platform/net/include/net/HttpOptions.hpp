#pragma once
// The rules every HTTP transfer of the client follows: http and https only (redirects too), TLS
// peer and host verification always on, bounded redirects, time-outs that keep nothing waiting
// forever.

#include "net/curl/Easy.hpp"
#include "net/curl/Error.hpp"

#include <string>

namespace net {

struct HttpOptions {
    std::string userAgent = "Skora/0.1";
    double connectTimeout = 10; // seconds; always set
    double totalTimeout = 30;   // seconds for the whole transfer; 0: none (downloads, streams)
    // A transfer that moves fewer than one byte per second for this long fails; guards transfers
    // without a total time-out against a peer that stops sending. 0: no guard.
    double stallTimeout = 60;
    long maxRedirects = 5;
    // Certificate file to trust in place of the system's (a private peer, tests). Verification stays on.
    std::string caFile;
};

// Configures a transfer's easy handle for a GET of url under options.
curl::Error applyHttpOptions(curl::Easy& easy, const std::string& url, const HttpOptions& options);

} // namespace net
