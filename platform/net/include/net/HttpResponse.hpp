#pragma once
// The outcome of one request. Statuses 200..299 are answers, everything else a failure; of the
// answers only 200 carries data.

#include "net/HttpHeaders.hpp"

#include <string>

namespace net {

struct HttpResponse {
    long status = 0;     // the final response's status; 0 when none arrived
    HttpHeaders headers; // of the final response
    std::string body;    // only for status 200
    std::string error;   // empty for an answer; never carries a query string
    bool fromCache = false;

    // An answer (2xx) arrived whole.
    bool ok() const { return error.empty(); }
    // An answer that carries data.
    bool hasData() const { return ok() && status == 200; }
};

} // namespace net
