#pragma once
// The client's state, shared with the reports its transfer posts to the main loop, so that a report
// that arrives after a cancel or after the client has gone finds out and does nothing.

#include "net/FtpClient.hpp"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace net {

class FtpUploadTransfer;

struct FtpClient::State : std::enable_shared_from_this<FtpClient::State> {
    FtpLogin login;
    FtpOptions options;
    FtpClientDelegate* delegate = nullptr;
    std::deque<FtpUploadRequest> queue;
    std::optional<FtpUploadRequest> current;
    std::shared_ptr<FtpUploadTransfer> transfer;
    std::uint64_t serial = 0; // of the running transfer
    bool processing = false;
    float lastFraction = -1;

    // Main loop. Starts the next queued request when none runs.
    void next();
    // Main loop; from the running transfer's posts. Reports of an earlier transfer are ignored.
    void progress(std::uint64_t from);
    void finish(std::uint64_t from, const std::optional<FtpError>& error);
    void fail(const FtpError& error);
    void cancelAll();
    void cancel(const std::string& identifier);
};

} // namespace net
