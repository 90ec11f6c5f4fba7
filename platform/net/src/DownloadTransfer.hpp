#pragma once

#include "DownloadState.hpp"
#include "net/curl/Transfer.hpp"

#include <memory>

namespace net {

// Writes the body of a 200 answer into the part file (any other answer ends the transfer at once);
// reports the outcome to the main loop.
class DownloadTransfer : public curl::Transfer {
public:
    DownloadTransfer(std::shared_ptr<FileDownload::State> state, int fd);
    ~DownloadTransfer() override;

protected:
    bool onHeader(std::string_view line) override;
    size_t onData(std::string_view data) override;
    void onDone(const curl::Error& error) override;

private:
    bool closeFile();

    std::shared_ptr<FileDownload::State> state_;
    int fd_;
    std::int64_t received_ = 0;
    std::string writeError_;
};

} // namespace net
