#pragma once
// GET requests of the client (and POSTs, for a request with a body) on the shared curl worker. Statuses
// 200..299 are answers and any other status a failure; of the answers only 200 carries data (others are
// logged "HTTP Code = %d"). Completions run on the main loop, never inline; a cancelled request calls
// nothing.

#include "net/HttpOptions.hpp"
#include "net/HttpRequest.hpp"
#include "net/HttpResponse.hpp"
#include "net/RequestHandle.hpp"
#include "net/ResponseCache.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    explicit HttpClient(std::string baseAddress = {}, HttpOptions options = {});
    // Cancels the requests still running.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The client without a base address. Tests can install a replacement (nullptr: the default).
    static HttpClient& shared();
    static void setShared(std::shared_ptr<HttpClient> client);

    // Any thread. The completion runs on the main loop.
    RequestHandle get(HttpRequest request, Completion completion);
    // Blocks its caller until the whole response or a failure: the same rules, and a total time-out
    // always set. Any thread but the curl worker.
    HttpResponse fetch(const HttpRequest& request);

    // Base, relative address and query joined.
    std::string addressFor(const HttpRequest& request) const;
    const std::string& baseAddress() const { return baseAddress_; }
    const HttpOptions& options() const { return options_; }
    // Where ReturnCacheDataElseLoad requests look; ResponseCache::shared() unless set.
    void setResponseCache(std::shared_ptr<ResponseCache> cache);

private:
    std::shared_ptr<ResponseCache> responseCache() const;
    HttpOptions optionsFor(const HttpRequest& request) const;
    void track(const std::shared_ptr<RequestHandle::State>& state);

    std::string baseAddress_;
    HttpOptions options_;
    mutable std::mutex mutex_;
    std::shared_ptr<ResponseCache> cache_;
    std::vector<std::weak_ptr<RequestHandle::State>> requests_;
};

} // namespace net
