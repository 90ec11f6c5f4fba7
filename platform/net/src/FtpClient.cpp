/*
 * Uploads local files over FTP one at a time from a queue held in a shared State, and reports to a
 * delegate on the main loop. Requests wait in the queue until startProcessingRequests. next() then
 * builds the address, opens the file and hands an FtpUploadTransfer to the curl worker. The
 * transfer's posts come back through progress() and finish(), and finish starts the next request.
 * Every report carries the serial of its transfer, and each cancel bumps the serial so that
 * reports still in flight are dropped.
 */
#include "net/FtpClient.hpp"

#include "FtpState.hpp"
#include "FtpUploadTransfer.hpp"
#include "net/curl/Global.hpp"
#include "net/curl/Worker.hpp"
#include "platform/RunLoop.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {

namespace {

// Gives requests added without an identifier a random GLib UUID string; the GLib buffer is freed
// once it has been copied.
std::string freshIdentifier() {
    gchar* uuid = g_uuid_string_random();
    std::string identifier(uuid);
    g_free(uuid);
    return identifier;
}

} // namespace

// Does nothing while a request is current or processing is off. An empty queue turns processing
// off, so requests added later wait for another startProcessingRequests.
void FtpClient::State::next() {
    if (current || !processing) return;
    if (queue.empty()) {
        processing = false;
        return;
    }
    current = std::move(queue.front());
    queue.pop_front();
    lastFraction = -1;
    const FtpUploadRequest request = *current;
    // The start is reported before anything of the transfer: posts run in order.
    platform::post([weak = weak_from_this(), serialAtStart = serial + 1, request] {
        auto self = weak.lock();
        if (!self || self->serial != serialAtStart || !self->delegate) return;
        self->delegate->didStartRequest(request);
    });
    ++serial;

    FtpError error;
    const auto address = ftpAddress(login.server, request.remotePath, error);
    if (!address) {
        fail(error);
        return;
    }
    // The file must open and be a regular file; its fstat size becomes the announced upload length
    // and the denominator of progress.
    const int fd = ::open(request.localPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        fail(FtpError::withCode(FtpError::DataMissing, "cannot open the local file: " + reason));
        return;
    }
    curl::ensureGlobalInit();
    transfer = std::make_shared<FtpUploadTransfer>(weak_from_this(), serial, fd, info.st_size);
    const curl::Error configured = transfer->configure(*address, login, options);
    if (configured.failed()) {
        transfer.reset();
        fail(FtpError::withCode(FtpError::CannotOpenStream, configured.message));
        return;
    }
    curl::Worker::shared().submit(transfer);
}

void FtpClient::State::progress(std::uint64_t from) {
    if (from != serial || !transfer || !current) return;
    // Cleared before reading, so that bytes sent from here on post again.
    transfer->progressDelivered();
    const auto size = transfer->size();
    // Example: 250 of 1000 bytes gives 0.25, and an empty file counts as 1.0. Only rising
    // fractions reach the delegate; lastFraction starts at -1, so the first one always does.
    const float fraction = size > 0 ? static_cast<float>(static_cast<double>(transfer->sentBytes().load()) /
                                                         static_cast<double>(size))
                                    : 1.0f;
    if (fraction <= lastFraction) return;
    lastFraction = fraction;
    if (delegate) delegate->didCompletePercent(fraction, *current);
}

void FtpClient::State::finish(std::uint64_t from, const std::optional<FtpError>& error) {
    // The request is moved out and current and transfer are cleared before any report, so the
    // delegate may queue or cancel from inside its callbacks.
    if (from != serial || !current) return;
    const FtpUploadRequest request = std::move(*current);
    current.reset();
    transfer.reset();
    // Held through the reports: the delegate may drop the client from inside one.
    auto keep = shared_from_this();
    if (error) {
        if (delegate) delegate->didFailRequest(request, *error);
    } else {
        // A success always ends with a 1.0 report. The second check skips the completion if the
        // delegate cancelled during that report, since a cancel bumps the serial.
        if (lastFraction < 1 && delegate) delegate->didCompletePercent(1.0f, request);
        if (serial == from && delegate) delegate->didCompleteUploadRequest(request);
    }
    next();
}

void FtpClient::State::fail(const FtpError& error) {
    // A request that cannot even start fails on the loop like any other, after its start; it stays
    // current until then, so that nothing overtakes it.
    platform::post([weak = weak_from_this(), failed = serial, error] {
        if (auto self = weak.lock()) self->finish(failed, error);
    });
}

void FtpClient::State::cancelAll() {
    queue.clear();
    current.reset();
    if (transfer) curl::Worker::shared().cancel(transfer);
    transfer.reset();
    processing = false;
    // Reports already posted for the dropped requests find a newer serial and do nothing.
    ++serial;
}

// Removes every queued request with this identifier. Only a matching current request has its
// transfer cancelled, the serial bumped and the next request started.
void FtpClient::State::cancel(const std::string& identifier) {
    std::erase_if(queue, [&](const FtpUploadRequest& r) { return r.identifier == identifier; });
    if (!current || current->identifier != identifier) return;
    current.reset();
    if (transfer) curl::Worker::shared().cancel(transfer);
    transfer.reset();
    ++serial;
    next();
}

FtpClient::FtpClient(FtpLogin login, FtpOptions options)
    : state_(std::make_shared<State>()) {
    state_->login = std::move(login);
    state_->options = std::move(options);
}

// The delegate is cleared first because finish keeps the state alive while it reports. A client
// destroyed from a delegate callback thus leaves a state that cannot call back.
FtpClient::~FtpClient() {
    state_->delegate = nullptr;
    state_->cancelAll();
}

void FtpClient::setDelegate(FtpClientDelegate* delegate) {
    state_->delegate = delegate;
}

const FtpLogin& FtpClient::login() const {
    return state_->login;
}

std::string FtpClient::addRequestForUploadingFile(const std::string& localPath, const std::string& remotePath,
                                                  const std::string& identifier) {
    // Duplicate identifiers are accepted; the returned identifier is what cancelRequest matches
    // against.
    FtpUploadRequest request{identifier.empty() ? freshIdentifier() : identifier, localPath, remotePath};
    state_->queue.push_back(request);
    return request.identifier;
}

void FtpClient::startProcessingRequests() {
    state_->processing = true;
    state_->next();
}

void FtpClient::cancelAllRequests() {
    state_->cancelAll();
}

void FtpClient::cancelRequest(const std::string& identifier) {
    state_->cancel(identifier);
}

size_t FtpClient::requestCount() const {
    return state_->queue.size() + (state_->current ? 1 : 0);
}

} // namespace net
