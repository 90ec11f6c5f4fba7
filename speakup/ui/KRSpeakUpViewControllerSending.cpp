// The Speak Up screen's contact form and the send step through the upload manager.

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/store/KRUserData.hpp"
#include "speakup/KRFtpManager.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "ui/AlertView.hpp"
#include "ui/Animation.hpp"
#include "ui/ProgressOverlay.hpp"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The description box shows its placeholder in this grey, typed text in black.
const ui::Color PlaceholderGrey = ui::Color::white(0.67);

// Copies of recordings whose upload failed are of no further use (a new send makes a new copy);
// those still waiting or going out stay.
void sweepOutbox(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string path = entry.path().string();
        if (!KRFtpManager::sharedManager().isUploading(path)) platform::removeFile(path);
    }
}

// A copy of the recording under a name of its own, which the upload reads and deletes once sent;
// empty when there is no recording to copy.
std::string copyOfRecording(const std::string& path) {
    const auto bytes = platform::readFile(path);
    if (!bytes || bytes->empty()) return {};
    const std::string folder = platform::joinPath(platform::Folders::temporary(), "Speak Up");
    if (!platform::ensureFolder(folder)) return {};
    sweepOutbox(folder);
    std::string name = platform::joinPath(folder, "sound-XXXXXX.m4a");
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return {};
    ::close(fd);
    if (!platform::writeFileAtomically(name, *bytes)) {
        platform::removeFile(name);
        return {};
    }
    return name;
}

constexpr const char* ThanksTitle = "Rezaz";
constexpr const char* ThanksMessage = "Takk for ditt bidrag";

// An alert with the one button "Ok", which only closes it.
void showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(title, message);
    alert->setCancelButton("Ok");
    alert->show();
}

std::optional<std::string> readMovie(const std::string& path, size_t limit) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<size_t>(info.st_size) > limit)
        return std::nullopt;
    return platform::readFile(path);
}

} // namespace

std::string KRSpeakUpViewController::descriptionPlaceholder() const {
    auto email = textFieldEmail_.lock();
    return email ? email->placeholder() : std::string();
}

std::string KRSpeakUpViewController::descriptionText() const {
    auto box = textViewDescription_.lock();
    if (!box) return {};
    // An untouched box shows the placeholder: that is no description of the listener's.
    if (box->text() == descriptionPlaceholder() && box->textColor().near(PlaceholderGrey)) return {};
    return box->text();
}

void KRSpeakUpViewController::sendButtonPressed() {
    auto form = contactDetailsView_.lock();
    auto send = sendButton_.lock();
    if (!form || !send) return;
    fadeView_ = sendImage_ ? fotoView_ : audioRecView_;
    auto fade = fadeView_.lock();
    ui::animate(
        FormFadeDuration,
        [fade, send] {
            if (fade) fade->setAlpha(0);
            send->setAlpha(0);
        },
        [form](bool) { ui::animate(FormFadeDuration, [form] { form->setAlpha(1); }); });
    if (phone()) {
        form->setScrollEnabled(true);
        form->setContentSize(FormContentSize);
    }
    if (onContactFormVisible_) onContactFormVisible_();
}

void KRSpeakUpViewController::textFieldDidBeginEditing(ui::TextField& field) {
    if (phone() && scrollToRectBlock_) scrollToRectBlock_(field.frame());
}

bool KRSpeakUpViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void KRSpeakUpViewController::textViewDidBeginEditing(ui::TextView& box) {
    if (phone() && scrollToRectBlock_) {
        if (auto form = contactDetailsView_.lock()) form->scrollRectToVisible(box.frame(), true);
    }
    if (box.text() == descriptionPlaceholder()) {
        box.setText("");
        box.setTextColor(ui::Color::black());
    }
}

void KRSpeakUpViewController::textViewDidEndEditing(ui::TextView& box) {
    if (box.text().empty()) {
        box.setText(descriptionPlaceholder());
        box.setTextColor(PlaceholderGrey);
    }
    box.resignFirstResponder();
}

void KRSpeakUpViewController::finalSendButton() {
    // One contribution per tap: a second tap while it goes out would send it twice.
    if (sending_) {
        platform::log("Speak Up: already sending; the tap is ignored");
        return;
    }
    if (auto box = textViewDescription_.lock()) box->resignFirstResponder();
    if (auto f = textFieldEmail_.lock()) f->resignFirstResponder();
    if (auto f = textFieldName_.lock()) f->resignFirstResponder();
    auto& contact = KRUserData::sharedManager();
    auto name = textFieldName_.lock(), phoneField = textFieldPhone_.lock();
    contact.setContactName(name ? name->text() : std::string());
    contact.setContactNumber(phoneField ? phoneField->text() : std::string());
    contact.save();
    if (sendImage_)
        createEmailWithImage();
    else
        createEmailWithAudio(recordingPath());
    KRAnalytics::eventWithName(sendImage_ ? "speakUpSendPhoto" : "speakUpSendAudio");
}

static KRFtpManager::Metadata metadataFor(const KRSpeakUpViewController& screen, const std::string& media,
                                          const std::string& description) {
    KRFtpManager::Metadata metadata;
    auto name = screen.textFieldName(), phone = screen.textFieldPhone();
    metadata["name"] = name ? name->text() : std::string();
    metadata["phone"] = phone ? phone->text() : std::string();
    metadata["description"] = description;
    if (screen.context() && screen.context()->channelName)
        metadata["station"] = *screen.context()->channelName;
    metadata["media"] = media;
    return metadata;
}

void KRSpeakUpViewController::createEmailWithImage() {
    std::optional<std::string> bytes;
    std::string fileName;
    std::string media;
    if (movieSelected_) {
        media = "video";
        fileName = "video.mov";
        bytes = readMovie(moviePath_, MaxMovieBytes);
        if (bytes) platform::logf("DataSize = %zu", bytes->size());
    } else {
        media = "image";
        fileName = "photo.jpg";
        if (selectedImage_) bytes = selectedImage_->jpegData(PhotoQuality);
    }
    if (!bytes || bytes->empty()) {
        platform::logf("Speak Up: the %s cannot be read; nothing is sent", media.c_str());
        showError(movieSelected_ ? "Videoen kan ikke leses, eller den er større enn " +
                                       std::to_string(MaxMovieBytes / (1024 * 1024)) + " MB."
                                 : "Bildet kan ikke leses.");
        return;
    }
    configureFtp({});
    sending_ = true;
    KRFtpManager::sharedManager().sendData(std::move(*bytes), fileName,
                                           metadataFor(*this, media, descriptionText()));
}

void KRSpeakUpViewController::createEmailWithAudio(const std::string& path) {
    const std::string copy = copyOfRecording(path);
    if (copy.empty()) {
        platform::logf("Speak Up: no recording at %s; nothing is sent", path.c_str());
        showError("Det finnes ikke noe opptak å sende.");
        return;
    }
    configureFtp(copy);
    sending_ = true;
    KRFtpManager::sharedManager().sendFile(copy, "audio.m4a", metadataFor(*this, "audio", descriptionText()));
}

void KRSpeakUpViewController::configureFtp(const std::string& localCopy) {
    auto& manager = KRFtpManager::sharedManager();
    auto weak = weakSelf();
    manager.setOnFtpStarted([weak] {
        if (auto self = weak.lock()) ui::ProgressOverlay::show(*self->view(), 0, SendingStatus);
    });
    manager.setOnFtpProgress([weak](float fraction) {
        if (auto self = weak.lock()) ui::ProgressOverlay::show(*self->view(), fraction, SendingStatus);
    });
    // The listener hears how it went also after leaving the screen that sent.
    manager.setOnFtpCompleted([weak] {
        ui::ProgressOverlay::dismiss();
        auto self = weak.lock();
        if (!self) {
            showAlert(ThanksTitle, ThanksMessage);
            return;
        }
        self->uploadEnded();
        self->showSendingAlert();
    });
    manager.setOnFtpError([weak, localCopy](const net::FtpError& error) {
        ui::ProgressOverlay::dismiss();
        // The copy of a failed upload is of no further use: a new send makes a new one. These
        // blocks may hear of an earlier contribution's failure, so a copy still going out stays.
        if (!localCopy.empty() && !KRFtpManager::sharedManager().isUploading(localCopy))
            platform::removeFile(localCopy);
        showAlert("Error", error.message);
        if (auto self = weak.lock()) self->uploadEnded();
    });
}

void KRSpeakUpViewController::uploadEnded() {
    sending_ = false;
}

void KRSpeakUpViewController::showError(const std::string& message) {
    showAlert("Error", message);
}

void KRSpeakUpViewController::showSendingAlert() {
    resignResponders();
    showAlert(ThanksTitle, ThanksMessage);
    if (sendImage_)
        pickSent_ = true;
    else
        recordingSent_ = true;
    // The next contribution starts with an empty description: what was typed belongs to this one.
    if (auto box = textViewDescription_.lock()) {
        box->setText(descriptionPlaceholder());
        box->setTextColor(PlaceholderGrey);
    }
    auto weak = weakSelf();
    performBack([weak] {
        if (auto self = weak.lock()) self->performBack({});
    });
}
