#pragma once
// One episode download into the "podcasts" folder of the documents folder. The bytes go to a file
// of their own and replace the target only when the transfer has succeeded, so the target never
// holds a partial file. Progress and the outcome are reported on the main thread.
//
// The blocks are dropped once the outcome has been told, so a success block may hold the service
// that owns the download: a download whose screen has gone then still finishes and writes its list.
//
// Main thread only.

#include "net/FileDownload.hpp"
#include "platform/Value.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class KRPodcastDownload {
public:
    using ProgressBlock = std::function<void(float progress)>;
    using SuccessBlock = std::function<void(bool succeeded)>;

    std::string title;
    std::string remoteUrl;
    std::string channelName;
    std::string imageUrl;
    std::optional<platform::Moment> date; // the episode's publication date
    std::string targetPath;               // absolute
    float progress = 0;
    bool complete = false;
    ProgressBlock progressBlock;
    SuccessBlock successBlock;
    // Writes the downloads list; the service sets it. Run with `complete` set just before the file is
    // moved into place, so that the file never lies on disk unlisted while the success block waits.
    std::function<void()> listBlock;

    // The largest file an episode download may write: the "episode download limit" setting in MiB
    // (no limit for 0 or less; the default for a value that does not read).
    static constexpr std::int64_t Mebibyte = 1024 * 1024;
    static constexpr std::int64_t DefaultSizeLimit = 1024 * Mebibyte;
    static std::int64_t sizeLimit();

    // Starts the transfer to targetPath (set by the service before). Once.
    void beginDownload();
    bool isRunning() const { return transfer_ && transfer_->isRunning(); }

private:
    void finished(bool succeeded, const std::string& error);

    std::unique_ptr<net::FileDownload> transfer_;
};
