#pragma once
// Shared by a FileDownload, its transfer on the worker and the tasks it posts to the main loop.

#include "net/FileDownload.hpp"
#include "net/curl/Worker.hpp"
#include "platform/WorkHold.hpp"

#include <atomic>

namespace net {

struct FileDownload::State {
    std::string address;
    std::string targetPath;
    std::string partPath; // the file of its own; empty until started
    // On partPath until it is moved into place or removed: another run's start-up sweep leaves it.
    platform::WorkHold partHold;
    HttpOptions options;
    std::int64_t maxBytes = -1;
    Progress progress;
    Success success;
    Failure failure;
    std::function<void()> beforeReplace;

    // Main thread only.
    bool started = false;
    bool ended = false; // finished or cancelled
    std::weak_ptr<curl::Transfer> transfer;
    // The last count handed to `progress`: a task may read bytes that a later task was posted for,
    // and the listener is promised each count once, growing, with the last bytes before success.
    std::int64_t reported = -1;
    void deliverProgress();

    // Written by the worker, read by the main thread's progress task.
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> announced{-1};
    std::atomic<bool> progressPosted{false};

    // Worker thread: coalesces progress so that a fast transfer posts at most one task at a time.
    static void reportProgress(const std::shared_ptr<State>& self, std::int64_t receivedBytes,
                               std::int64_t announcedBytes);
    // Main thread: error empty means the part file is complete and goes over the target.
    void finish(const std::string& error);
};

} // namespace net
