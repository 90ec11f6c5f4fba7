#include "SpeakUpSender.hpp"

#include "ClientOptions.hpp"
#include "platform/Folders.hpp"
#include "platform/RunLoop.hpp"
#include "radio/store/KRUserData.hpp"
#include "speakup/KRFtpManager.hpp"

#include <cmath>
#include <sys/stat.h>

namespace {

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
    return {"audio", "audio." + (extension.empty() ? std::string("m4a") : extension)};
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
    auto& manager = KRFtpManager::sharedManager();
    manager.setOnFtpStarted(nullptr);
    manager.setOnFtpProgress(nullptr);
    manager.setOnFtpCompleted(nullptr);
    manager.setOnFtpError(nullptr);
}

void SpeakUpSender::say(const std::string& line) {
    std::fprintf(out_, "speak-up: %s\n", line.c_str());
    std::fflush(out_);
}

bool SpeakUpSender::start() {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > MaxBytes) {
        say("error: " + path_ + " is no readable file of at most " +
            std::to_string(MaxBytes / (1024 * 1024)) + " MB");
        return false;
    }
    auto bytes = platform::readFile(path_);
    if (!bytes) {
        say("error: cannot read " + path_);
        return false;
    }
    // As the form does: what is typed is kept for next time, and what is left out comes from last time.
    auto& contact = KRUserData::sharedManager();
    if (name_) contact.setContactName(name_);
    if (phone_) contact.setContactNumber(phone_);
    if (name_ || phone_) contact.save();

    KRFtpManager::Metadata metadata;
    const auto [media, fileName] = mediaAndName(path_);
    metadata["media"] = media;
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
    say("sending " + path_ + " (" + std::to_string(bytes->size()) + " bytes, " + media + ")");
    // A copy goes up, so the listener's own file stays where it is.
    manager.sendData(std::move(*bytes), fileName, metadata);
    return true;
}
