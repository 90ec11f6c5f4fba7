/*
 * Runs HTTP requests either asynchronously through get, whose completion is posted back, or
 * blocking through fetch. Each request's address is built from the base address and its
 * parameters, then routed. http and https go to the curl worker through an HttpTransfer, file
 * addresses without a body are read from the application's resources, and anything else is
 * refused. Responses with data may be stored in a ResponseCache and looked up before the network.
 * The client tracks its requests' states weakly so its destructor can cancel those still alive.
 */
#include "net/HttpClient.hpp"

#include "Address.hpp"
#include "HttpTransfer.hpp"
#include "RequestState.hpp"
#include "net/ResourceFiles.hpp"
#include "net/curl/Worker.hpp"
#include "platform/Dispatch.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"

#include <chrono>
#include <future>

namespace net {

namespace {

// A blocking fetch waits this much beyond its time-outs before it gives up on the worker.
constexpr double FetchGrace = 5;

enum class Route { Network, ResourceFile, Refused };

Route routeFor(const std::string& address, const HttpRequest& request) {
    auto url = platform::Url::parse(address);
    if (!url) return Route::Refused;
    if (url->scheme == "http" || url->scheme == "https") return Route::Network;
    // Resource files are read, never written to.
    if (url->scheme == "file" && !request.body) return Route::ResourceFile;
    return Route::Refused;
}

HttpResponse refused(const std::string& address) {
    HttpResponse response;
    response.error = "Unsupported address (" + displayAddress(address) + ")";
    return response;
}

HttpResponse readResourceFile(const std::string& address) {
    HttpResponse response;
    auto path = resourcePathForAddress(address);
    if (!path) {
        response.error = "No such file among the application's resources (" + displayAddress(address) + ")";
        return response;
    }
    auto bytes = platform::readFile(*path);
    // Resource files beyond the transfer's body limit are refused, just as a network body of that
    // size would be.
    if (!bytes || bytes->size() > HttpTransfer::MaxBodyBytes) {
        response.error = "Cannot read resource file (" + displayAddress(address) + ")";
        return response;
    }
    response.status = 200;
    response.body = std::move(*bytes);
    return response;
}

// Guards sharedClient. shared() creates a default client on first use, and setShared replaces it.
std::mutex sharedMutex;
std::shared_ptr<HttpClient> sharedClient;

} // namespace

HttpClient::HttpClient(std::string baseAddress, HttpOptions options)
    : baseAddress_(std::move(baseAddress))
    , options_(std::move(options)) {}

HttpClient::~HttpClient() {
    // The list is taken out under the lock and cancelled outside it, so no cancel runs while
    // mutex_ is held.
    std::vector<std::weak_ptr<RequestHandle::State>> requests;
    {
        std::lock_guard lock(mutex_);
        requests.swap(requests_);
    }
    for (auto& weak : requests)
        if (auto state = weak.lock()) state->cancel();
}

HttpClient& HttpClient::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedClient) sharedClient = std::make_shared<HttpClient>();
    return *sharedClient;
}

void HttpClient::setShared(std::shared_ptr<HttpClient> client) {
    std::lock_guard lock(sharedMutex);
    sharedClient = std::move(client);
}

std::string HttpClient::addressFor(const HttpRequest& request) const {
    // Example: url "a/b?x=1" whose parameters build "y=2" becomes "a/b?x=1&y=2", resolved against
    // the base address when there is one.
    std::string address =
        baseAddress_.empty() ? request.url : platform::resolveUrl(baseAddress_, request.url);
    const std::string query = platform::buildQuery(request.parameters);
    if (!query.empty()) address += (address.find('?') == std::string::npos ? "?" : "&") + query;
    return address;
}

void HttpClient::setResponseCache(std::shared_ptr<ResponseCache> cache) {
    std::lock_guard lock(mutex_);
    cache_ = std::move(cache);
}

// Falls back to the process-wide cache when none was set for this client.
std::shared_ptr<ResponseCache> HttpClient::responseCache() const {
    {
        std::lock_guard lock(mutex_);
        if (cache_) return cache_;
    }
    return ResponseCache::shared();
}

HttpOptions HttpClient::optionsFor(const HttpRequest& request) const {
    HttpOptions options = options_;
    // A request time-out of 0 or less keeps the client's total time-out.
    if (request.timeout > 0) options.totalTimeout = request.timeout;
    return options;
}

void HttpClient::track(const std::shared_ptr<RequestHandle::State>& state) {
    std::lock_guard lock(mutex_);
    // Expired entries are pruned on each add, so the list does not grow with finished requests.
    std::erase_if(requests_, [](const auto& weak) { return weak.expired(); });
    requests_.push_back(state);
}

namespace {

// Starts the transfer on the worker; done runs on the worker thread with the final response.
// A blocking caller also hears of a transfer abandoned at exit; a main-loop caller does not.
void startTransfer(const std::string& address, const HttpRequest& request, const HttpOptions& options,
                   const std::shared_ptr<ResponseCache>& cache,
                   const std::shared_ptr<RequestHandle::State>& state, HttpTransfer::Done done,
                   bool reportAbandoned = false) {
    // A response is stored only when it has data and a cache was passed in.
    auto transfer = std::make_shared<HttpTransfer>(displayAddress(address),
                                                   [address, cache, done](HttpResponse response) {
                                                       if (cache && response.hasData())
                                                           cache->store(address, response);
                                                       done(std::move(response));
                                                   });
    transfer->setReportAbandoned(reportAbandoned);
    auto error = applyHttpOptions(transfer->easy(), address, options);
    if (!error.failed()) error = transfer->applyRequest(request);
    // A configuration error is delivered at once on the calling thread, and no transfer is
    // started.
    if (error.failed()) {
        HttpResponse response;
        response.error = error.message + " (" + displayAddress(address) + ")";
        done(std::move(response));
        return;
    }
    auto& worker = curl::Worker::shared();
    // Attaching lets the request's state cancel the transfer on the worker later.
    if (state) state->attach(transfer, worker);
    worker.submit(std::move(transfer));
}

} // namespace

RequestHandle HttpClient::get(HttpRequest request, Completion completion) {
    auto state = std::make_shared<RequestHandle::State>(std::move(completion));
    track(state);
    const std::string address = addressFor(request);
    switch (routeFor(address, request)) {
    case Route::Refused:
        postResponse(state, refused(address));
        return RequestHandle(state);
    case Route::ResourceFile:
        platform::dispatchBackground([state, address] { postResponse(state, readResourceFile(address)); });
        return RequestHandle(state);
    case Route::Network:
        break;
    }
    auto deliver = [state](HttpResponse response) { postResponse(state, std::move(response)); };
    const HttpOptions options = optionsFor(request);
    // Requests with a body or with ReloadIgnoringCache bypass the cache in both directions:
    // nothing is looked up, and with a null cache nothing is stored.
    if (request.cachePolicy == CachePolicy::ReloadIgnoringCache || request.body) {
        startTransfer(address, request, options, nullptr, state, std::move(deliver));
        return RequestHandle(state);
    }
    // The stored response is read off the main thread; a miss goes on to the network from there.
    platform::dispatchBackground(
        [state, address, request, options, cache = responseCache(), deliver]() mutable {
            // A request cancelled before this runs goes no further, neither reading the cache nor
            // starting a transfer.
            if (!state->active()) return;
            if (auto stored = cache->lookup(address)) return deliver(std::move(*stored));
            startTransfer(address, request, options, cache, state, std::move(deliver));
        });
    return RequestHandle(state);
}

HttpResponse HttpClient::fetch(const HttpRequest& request) {
    const std::string address = addressFor(request);
    auto& worker = curl::Worker::shared();
    // On the worker thread the wait below could never be answered, so the fetch returns an error
    // at once.
    if (worker.isWorkerThread()) {
        platform::log("Error: a blocking fetch on the network thread would never end");
        HttpResponse response;
        response.error = "Blocking fetch on the network thread (" + displayAddress(address) + ")";
        return response;
    }
    switch (routeFor(address, request)) {
    case Route::Refused:
        return refused(address);
    case Route::ResourceFile:
        return readResourceFile(address);
    case Route::Network:
        break;
    }
    std::shared_ptr<ResponseCache> cache;
    // Only ReturnCacheDataElseLoad reads the cache here, whereas get reads it for every policy
    // except ReloadIgnoringCache.
    if (request.cachePolicy == CachePolicy::ReturnCacheDataElseLoad && !request.body) {
        cache = responseCache();
        if (auto stored = cache->lookup(address)) return std::move(*stored);
    }
    HttpOptions options = optionsFor(request);
    // A blocking fetch always has a total time-out; when none is set, the default HttpOptions
    // value is used.
    if (options.totalTimeout <= 0) options.totalTimeout = HttpOptions{}.totalTimeout;

    auto promise = std::make_shared<std::promise<HttpResponse>>();
    auto future = promise->get_future();
    // The state has no completion; it exists so the transfer can be cancelled if the wait below
    // gives up.
    auto state = std::make_shared<RequestHandle::State>(nullptr);
    startTransfer(
        address, request, options, cache, state,
        [promise](HttpResponse response) { promise->set_value(std::move(response)); }, true);
    // Example: a 10 s connect and 30 s total time-out give a wait of 45 s.
    const auto limit =
        std::chrono::duration<double>(options.connectTimeout + options.totalTimeout + FetchGrace);
    if (future.wait_for(limit) == std::future_status::ready) return future.get();
    // curl enforces the time-outs; this only guards against a worker that stopped turning.
    state->cancel();
    HttpResponse response;
    response.error = "Request timed out (" + displayAddress(address) + ")";
    return response;
}

} // namespace net
