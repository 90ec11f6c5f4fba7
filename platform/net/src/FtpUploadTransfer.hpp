#pragma once

#include "FtpState.hpp"
#include "net/curl/Transfer.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace net {

// Sends one local file to the address made for it; posts progress (at most one report waiting at
// a time) and the outcome to the main loop.
class FtpUploadTransfer : public curl::Transfer {
public:
    std::atomic<std::int64_t>& sentBytes() { return sent_; }
    std::int64_t size() const { return size_; }
    void progressDelivered() { progressPosted_ = false; }

    // fd is owned from here on; size is the file's length. serial tells this transfer's reports from
    // those of an earlier one (an address may be reused).
    FtpUploadTransfer(std::weak_ptr<FtpClient::State> state, std::uint64_t serial, int fd, std::int64_t size);
    ~FtpUploadTransfer() override;

    // Configures the easy handle for an upload to url with login and options.
    curl::Error configure(const std::string& url, const FtpLogin& login, const FtpOptions& options);

protected:
    size_t onData(std::string_view data) override;
    void onDone(const curl::Error& error) override;
    bool needsLookIns() const override { return true; }

private:
    static size_t readCallback(char* buffer, size_t size, size_t count, void* self);
    static int progressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent);

    std::weak_ptr<FtpClient::State> state_;
    std::uint64_t serial_;
    int fd_;
    std::int64_t size_;
    std::atomic<std::int64_t> sent_{0};
    std::atomic<bool> progressPosted_{false};
    bool readFailed_ = false;
};

// "ftp://host[:port]/<segments escaped>" for a login's server and a remote path; nullopt with the
// error when the server is empty or not an FTP address, or a segment is empty, "." or "..".
std::optional<std::string> ftpAddress(const std::string& server, const std::string& remotePath,
                                      FtpError& error);

} // namespace net
