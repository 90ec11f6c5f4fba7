#pragma once
// Sends one file as a Speak Up contribution through the upload manager, as the Speak Up screen
// does with its recording, and tells its start, progress, completion or error as lines on out.
// Without a channel given, it goes to the channel the client plays first (the catalogue's first).
// The manager deletes what it has sent, so it sends a copy in a private folder (made in the kernel,
// without the file passing through memory), which goes when the sender does. Main thread only.

#include "platform/NotificationCenter.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

struct ClientOptions;

class SpeakUpSender {
public:
    // A phone's video of a few minutes stays below this; anything larger is no contribution.
    static constexpr size_t MaxBytes = 512u * 1024 * 1024;

    SpeakUpSender(const ClientOptions& options, std::FILE* out);
    // Removes the copy, which is left behind when the upload failed.
    ~SpeakUpSender();

    // Starts the send (after the channel list, when no channel was given); the main loop quits when
    // it has ended. false (said on out) when the file cannot be read.
    bool start();
    // 0 once completed, 1 after an error or while still running.
    int exitCode() const { return exitCode_; }

private:
    void say(const std::string& line);
    void findStation();
    void send();

    std::string path_;
    std::string copyFolder_;
    std::string copyPath_;
    std::string station_;
    std::string media_, fileName_;
    size_t bytes_ = 0;
    platform::NotificationCenter::Token unavailableObserver_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<std::string> name_, phone_, description_;
    std::FILE* out_;
    int exitCode_ = 1;
    int lastPercent_ = -1;
};
