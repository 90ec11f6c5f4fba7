#include "HttpTransfer.hpp"

#include "platform/Log.hpp"

namespace net {

HttpTransfer::HttpTransfer(std::string displayAddress, Done done)
    : displayAddress_(std::move(displayAddress))
    , done_(std::move(done)) {}

bool HttpTransfer::onHeader(std::string_view line) {
    // Each response of a redirect chain starts with its status line; keep the last one's fields.
    if (line.starts_with("HTTP/"))
        headers_.clear();
    else
        headers_.addLine(line);
    return true;
}

size_t HttpTransfer::onData(std::string_view data) {
    if (body_.size() + data.size() > MaxBodyBytes) {
        tooLarge_ = true;
        return 0;
    }
    body_.append(data);
    return data.size();
}

void HttpTransfer::onDone(const curl::Error& error) {
    if (tooLarge_) {
        HttpResponse response;
        response.status = easy().responseCode();
        response.error =
            "Response larger than " + std::to_string(MaxBodyBytes) + " bytes (" + displayAddress_ + ")";
        finish(std::move(response));
    } else if (error.failed()) {
        HttpResponse response;
        response.status = easy().responseCode();
        response.error = error.message + " (" + displayAddress_ + ")";
        finish(std::move(response));
    } else {
        finish(makeResponse(easy().responseCode(), std::move(headers_), std::move(body_), displayAddress_));
    }
}

void HttpTransfer::onAbandoned() {
    if (!reportAbandoned_) return;
    HttpResponse response;
    response.error = "Request abandoned at exit (" + displayAddress_ + ")";
    finish(std::move(response));
}

void HttpTransfer::finish(HttpResponse response) {
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    done(std::move(response));
}

HttpResponse makeResponse(long status, HttpHeaders headers, std::string body,
                          const std::string& displayAddress) {
    HttpResponse response;
    response.status = status;
    response.headers = std::move(headers);
    if (status < 200 || status > 299) {
        response.error = "HTTP status " + std::to_string(status) + " (" + displayAddress + ")";
    } else if (status != 200) {
        platform::logf("HTTP Code = %d", static_cast<int>(status));
    } else {
        response.body = std::move(body);
    }
    return response;
}

} // namespace net
