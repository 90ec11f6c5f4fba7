/*
 * Runs one HTTP request as a curl transfer. applyRequest adds headers and an optional body, and
 * curl feeds header lines and body bytes through onHeader and onData. onDone or onAbandoned then
 * turns the result into an HttpResponse, handed once to the done callback.
 */
#include "HttpTransfer.hpp"

#include "platform/Log.hpp"

namespace net {

HttpTransfer::HttpTransfer(std::string displayAddress, Done done)
    : displayAddress_(std::move(displayAddress))
    , done_(std::move(done)) {}

curl::Error HttpTransfer::applyRequest(const HttpRequest& request) {
    CURLcode code = CURLE_OK;
    for (const auto& [name, value] : request.headers) {
        // A line break would let a value add header fields of its own.
        if (name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            return curl::Error{CURLE_BAD_FUNCTION_ARGUMENT, "Invalid request header field"};
        // Only these two spellings set curl's user agent; any other name goes into the header
        // list.
        if (name == "User-Agent" || name == "user-agent")
            code = easy().set(CURLOPT_USERAGENT, value);
        else
            requestHeaders_.append(name + ": " + value);
        if (code != CURLE_OK) return curl::Error::fromCode(code);
    }
    // The header list exists only after a field has been appended. It is a member so that it lives
    // as long as the handle uses it.
    if (requestHeaders_.get()) code = easy().set(CURLOPT_HTTPHEADER, requestHeaders_.get());
    if (code == CURLE_OK && request.body) {
        // The body is copied into a member because curl keeps only a pointer to POSTFIELDS data.
        requestBody_ = *request.body;
        code = easy().set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requestBody_.size()));
        if (code == CURLE_OK) code = easy().set(CURLOPT_POSTFIELDS, requestBody_.data());
        // A redirect answered to a POST must not replay the body elsewhere.
        if (code == CURLE_OK) code = easy().set(CURLOPT_FOLLOWLOCATION, 0L);
    }
    return curl::Error::fromCode(code);
}

bool HttpTransfer::onHeader(std::string_view line) {
    // Each response of a redirect chain starts with its status line; keep the last one's fields.
    if (line.starts_with("HTTP/"))
        headers_.clear();
    else
        headers_.addLine(line);
    return true;
}

size_t HttpTransfer::onData(std::string_view data) {
    // Returning less than the data size makes curl abort. tooLarge_ then lets onDone report the
    // size limit instead of curl's write error.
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
    // Moving done_ out makes the callback run at most once, even if both onDone and onAbandoned
    // reach here.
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
    // Only status 200 keeps the body. Other 2xx codes are logged and return with no body and no
    // error, and codes outside 200 to 299 carry an error.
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
