/*
 * Checks the file, copies it into a new private temporary folder, and hands the copy, with contact
 * and channel details, to the shared upload manager. start checks and copies, then sends at once
 * or, with no channel named, asks the channel provider first and sends from its callback. send
 * installs the manager's callbacks, which print lines and quit the main loop with an exit code;
 * the destructor clears them and the observer and deletes the copy, so the sender must outlive the
 * loop.
 */
#include "SpeakUpSender.hpp"

#include "ClientOptions.hpp"
#include "HeadlessClient.hpp"
#include "platform/Folders.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/RunLoop.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/store/KRUserData.hpp"
#include "speakup/KRFtpManager.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes per copy call: large enough that a video takes few calls.
constexpr size_t CopyChunk = 4u * 1024 * 1024;

// Returns the text after the last dot in lower case, or empty when there is no dot or the last dot
// sits in a folder name: "/a.b/clip" gives "", "/x/Clip.MP4" gives "mp4".
std::string lowerExtension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The screen's three kinds of contribution and the names it sends them under.
std::pair<std::string, std::string> mediaAndName(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == "jpg" || extension == "jpeg" || extension == "png")
        return {"image", "photo." + extension};
    if (extension == "mov" || extension == "mp4") return {"video", "video." + extension};
    // Any other extension, or none, counts as audio; without one the name falls back to audio.m4a,
    // so "memo" goes as audio.m4a and "memo.wav" as audio.wav.
    return {"audio", "audio." + (extension.empty() ? std::string("m4a") : extension)};
}

// Copies from into a new file to, in the kernel where it can.
bool copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // O_EXCL refuses a file that already exists, and mode 0600 gives no access beyond the owner.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    bool inKernel = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n = 0;
        if (inKernel) {
            n = ::copy_file_range(in, nullptr, out, nullptr, CopyChunk, 0);
            // These errors mean the kernel cannot copy between this pair of files, so the same
            // step is tried again with read and write.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                inKernel = false;
                continue;
            }
        } else {
            buffer.resize(CopyChunk);
            n = ::read(in, buffer.data(), buffer.size());
            // Writes can be short, so the rest of the chunk is written until all n bytes are out;
            // a failed or zero write sets n to -1 so the copy ends as failed.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        // An interrupted read or kernel copy is retried; any other negative count ends the loop as
        // a failure, and 0 (end of input) as success.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
    }
    ::close(in);
    return ::close(out) == 0 && ok;
}

} // namespace

SpeakUpSender::SpeakUpSender(const ClientOptions& options, std::FILE* out)
    : path_(options.speakUp)
    , station_(options.channel)
    , name_(options.name)
    , phone_(options.phone)
    , description_(options.description)
    , out_(out) {}

SpeakUpSender::~SpeakUpSender() {
    if (unavailableObserver_)
        platform::NotificationCenter::defaultCenter().removeObserver(unavailableObserver_);
    // These callbacks capture this, so they are cleared before the sender goes.
    auto& manager = KRFtpManager::sharedManager();
    manager.setOnFtpStarted(nullptr);
    manager.setOnFtpProgress(nullptr);
    manager.setOnFtpCompleted(nullptr);
    manager.setOnFtpError(nullptr);
    // The copy goes first and then its folder, since rmdir only removes an empty folder.
    if (!copyPath_.empty()) platform::removeFile(copyPath_);
    if (!copyFolder_.empty()) ::rmdir(copyFolder_.c_str());
}

void SpeakUpSender::say(const std::string& line) {
    std::fprintf(out_, "speak-up: %s\n", line.c_str());
    std::fflush(out_);
}

bool SpeakUpSender::start() {
    struct stat info {};
    // Only a regular file no larger than MaxBytes passes; a missing path, a folder or a device
    // fails here before anything is made.
    if (::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > MaxBytes) {
        say("error: " + path_ + " is no readable file of at most " +
            std::to_string(MaxBytes / (1024 * 1024)) + " MB");
        return false;
    }
    std::string folder = platform::joinPath(platform::Folders::temporary(), "speak-up-XXXXXX");
    if (!::mkdtemp(folder.data())) {
        say("error: cannot make a folder for the copy of " + path_);
        return false;
    }
    // Both paths are recorded before copying, so the destructor removes a partial copy and its
    // folder when copying fails.
    copyFolder_ = folder;
    const auto [media, fileName] = mediaAndName(path_);
    copyPath_ = platform::joinPath(copyFolder_, fileName);
    if (!copyFile(path_, copyPath_)) {
        say("error: cannot read " + path_);
        return false;
    }
    media_ = media;
    fileName_ = fileName;
    bytes_ = static_cast<size_t>(info.st_size);
    // With no channel named, the send waits for the channel list; start still reports true, and
    // the run ends through refuse or the manager's callbacks.
    if (station_.empty()) {
        findStation();
        return true;
    }
    send();
    return true;
}

void SpeakUpSender::findStation() {
    // Named after no channel, the contribution would reach the station as "(null)": it goes to the
    // channel a listener hears when the client starts, as the catalogue says today.
    std::weak_ptr<bool> alive = alive_;
    auto refuse = [this](const std::string& why) {
        say("error: " + why + "; give --channel NAME");
        exitCode_ = 1;
        platform::RunLoop::main().quit();
    };
    unavailableObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(KRChannelProviderProtocol::ChannelListUnavailableNotification), nullptr,
        [alive, refuse](const platform::Notification&) {
            // alive expires when the sender is destroyed, so a late notification does nothing.
            if (!alive.expired()) refuse("no channel to send for: the channel list could not be fetched");
        });
    KRChannelProvider::sharedProvider()->provideChannelList(
        [this, alive, refuse](const std::optional<KRChannelList>& channels) {
            // A set station_ means a send has already begun, so a further delivery of the list is
            // ignored.
            if (alive.expired() || !station_.empty()) return;
            const auto channel = channels ? HeadlessClient::channelToPlay(*channels, "") : nullptr;
            if (!channel) return refuse("no channel to send for: the channel list could not be read");
            station_ = channel->channelName;
            say("for " + station_ + ", the channel the client plays first");
            send();
        });
}

void SpeakUpSender::send() {
    // As the form does: what is typed is kept for next time, and what is left out comes from last time.
    auto& contact = KRUserData::sharedManager();
    // Only given values overwrite the stored contact, and it is saved only when one of them was
    // given.
    if (name_) contact.setContactName(name_);
    if (phone_) contact.setContactNumber(phone_);
    if (name_ || phone_) contact.save();

    KRFtpManager::Metadata metadata;
    metadata["media"] = media_;
    if (!station_.empty()) metadata["station"] = station_;
    if (contact.contactName()) metadata["name"] = *contact.contactName();
    if (contact.contactNumber()) metadata["phone"] = *contact.contactNumber();
    metadata["description"] = description_.value_or("");

    auto& manager = KRFtpManager::sharedManager();
    manager.setOnFtpStarted([this] { say("started"); });
    manager.setOnFtpProgress([this](float fraction) {
        // Whole percents, each once: a large file reports many times.
        const int percent = static_cast<int>(std::floor(fraction * 100));
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        say("progress " + std::to_string(percent) + "%");
    });
    manager.setOnFtpCompleted([this] {
        say("completed");
        exitCode_ = 0;
        platform::RunLoop::main().quit();
    });
    manager.setOnFtpError([this](const net::FtpError& error) {
        say("error: " + error.message);
        exitCode_ = 1;
        platform::RunLoop::main().quit();
    });
    say("sending " + path_ + " (" + std::to_string(bytes_) + " bytes, " + media_ + ")");
    manager.sendFile(copyPath_, fileName_, metadata);
}
