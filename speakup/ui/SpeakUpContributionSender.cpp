/*
 * send resigns the keyboards, saves the contact details and hands off to sendRecording or
 * sendPicture. Each of these checks its file or bytes, shows an error and returns on failure, or
 * else sets up the upload manager's callbacks, marks the upload Sending and passes the data on.
 * The callbacks hold the sender weakly. Completion leads to sent(); an error shows an alert and
 * returns to Idle. While Sending, further taps are ignored.
 */
#include "speakup/ui/SpeakUpContributionSender.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "speakup/KRFtpManager.hpp"
#include "speakup/ui/SpeakUpAlert.hpp"
#include "ui/ProgressOverlay.hpp"

#include <optional>
#include <sys/stat.h>

namespace {

bool hasRecording(const std::string& path) {
    struct stat info {};
    // Only an existing, regular, non-empty file counts as a recording.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

constexpr const char* ThanksTitle = "Rezaz";
constexpr const char* ThanksMessage = "Takk for ditt bidrag";

std::optional<std::string> readMovie(const std::string& path, size_t limit) {
    struct stat info {};
    // The size is checked before reading, so an oversized file is never loaded. A missing,
    // non-regular or empty file gives nullopt as well.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<size_t>(info.st_size) > limit)
        return std::nullopt;
    return platform::readFile(path);
}

KRFtpManager::Metadata metadataFor(const SpeakUpContactForm& form, const KRInfoPanelContext* context,
                                   const std::string& media) {
    KRFtpManager::Metadata metadata;
    metadata["name"] = form.name();
    metadata["phone"] = form.phone();
    metadata["description"] = form.descriptionText();
    // The station is added only when a context with a channel name is set.
    if (context && context->channelName) metadata["station"] = *context->channelName;
    metadata["media"] = media;
    return metadata;
}

} // namespace

SpeakUpContributionSender::SpeakUpContributionSender(std::shared_ptr<SpeakUpLayout> views,
                                                     std::shared_ptr<SpeakUpContactForm> form)
    : views_(std::move(views))
    , form_(std::move(form)) {}

void SpeakUpContributionSender::send(const Contribution& contribution) {
    // One contribution per tap: a second tap while it goes out would send it twice.
    if (upload_ == Upload::Sending) {
        platform::log("Speak Up: already sending; the tap is ignored");
        return;
    }
    if (auto box = views_->textViewDescription.lock()) box->resignFirstResponder();
    if (auto f = views_->textFieldEmail.lock()) f->resignFirstResponder();
    if (auto f = views_->textFieldName.lock()) f->resignFirstResponder();
    form_->saveContact();
    const bool recording = contribution.medium == Contribution::Medium::Recording;
    if (recording)
        sendRecording(contribution.recordingPath);
    else
        sendPicture(contribution);
    // The event is logged whether or not anything went out.
    KRAnalytics::eventWithName(recording ? "speakUpSendAudio" : "speakUpSendPhoto");
}

void SpeakUpContributionSender::sendPicture(const Contribution& contribution) {
    const bool movie = contribution.medium == Contribution::Medium::Video;
    std::optional<std::string> bytes;
    std::string fileName;
    std::string media;
    if (movie) {
        media = "video";
        fileName = "video.mov";
        bytes = readMovie(contribution.moviePath, MaxMovieBytes);
        if (bytes) platform::logf("DataSize = %zu", bytes->size());
    } else {
        media = "image";
        fileName = "photo.jpg";
        // Without a photo, bytes stays empty and the error below is shown.
        if (contribution.photo) bytes = contribution.photo->jpegData(PhotoQuality);
    }
    if (!bytes || bytes->empty()) {
        platform::logf("Speak Up: the %s cannot be read; nothing is sent", media.c_str());
        // The limit is shown in whole megabytes by integer division, e.g. 104857600 bytes shows as
        // 100.
        speakup::showError(movie ? "Videoen kan ikke leses, eller den er større enn " +
                                       std::to_string(MaxMovieBytes / (1024 * 1024)) + " MB."
                                 : "Bildet kan ikke leses.");
        return;
    }
    configureFtp();
    // Set only after the checks pass, so a failed read leaves the sender Idle for another tap.
    upload_ = Upload::Sending;
    // The metadata is taken from the form as it reads now.
    KRFtpManager::sharedManager().sendData(std::move(*bytes), fileName,
                                           metadataFor(*form_, context_.get(), media));
}

void SpeakUpContributionSender::sendRecording(const std::string& path) {
    if (!hasRecording(path)) {
        platform::logf("Speak Up: no recording at %s; nothing is sent", path.c_str());
        speakup::showError("Det finnes ikke noe opptak å sende.");
        return;
    }
    configureFtp();
    upload_ = Upload::Sending;
    // The upload manager takes the recording as it is now and deletes it once it is on the server.
    KRFtpManager::sharedManager().sendFile(path, "audio.m4a", metadataFor(*form_, context_.get(), "audio"));
}

void SpeakUpContributionSender::configureFtp() {
    auto& manager = KRFtpManager::sharedManager();
    // Each call replaces the manager's callbacks, so the latest sender's callbacks are the ones in
    // force.
    auto weak = weak_from_this();
    auto showProgress = [weak](float fraction) {
        auto self = weak.lock();
        auto view = self ? self->hostView_.lock() : nullptr;
        // Progress shows only while both the sender and its host view still exist.
        if (view) ui::ProgressOverlay::show(*view, fraction, SendingStatus);
    };
    manager.setOnFtpStarted([showProgress] { showProgress(0); });
    manager.setOnFtpProgress(showProgress);
    // The listener hears how it went also after leaving the screen that sent.
    manager.setOnFtpCompleted([weak] {
        ui::ProgressOverlay::dismiss();
        auto self = weak.lock();
        if (!self) {
            // With the sender gone only the thank-you shows; the description is not reset.
            speakup::showAlert(ThanksTitle, ThanksMessage);
            return;
        }
        self->sent();
    });
    manager.setOnFtpError([weak](const net::FtpError& error) {
        ui::ProgressOverlay::dismiss();
        speakup::showAlert("Error", error.message);
        // Back to Idle, so the same contribution can be sent again.
        if (auto self = weak.lock()) self->upload_ = Upload::Idle;
    });
}

void SpeakUpContributionSender::sent() {
    // Idle comes first, so onSent may start another send.
    upload_ = Upload::Idle;
    views_->resignResponders();
    speakup::showAlert(ThanksTitle, ThanksMessage);
    // The next contribution starts with an empty description: what was typed belongs to this one.
    form_->resetDescription();
    if (onSent_) onSent_();
}
