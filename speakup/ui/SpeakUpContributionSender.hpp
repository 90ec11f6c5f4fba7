#pragma once
// Sends a Speak Up contribution to the station: the recording, photo or video as a file, with
// "data.json" holding the contact form, through the upload manager; shows the upload's progress and
// ends with a thank-you or the error. One contribution at a time. A sent recording is deleted once it
// is on the server; a failed one stays to be sent again. Main thread only.

#include "radio/context/KRInfoPanelContext.hpp"
#include "speakup/ui/SpeakUpContactForm.hpp"
#include "ui/Image.hpp"
#include "ui/ImagePicker.hpp"

#include <functional>
#include <memory>
#include <string>

class SpeakUpContributionSender : public std::enable_shared_from_this<SpeakUpContributionSender> {
public:
    // JPEG quality of a sent photo.
    static constexpr double PhotoQuality = 0.8;
    // A picked video is read whole into memory to be sent.
    static constexpr size_t MaxMovieBytes = ui::ImagePicker::kMaxVideoBytes;
    static constexpr const char* SendingStatus = "Sending";

    struct Contribution {
        enum class Medium { Recording, Photo, Video };
        Medium medium = Medium::Recording;
        std::string recordingPath;
        ui::ImagePtr photo;
        std::string moviePath;
    };
    enum class Upload { Idle, Sending };

    SpeakUpContributionSender(std::shared_ptr<SpeakUpLayout> views, std::shared_ptr<SpeakUpContactForm> form);

    // The view that shows the upload's progress.
    void setHostView(std::weak_ptr<ui::View> view) { hostView_ = std::move(view); }
    void setContext(std::shared_ptr<KRInfoPanelContext> context) { context_ = std::move(context); }
    const std::shared_ptr<KRInfoPanelContext>& context() const { return context_; }
    // Runs once the station has the contribution, after the thank-you shows.
    void setOnSent(std::function<void()> block) { onSent_ = std::move(block); }

    // The form's send button; a tap while a contribution goes out is ignored.
    void send(const Contribution& contribution);
    Upload upload() const { return upload_; }

private:
    void sendPicture(const Contribution& contribution);
    void sendRecording(const std::string& path);
    void configureFtp();
    void sent();

    std::shared_ptr<SpeakUpLayout> views_;
    std::shared_ptr<SpeakUpContactForm> form_;
    std::weak_ptr<ui::View> hostView_;
    std::shared_ptr<KRInfoPanelContext> context_;
    std::function<void()> onSent_;
    Upload upload_ = Upload::Idle;
};
