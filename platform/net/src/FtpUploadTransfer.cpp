#include "FtpUploadTransfer.hpp"

#include "platform/RunLoop.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace net {

namespace {

// Rounds up: 0.0004 s still gives 1 ms, and 1.5 s gives 1500 ms.
long milliseconds(double seconds) {
    return static_cast<long>(std::ceil(seconds * 1000));
}

// A time-out of 0 would mean "none" to curl; a server must never keep an upload waiting for ever.
constexpr double ShortestTimeout = 1;

// Lower-cases ASCII only, enough for "FTP" and "ftp" to compare equal as schemes.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Percent-escapes one path segment, so characters such as spaces become %20 in the address.
std::string escapeSegment(const std::string& segment) {
    char* escaped = curl_easy_escape(nullptr, segment.data(), static_cast<int>(segment.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

} // namespace

std::optional<std::string> ftpAddress(const std::string& server, const std::string& remotePath,
                                      FtpError& error) {
    const auto first = server.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        error = FtpError::withCode(FtpError::HostnameMissing);
        return std::nullopt;
    }
    std::string base = server.substr(first, server.find_last_not_of(" \t\r\n") - first + 1);
    const auto scheme = base.find("://");
    if (scheme == std::string::npos) {
        base = "ftp://" + base;
    } else {
        const std::string name = lower(base.substr(0, scheme));
        if (name != "ftp" && name != "ftps") {
            error = FtpError::withCode(FtpError::CannotOpenStream, "not an FTP address: " + name + "://");
            return std::nullopt;
        }
    }
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    std::string address = base;
    size_t start = 0;
    while (true) {
        const auto end = remotePath.find('/', start);
        const std::string segment = remotePath.substr(start, end == std::string::npos ? end : end - start);
        // A leading, trailing or doubled slash in remotePath makes an empty segment and is refused
        // like "." and "..".
        if (segment.empty() || segment == "." || segment == "..") {
            error = FtpError::withCode(553, "remote path has an empty, \".\" or \"..\" segment");
            return std::nullopt;
        }
        address += "/" + escapeSegment(segment);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return address;
}

FtpUploadTransfer::FtpUploadTransfer(std::weak_ptr<FtpClient::State> state, std::uint64_t serial, int fd,
                                     std::int64_t size)
    : state_(std::move(state))
    , serial_(serial)
    , fd_(fd)
    , size_(size) {}

FtpUploadTransfer::~FtpUploadTransfer() {
    if (fd_ >= 0) ::close(fd_);
}

curl::Error FtpUploadTransfer::configure(const std::string& url, const FtpLogin& login,
                                         const FtpOptions& options) {
    CURLcode code = CURLE_OK;
    // Stops setting options after the first one curl rejects, and keeps that code for the returned
    // error.
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) code = easy().set(option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size_));
    set(CURLOPT_READFUNCTION, &FtpUploadTransfer::readCallback);
    set(CURLOPT_READDATA, this);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &FtpUploadTransfer::progressCallback);
    set(CURLOPT_XFERINFODATA, this);
    if (!login.user.empty()) {
        set(CURLOPT_USERNAME, login.user.c_str());
        set(CURLOPT_PASSWORD, login.password.c_str());
    }
    // Passive mode (EPSV, then PASV), connecting to the control connection's address whatever the
    // PASV reply names.
    set(CURLOPT_FTP_USE_EPSV, 1L);
    set(CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // AUTH TLS when the server offers it; a server that offers it must prove who it is.
    set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    set(CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) set(CURLOPT_CAINFO, options.caFile.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds(std::max(options.connectTimeout, ShortestTimeout)));
    set(CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, std::lround(options.responseTimeout)));
    // curl aborts when less than 1 byte per second moves for stallTimeout seconds, rounded and at
    // least 1. A value of 0 or less sets no stall limit.
    if (options.stallTimeout > 0) {
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(options.stallTimeout)));
    }
    return curl::Error::fromCode(code);
}

size_t FtpUploadTransfer::readCallback(char* buffer, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<FtpUploadTransfer*>(self);
    while (true) {
        // Returns up to size*count bytes, and 0 at end of file ends the upload. An interrupted
        // read is retried; any other error is flagged and aborts the transfer.
        const ssize_t n = ::read(transfer->fd_, buffer, size * count);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno == EINTR) continue;
        transfer->readFailed_ = true;
        return CURL_READFUNC_ABORT;
    }
}

int FtpUploadTransfer::progressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto* transfer = static_cast<FtpUploadTransfer*>(self);
    // Runs on the worker. Only a rising count is kept, and an empty file reports nothing here,
    // leaving its 1.0 to finish.
    if (sent <= transfer->sent_.load() || transfer->size_ <= 0) return 0;
    transfer->sent_ = sent;
    // The exchange lets only one report wait on the main loop at a time. progress() clears the
    // flag and then reads the latest count, so counts coalesce instead of piling up.
    if (transfer->progressPosted_.exchange(true)) return 0;
    platform::post([state = transfer->state_, serial = transfer->serial_] {
        if (auto locked = state.lock()) locked->progress(serial);
    });
    return 0;
}

size_t FtpUploadTransfer::onData(std::string_view data) {
    // An upload receives no body; directory listings are never asked for.
    return data.size();
}

void FtpUploadTransfer::onDone(const curl::Error& error) {
    std::optional<FtpError> failure;
    // A failed local read is reported first, since curl itself only sees an abort. Otherwise the
    // server's last reply code goes to fromCurl, which uses it when it is a 4xx or 5xx.
    if (readFailed_)
        failure = FtpError::withCode(FtpError::DataMissing, "cannot read the local file");
    else if (error.failed())
        failure = FtpError::fromCurl(error.code, easy().responseCode(), error.message);
    platform::post([state = state_, serial = serial_, failure] {
        if (auto locked = state.lock()) locked->finish(serial, failure);
    });
}

} // namespace net
