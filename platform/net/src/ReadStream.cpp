#include "net/ReadStream.hpp"

#include "net/HttpOptions.hpp"
#include "net/curl/Slist.hpp"
#include "net/curl/Transfer.hpp"
#include "net/curl/Worker.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/socket.h>

namespace net {
namespace {

// A live stream has no end to wait for, but a server that sends nothing for this long is gone.
constexpr double kStreamStallTimeout = 60;
constexpr double kStreamConnectTimeout = 15;
// A live stream comes in many small sends (a server passes on each few frames as they are made):
// read one by one, each wakes the transfer thread and the player's. The socket is told to wake its
// reader only once about this much of the stream's time has arrived, measured over a window; the
// end of the stream or an error still wake it at once.
constexpr double kBatchSeconds = 0.25;
constexpr double kRateWindowSeconds = 2;
constexpr std::size_t kMaxBatchBytes = 16 * 1024;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// "HTTP/1.1 200 OK", "ICY 200 OK": the three digits after the first blank.
long statusOf(std::string_view line) {
    auto blank = line.find(' ');
    if (blank == std::string_view::npos || line.size() < blank + 4) return 0;
    long code = 0;
    for (std::size_t i = blank + 1; i < blank + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

ReadStream::Failure failureOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return ReadStream::Failure::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return ReadStream::Failure::Tls;
    case CURLE_OPERATION_TIMEDOUT:
        return ReadStream::Failure::Timeout;
    case CURLE_TOO_MANY_REDIRECTS:
        return ReadStream::Failure::TooManyRedirects;
    default:
        return ReadStream::Failure::Transfer;
    }
}

bool isSuccess(long status) {
    return status >= 200 && status < 300;
}

// curl's own reading of the address decides, so that what is checked is what is fetched.
bool isHttpAddress(const std::string& url) {
    CURLU* handle = curl_url();
    if (!handle) return false;
    bool ok = false;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            ok = (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && host[0] != '\0';
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(handle);
    return ok;
}

} // namespace

struct ReadStream::Shared {
    std::mutex mutex;
    ReadStream* owner = nullptr;
    std::string url;
    HttpOptions options;
    curl::Slist requestHeaders; // until open() hands them to the transfer
    bool follow = true;
    Client client;
    Deliver deliver;
    Status status = Status::NotOpen;
    std::shared_ptr<Download> transfer;

    std::vector<std::uint8_t> buffer;
    std::size_t readOffset = 0;
    bool transferPaused = false;
    bool eventPending = false;
    bool ended = false;
    bool failed = false;
    bool endReported = false;
    bool errorReported = false;
    std::string errorText;
    Failure failure = Failure::None;
    long statusCode = 0;
    HttpHeaders headers;
    bool headersComplete = false;

    std::size_t buffered() const { return buffer.size() - readOffset; }
    bool eventDue() const {
        return buffered() > 0 || (failed && !errorReported) || (ended && !endReported && !failed);
    }
    void fail(Failure kind, std::string text) {
        if (failed) return;
        failed = true;
        failure = kind;
        errorText = std::move(text);
    }
};

class ReadStream::Download final : public curl::Transfer {
public:
    explicit Download(std::weak_ptr<Shared> shared)
        : shared_(std::move(shared)) {}

    // The lists the easy handle points to. They live as long as the transfer, not the stream: the
    // worker lets go of a closed stream's transfer only in its next round, and may read an answer
    // in this one.
    curl::Slist requestHeaders;
    curl::Slist statusAliases;

protected:
    bool onHeader(std::string_view line) override {
        auto shared = shared_.lock();
        if (!shared) return false;
        std::lock_guard lock(shared->mutex);
        if (shared->status == Status::Closed) return false;
        if (startsWith(line, "HTTP/") || startsWith(line, "ICY ")) {
            // Each response of a redirect chain starts again; the final one is what counts.
            shared->headers.clear();
            shared->headersComplete = false;
            shared->statusCode = statusOf(line);
            return true;
        }
        if (line == "\r\n" || line == "\n") {
            shared->headersComplete = true;
            return true;
        }
        shared->headers.addLine(line);
        return true;
    }

    size_t onData(std::string_view data) override {
        auto shared = shared_.lock();
        if (!shared) return 0;
        std::lock_guard lock(shared->mutex);
        if (shared->status == Status::Closed) return 0;
        // The body of an error answer is never audio.
        if (!isSuccess(shared->statusCode)) {
            shared->fail(Failure::HttpStatus, "HTTP status " + std::to_string(shared->statusCode));
            ReadStream::schedule(*shared);
            return 0;
        }
        if (shared->buffered() >= kHighWater) {
            shared->transferPaused = true;
            return Pause;
        }
        if (shared->readOffset > 0 && shared->readOffset >= shared->buffer.size() / 2) {
            shared->buffer.erase(shared->buffer.begin(),
                                 shared->buffer.begin() + std::ptrdiff_t(shared->readOffset));
            shared->readOffset = 0;
        }
        shared->buffer.insert(shared->buffer.end(), data.begin(), data.end());
        ReadStream::schedule(*shared);
        batchReads(data.size());
        return data.size();
    }

    void onDone(const curl::Error& error) override {
        auto shared = shared_.lock();
        if (!shared) return;
        std::lock_guard lock(shared->mutex);
        if (error.failed())
            shared->fail(failureOf(error.code), error.message);
        else if (!isSuccess(shared->statusCode))
            shared->fail(Failure::HttpStatus, "HTTP status " + std::to_string(shared->statusCode));
        else
            shared->ended = true;
        ReadStream::schedule(*shared);
    }

    void onAbandoned() override {
        auto shared = shared_.lock();
        if (!shared) return;
        std::lock_guard lock(shared->mutex);
        shared->fail(Failure::Transfer, "the transfer was abandoned");
        ReadStream::schedule(*shared);
    }

private:
    // On the transfer thread, after each read of the body: sets the socket's low-water mark to the
    // bytes of kBatchSeconds at the rate of the last window (the first window holds the server's
    // burst, which only makes the first mark larger, up to kMaxBatchBytes).
    void batchReads(std::size_t bytes) {
        const auto now = std::chrono::steady_clock::now();
        if (windowBytes_ == 0 && windowStart_ == std::chrono::steady_clock::time_point{}) windowStart_ = now;
        windowBytes_ += bytes;
        const double seconds = std::chrono::duration<double>(now - windowStart_).count();
        if (seconds < kRateWindowSeconds) return;
        const auto mark = std::clamp<std::size_t>(std::size_t(double(windowBytes_) / seconds * kBatchSeconds),
                                                  1, kMaxBatchBytes);
        windowStart_ = now;
        windowBytes_ = 0;
        if (mark == lowWater_) return;
        if (socket_ == CURL_SOCKET_BAD) return;
        const int value = int(mark);
        if (setsockopt(socket_, SOL_SOCKET, SO_RCVLOWAT, &value, sizeof value) == 0) lowWater_ = mark;
    }

public:
    // curl's socket callback: the socket of the connection (of the last one after a redirect).
    static int noteSocket(void* self, curl_socket_t socket, curlsocktype) {
        auto* download = static_cast<Download*>(self);
        download->socket_ = socket;
        download->lowWater_ = 1; // a new socket starts without a mark
        return CURL_SOCKOPT_OK;
    }

private:
    std::weak_ptr<Shared> shared_;
    curl_socket_t socket_ = CURL_SOCKET_BAD; // the transfer thread's
    std::chrono::steady_clock::time_point windowStart_{};
    std::size_t windowBytes_ = 0;
    std::size_t lowWater_ = 1;
};

std::shared_ptr<ReadStream> ReadStream::create(const std::string& url) {
    if (!isHttpAddress(url)) return nullptr;
    return std::shared_ptr<ReadStream>(new ReadStream(url));
}

ReadStream::ReadStream(std::string url)
    : shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    shared_->url = std::move(url);
    shared_->options.totalTimeout = 0;
    shared_->options.stallTimeout = kStreamStallTimeout;
    shared_->options.connectTimeout = kStreamConnectTimeout;
    shared_->options.maxRedirects = kMaxRedirects;
}

ReadStream::~ReadStream() {
    close();
}

bool ReadStream::setHeader(std::string_view name, std::string_view value) {
    auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    if (name.empty() || name.find(':') != std::string_view::npos ||
        std::any_of(name.begin(), name.end(), bad) || std::any_of(value.begin(), value.end(), bad))
        return false;
    std::lock_guard lock(shared_->mutex);
    if (shared_->status != Status::NotOpen) return false;
    if (name.size() == 10 && strncasecmp(name.data(), "User-Agent", 10) == 0)
        shared_->options.userAgent = std::string(value);
    else
        shared_->requestHeaders.append(std::string(name) + ": " + std::string(value));
    return true;
}

bool ReadStream::setAutoRedirect(bool follow) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->status != Status::NotOpen) return false;
    shared_->follow = follow;
    return true;
}

void ReadStream::setClient(Client client, Deliver deliver) {
    std::lock_guard lock(shared_->mutex);
    shared_->client = std::move(client);
    shared_->deliver = std::move(deliver);
}

bool ReadStream::open() {
    std::shared_ptr<Download> transfer;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->status != Status::NotOpen) return false;
        transfer = std::make_shared<Download>(shared_);
        auto& easy = transfer->easy();
        curl::Error error = applyHttpOptions(easy, shared_->url, shared_->options);
        CURLcode code = error.code;
        auto set = [&](CURLoption option, auto value) {
            if (code == CURLE_OK) code = easy.set(option, value);
        };
        set(CURLOPT_FOLLOWLOCATION, shared_->follow ? 1L : 0L);
        set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        // A stream's connection is never worth keeping for another request, and it is one of its
        // own: its socket is the one whose low-water mark is set (see batchReads).
        set(CURLOPT_FORBID_REUSE, 1L);
        set(CURLOPT_FRESH_CONNECT, 1L);
        // Internet radio servers answer with this status line in place of HTTP's.
        transfer->statusAliases.append("ICY 200 OK");
        set(CURLOPT_HTTP200ALIASES, transfer->statusAliases.get());
        set(CURLOPT_SOCKOPTFUNCTION, &Download::noteSocket);
        set(CURLOPT_SOCKOPTDATA, static_cast<void*>(transfer.get()));
        transfer->requestHeaders = std::move(shared_->requestHeaders);
        if (transfer->requestHeaders.get()) set(CURLOPT_HTTPHEADER, transfer->requestHeaders.get());
        if (code != CURLE_OK) {
            shared_->status = Status::Error;
            shared_->fail(Failure::Transfer, curl::Error::fromCode(code).message);
            return false;
        }
        shared_->transfer = transfer;
        shared_->status = Status::Open;
    }
    curl::Worker::shared().submit(transfer);
    return true;
}

void ReadStream::close() {
    std::shared_ptr<Download> transfer;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->status == Status::Closed) return;
        shared_->status = Status::Closed;
        transfer = std::move(shared_->transfer);
        shared_->buffer.clear();
        shared_->readOffset = 0;
        shared_->client = nullptr;
    }
    if (transfer) curl::Worker::shared().cancel(transfer);
}

bool ReadStream::hasBytesAvailable() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->buffered() > 0;
}

long ReadStream::read(std::uint8_t* buffer, std::size_t max) {
    std::shared_ptr<Download> resume;
    long count = 0;
    {
        std::lock_guard lock(shared_->mutex);
        auto& s = *shared_;
        if (s.buffered() > 0) {
            std::size_t n = std::min(max, s.buffered());
            std::memcpy(buffer, s.buffer.data() + s.readOffset, n);
            s.readOffset += n;
            if (s.buffered() == 0) {
                s.buffer.clear();
                s.readOffset = 0;
            }
            if (s.transferPaused && s.buffered() < kLowWater) {
                s.transferPaused = false;
                resume = s.transfer;
            }
            count = long(n);
            if (s.eventDue()) schedule(s);
        } else if (s.failed) {
            count = -1;
        }
    }
    if (resume) curl::Worker::shared().resume(resume);
    return count;
}

ReadStream::Status ReadStream::status() const {
    std::lock_guard lock(shared_->mutex);
    auto& s = *shared_;
    if (s.status == Status::Open) {
        if (s.failed && s.errorReported) return Status::Error;
        if (s.ended && s.endReported) return Status::AtEnd;
    }
    return s.status;
}

std::string ReadStream::errorText() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->errorText;
}

ReadStream::Failure ReadStream::failure() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->failure;
}

long ReadStream::statusCode() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->statusCode;
}

HttpHeaders ReadStream::responseHeaders() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->headers;
}

bool ReadStream::headersComplete() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->headersComplete;
}

std::string ReadStream::url() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->url;
}

// Under the shared mutex: one event at a time waits on the consumer's loop.
void ReadStream::schedule(Shared& shared) {
    if (shared.eventPending || !shared.deliver || shared.status == Status::Closed) return;
    shared.eventPending = true;
    std::weak_ptr<Shared> weak = shared.owner->shared_;
    shared.deliver([weak] { deliverEvent(weak); });
}

// On the consumer's thread.
void ReadStream::deliverEvent(const std::weak_ptr<Shared>& weak) {
    auto shared = weak.lock();
    if (!shared) return;
    Event event{};
    Client client;
    ReadStream* owner = nullptr;
    {
        std::lock_guard lock(shared->mutex);
        shared->eventPending = false;
        if (shared->status == Status::Closed) return;
        if (shared->buffered() > 0) {
            event = Event::HasBytesAvailable;
        } else if (shared->failed && !shared->errorReported) {
            shared->errorReported = true;
            event = Event::ErrorOccurred;
        } else if (shared->ended && !shared->endReported) {
            shared->endReported = true;
            event = Event::EndEncountered;
        } else {
            return;
        }
        client = shared->client;
        owner = shared->owner;
    }
    // A read offers what is left (see read()); a client that read nothing is offered bytes again
    // only when more arrive, so that a client that has stopped reading is not called in a loop.
    if (client) client(owner, event);
}

} // namespace net
