#pragma once
// Downloads one address into a file. The bytes go to a file of its own beside the target, which is
// moved over the target (replacing an existing file) only when the transfer has succeeded with a
// 200 answer; on failure or cancel the target is left as it was. Progress, success and failure run
// on the main loop. Start, cancel and destroy on the main thread.

#include "net/HttpOptions.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace net {

class FileDownload {
public:
    // announced is the length the answer announced, -1 when it announced none.
    using Progress = std::function<void(std::int64_t received, std::int64_t announced)>;
    using Success = std::function<void()>;
    using Failure = std::function<void(const std::string& error)>;

    FileDownload(std::string address, std::string targetPath, HttpOptions options = defaultOptions());
    // Cancels a download still running.
    ~FileDownload();
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    // Episode files are large and slow: no total time-out, but a stalled peer still fails.
    static HttpOptions defaultOptions();

    // The most bytes the file may have: an answer that announces more, or whose body grows past
    // this or past its own announced length, fails. Negative (the default): no limit.
    void setMaxBytes(std::int64_t maxBytes);

    void setProgress(Progress progress);
    void setSuccess(Success success);
    void setFailure(Failure failure);
    // Runs on the main loop when the whole file has arrived, just before it is moved over the target:
    // a record that names the file is written here, so that a process stopped between the two never
    // leaves a file that no record names.
    void setBeforeReplace(std::function<void()> beforeReplace);

    // Once. A failure to start (bad address, no folder) is reported through failure, on the loop.
    void start();
    // Nothing is called afterwards; the partial file is removed.
    void cancel();
    bool isRunning() const;

    const std::string& address() const;
    const std::string& targetPath() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace net
