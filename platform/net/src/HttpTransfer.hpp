#pragma once
// A GET whose whole body is kept in memory, turned into an HttpResponse under the client's rules.

#include "net/HttpRequest.hpp"
#include "net/HttpResponse.hpp"
#include "net/curl/Error.hpp"
#include "net/curl/Slist.hpp"
#include "net/curl/Transfer.hpp"

#include <functional>
#include <string>

namespace net {

class HttpTransfer : public curl::Transfer {
public:
    // Bodies above this are refused: every in-memory response of the client is a document or a
    // picture, far below it.
    static constexpr size_t MaxBodyBytes = 32u << 20;

    // done runs on the worker thread, at most once.
    using Done = std::function<void(HttpResponse)>;
    HttpTransfer(std::string displayAddress, Done done);
    // When the worker stops at exit, done hears of it with an error only if set; main-loop
    // requests must not post into a loop that may be gone.
    void setReportAbandoned(bool report) { reportAbandoned_ = report; }
    // The request's header fields and body; the transfer keeps both alive while curl reads them.
    // Call after the shared options are applied.
    curl::Error applyRequest(const HttpRequest& request);

protected:
    bool onHeader(std::string_view line) override;
    size_t onData(std::string_view data) override;
    void onDone(const curl::Error& error) override;
    void onAbandoned() override;

private:
    void finish(HttpResponse response);

    std::string displayAddress_;
    Done done_;
    HttpHeaders headers_;
    std::string body_;
    curl::Slist requestHeaders_;
    std::string requestBody_;
    bool tooLarge_ = false;
    bool reportAbandoned_ = false;
};

// Applies the status rules to a transfer that ended: statuses outside 200..299 are failures, any
// 2xx but 200 is logged "HTTP Code = %d" and carries no data.
HttpResponse makeResponse(long status, HttpHeaders headers, std::string body,
                          const std::string& displayAddress);

} // namespace net
