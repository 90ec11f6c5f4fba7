/*
 * Runs on the worker thread and writes a download's body into a part file that is already open,
 * checking the status, the size limit and the announced length at every chunk. onDone picks one
 * failure text in a fixed priority: write error, curl error, status, fsync, close. It then posts
 * the result to State::finish on the main loop.
 */
#include "DownloadTransfer.hpp"

#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace net {

namespace {

// Why an answer of this status is no file; empty for 200, the one answer whose body is the file.
std::string failureForStatus(long status) {
    // For example, 404 gives "HTTP 404", 204 gives "No data (HTTP status 204)", and 200 gives the
    // empty text that means success.
    if (status == 200) return {};
    if (status < 200 || status > 299) return "HTTP " + std::to_string(status);
    return "No data (HTTP status " + std::to_string(status) + ")";
}

} // namespace

// The transfer owns fd from here on; closeFile or the destructor closes it.
DownloadTransfer::DownloadTransfer(std::shared_ptr<FileDownload::State> state, int fd)
    : state_(std::move(state))
    , fd_(fd) {}

DownloadTransfer::~DownloadTransfer() {
    closeFile();
}

// Setting fd_ to -1 lets onDone close first and the destructor call again harmlessly; an already
// closed file counts as success.
bool DownloadTransfer::closeFile() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

bool DownloadTransfer::onHeader(std::string_view) {
    return true;
}

size_t DownloadTransfer::onData(std::string_view data) {
    // Only a 200 answer's body is the file. Any other ends the transfer at its first bytes rather
    // than reading a page that nobody shows and that a hostile server need never end.
    if (auto failure = failureForStatus(easy().responseCode()); !failure.empty()) {
        writeError_ = std::move(failure);
        // Returning anything but data.size() makes curl abort with CURLE_WRITE_ERROR; writeError_
        // then outranks curl's generic message in onDone.
        return 0;
    }
    const std::int64_t announced = easy().announcedLength();
    const std::int64_t total = received_ + static_cast<std::int64_t>(data.size());
    // With maxBytes 1000, an announced 2000 fails at the first chunk. Without an announced length,
    // 900 received plus a 200-byte chunk makes 1100 and fails.
    if (state_->maxBytes >= 0 && (announced > state_->maxBytes || total > state_->maxBytes)) {
        writeError_ =
            "The file is larger than the download limit of " + std::to_string(state_->maxBytes) + " bytes";
        return 0;
    }
    // announced is -1 when no length was announced, which skips this check.
    if (announced >= 0 && total > announced) {
        writeError_ = "The server sent more than the " + std::to_string(announced) + " bytes it announced";
        return 0;
    }
    size_t written = 0;
    // write may take only part of the chunk, so loop until every byte is written; an interrupted
    // call is retried.
    while (written < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeError_ = std::string("Cannot write the downloaded file: ") + std::strerror(errno);
            return 0;
        }
        written += static_cast<size_t>(n);
    }
    // Counted only after the whole chunk is written, so progress never reports bytes that are not
    // in the file.
    received_ += static_cast<std::int64_t>(data.size());
    FileDownload::State::reportProgress(state_, received_, announced);
    return data.size();
}

void DownloadTransfer::onDone(const curl::Error& error) {
    const long status = easy().responseCode();
    // Answers in 2xx other than 200 are logged, as the client does for its requests.
    if (status > 200 && status <= 299) platform::logf("HTTP Code = %d", static_cast<int>(status));
    std::string failure;
    if (!writeError_.empty()) {
        failure = writeError_;
    } else if (error.failed()) {
        failure = error.message;
    } else if (status != 200) {
        failure = failureForStatus(status);
    } else if (::fsync(fd_) != 0) {
        failure = std::string("Cannot write the downloaded file: ") + std::strerror(errno);
    }
    // A close failure is reported only when no earlier failure already explains the outcome.
    if (!closeFile() && failure.empty())
        failure = std::string("Cannot write the downloaded file: ") + std::strerror(errno);
    // The posted copy of state_ keeps State alive until finish has run on the main loop.
    platform::post([state = state_, failure] { state->finish(failure); });
}

} // namespace net
