/*
 * Runs a download into a file. start() creates a uniquely named ".part" file beside the target,
 * holds it, configures a DownloadTransfer and submits it to the shared curl worker. The worker
 * reports progress and the outcome back through tasks posted to the main loop. State::finish is
 * the one end: on success it renames the part file over the target and calls success, otherwise it
 * removes the part file and calls failure. cancel() and the destructor end a download without
 * calling any listener, and the ended flag makes later posted tasks do nothing.
 */
#include "net/FileDownload.hpp"

#include "Address.hpp"
#include "DownloadState.hpp"
#include "DownloadTransfer.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace net {

// Worker thread. The latest counts go into atomics, and exchange lets only the first call of a
// burst post a task; later calls just overwrite the values that the pending task will read.
void FileDownload::State::reportProgress(const std::shared_ptr<State>& self, std::int64_t receivedBytes,
                                         std::int64_t announcedBytes) {
    self->received = receivedBytes;
    self->announced = announcedBytes;
    if (self->progressPosted.exchange(true)) return;
    platform::post([self] {
        // Cleared before reading, so that bytes arriving from here on post again.
        self->progressPosted = false;
        // Skipped once the download is finished or cancelled, so no progress follows success,
        // failure or cancel().
        if (!self->ended) self->deliverProgress();
    });
}

void FileDownload::State::deliverProgress() {
    const std::int64_t bytes = received;
    // If reported is already 500, a late task that reads 500 again calls nothing, so each count is
    // given once and grows.
    if (!progress || bytes <= reported) return;
    reported = bytes;
    progress(bytes, announced);
}

void FileDownload::State::finish(const std::string& error) {
    // A finish posted by onDone after cancel() finds ended set and does nothing.
    if (ended) return;
    ended = true;
    transfer.reset();
    // beforeReplace runs only for a complete file, just before the rename replaces the target.
    if (error.empty() && beforeReplace) beforeReplace();
    // The part file sits in the target's folder, so rename replaces the target in one step.
    if (error.empty() && std::rename(partPath.c_str(), targetPath.c_str()) == 0) {
        partHold.release();
        // The final count is delivered before success, as the listener was promised.
        deliverProgress();
        if (success) success();
        return;
    }
    // An empty error here means the rename failed, and errno is its cause.
    const std::string reason =
        error.empty() ? std::string("Cannot move the downloaded file into place: ") + std::strerror(errno)
                      : error;
    // partPath is empty when start failed before the part file was created.
    if (!partPath.empty()) ::unlink(partPath.c_str());
    partHold.release();
    platform::logf("Error: download of %s failed: %s", displayAddress(address).c_str(), reason.c_str());
    if (failure) failure(reason + " (" + displayAddress(address) + ")");
}

FileDownload::FileDownload(std::string address, std::string targetPath, HttpOptions options)
    : state_(std::make_shared<State>()) {
    state_->address = std::move(address);
    state_->targetPath = std::move(targetPath);
    state_->options = std::move(options);
}

FileDownload::~FileDownload() {
    cancel();
}

// No total time-out, because a download may be long; only the stall guard ends a peer that stops
// sending.
HttpOptions FileDownload::defaultOptions() {
    HttpOptions options;
    options.totalTimeout = 0;
    options.stallTimeout = 60;
    return options;
}

void FileDownload::setMaxBytes(std::int64_t maxBytes) {
    state_->maxBytes = maxBytes;
}

void FileDownload::setProgress(Progress progress) {
    state_->progress = std::move(progress);
}
void FileDownload::setSuccess(Success success) {
    state_->success = std::move(success);
}
void FileDownload::setFailure(Failure failure) {
    state_->failure = std::move(failure);
}
void FileDownload::setBeforeReplace(std::function<void()> beforeReplace) {
    state_->beforeReplace = std::move(beforeReplace);
}

const std::string& FileDownload::address() const {
    return state_->address;
}
const std::string& FileDownload::targetPath() const {
    return state_->targetPath;
}

bool FileDownload::isRunning() const {
    return state_->started && !state_->ended;
}

// Runs once. Failures are posted rather than reported inline, so no listener runs inside start().
void FileDownload::start() {
    platform::assertMainThread();
    if (state_->started) return;
    state_->started = true;
    auto fail = [this](std::string error) {
        platform::post([state = state_, error] { state->finish(error); });
    };

    auto url = platform::Url::parse(state_->address);
    if (!url || (url->scheme != "http" && url->scheme != "https")) return fail("Unsupported address");
    // The target "/x/a.mp3" becomes "/x/a.mp3.XXXXXX.part"; mkstemps fills in the six X's and
    // keeps the 5-character suffix.
    std::vector<char> name(state_->targetPath.begin(), state_->targetPath.end());
    const std::string suffix = ".part";
    for (char c : std::string(".XXXXXX") + suffix)
        name.push_back(c);
    // mkstemps edits a NUL-terminated buffer in place.
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return fail(std::string("Cannot create the download file: ") + std::strerror(errno));
    state_->partPath = name.data();
    auto hold = platform::WorkHold::take(state_->partPath);
    // partPath is already set, so the posted finish removes the new file.
    if (!hold) {
        ::close(fd);
        return fail("Cannot hold the download file");
    }
    state_->partHold = std::move(*hold);

    // If applyHttpOptions fails, returning destroys this transfer, and its destructor closes fd.
    auto transfer = std::make_shared<DownloadTransfer>(state_, fd);
    if (auto error = applyHttpOptions(transfer->easy(), state_->address, state_->options); error.failed())
        return fail(error.message);
    // Held weakly: the worker keeps the transfer alive, and cancel() can still reach it while it
    // runs.
    state_->transfer = transfer;
    curl::Worker::shared().submit(std::move(transfer));
}

// ended is set before anything else, so posted progress and finish tasks do nothing and no
// listener is called.
void FileDownload::cancel() {
    platform::assertMainThread();
    if (!state_->started || state_->ended) return;
    state_->ended = true;
    // lock fails when the transfer has already ended, and then there is nothing to cancel.
    if (auto transfer = state_->transfer.lock()) curl::Worker::shared().cancel(std::move(transfer));
    state_->transfer.reset();
    if (!state_->partPath.empty()) ::unlink(state_->partPath.c_str());
    state_->partHold.release();
}

} // namespace net
