#pragma once
// The Speak Up screen: a listener records a voice message of up to 30 s, or picks a photo or a video,
// fills in a contact form and sends the contribution to the station through the upload manager.
// Start panel -> recorder or photo panel -> contact form, and back one step at a time. Its views
// come from the layout file "KRSpeakUpViewController" and are held weakly.
//
// Each contribution is sent from a copy of its own, so that a new screen, which starts a new
// recording file, never takes the file from under an upload that is still running. What the screen
// paused for a recording or a pick (the live radio, an on-demand item) stays paused when it goes.
// Main thread only.

#include "platform/RunLoop.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "speakup/ui/SpeakUpAudio.hpp"
#include "ui/Button.hpp"
#include "ui/ImagePicker.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/ProgressView.hpp"
#include "ui/ScrollView.hpp"
#include "ui/TextField.hpp"
#include "ui/ViewController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {
struct FtpError;
}

class KRSpeakUpViewController : public ui::ViewController,
                                public ui::TextFieldDelegate,
                                public ui::TextViewDelegate {
public:
    // The longest recording, and how often its clock ticks.
    static constexpr double MaxRecordingSeconds = 30;
    static constexpr double ClockInterval = 0.05;
    // Panels move and fade in this time; the contact form in FormFadeDuration.
    static constexpr double PanelDuration = 0.5;
    static constexpr double FormFadeDuration = 0.4;
    // The recording dot blinks with this half period.
    static constexpr double BlinkDuration = 1.0;
    // How far the send button comes in from its resting place (phone / tablet).
    static constexpr double SendButtonShiftPhone = 100;
    static constexpr double SendButtonShiftTablet = 200;
    // Room for the back button before the title while a panel is open (phones).
    static constexpr double TitleShift = 24;
    // Where the presented screen sits in its owner.
    static constexpr ui::Point PresentedOrigin{15, 154};
    static constexpr double PresentedAlpha = 0.85;
    // A tap outside counts for the back button this far above it (the host's bar).
    static constexpr double OutsideTapOffset = 150;
    // The contact form's scrolled content on a phone.
    static constexpr ui::Size FormContentSize{320, 226};
    // JPEG quality of a sent photo.
    static constexpr double PhotoQuality = 0.8;
    // A picked video is read whole into memory to be sent.
    static constexpr size_t MaxMovieBytes = ui::ImagePicker::kMaxVideoBytes;

    static constexpr const char* RecordingFileName = "sound0.m4a";
    static constexpr const char* SendingStatus = "Sending";

    KRSpeakUpViewController();
    ~KRSpeakUpViewController() override;
    std::string className() const override { return "KRSpeakUpViewController"; }

    // The recording file: "sound0.m4a" in the documents folder.
    static std::string recordingPath();

    // Set by the host before the view is used.
    void setParentViewController(std::weak_ptr<ui::ViewController> owner) { owner_ = std::move(owner); }
    void setOnContactFormVisible(std::function<void()> block) { onContactFormVisible_ = std::move(block); }
    void setScrollToRectBlock(std::function<void(ui::Rect)> block) { scrollToRectBlock_ = std::move(block); }
    void setContext(std::shared_ptr<KRInfoPanelContext> context) { context_ = std::move(context); }
    const std::shared_ptr<KRInfoPanelContext>& context() const { return context_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // A tap outside the screen (point in the host's coordinates).
    void tappedOutsideAtPoint(ui::Point point);
    void resignResponders();
    // Presented mode: over the owner's view, and closed again.
    void presentControllerInController(const std::shared_ptr<ui::ViewController>& owner);
    void closeButonPressed();

    // Actions of the layout file.
    void audioButtonPressed();
    void fotoButtonPressed();
    void takePhotoButtonPressed();
    void choosePhotoButtonPressed();
    void audioRecButtonPressed();
    void backButtonPressed() { performBack({}); }
    void backAudioButtonPressed();
    void backFotoButtonPressed();
    void sendButtonPressed();
    void finalSendButton();
    // One step back; block runs when the step closed the contact form.
    void performBack(std::function<void()> block);

    // TextFieldDelegate, TextViewDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;

    // The views of the layout file.
    std::shared_ptr<ui::Button> audioButton() const { return audioButton_.lock(); }
    std::shared_ptr<ui::Button> fotoButton() const { return fotoButton_.lock(); }
    std::shared_ptr<ui::Button> backButton() const { return backButton_.lock(); }
    std::shared_ptr<ui::View> audioRecView() const { return audioRecView_.lock(); }
    std::shared_ptr<ui::Button> audioRecButton() const { return audioRecButton_.lock(); }
    std::shared_ptr<ui::ImageView> audioRecIndicator() const { return audioRecIndicator_.lock(); }
    std::shared_ptr<ui::Label> audioRecLabel() const { return audioRecLabel_.lock(); }
    std::shared_ptr<ui::ProgressView> audioRecSlider() const { return audioRecSlider_.lock(); }
    std::shared_ptr<ui::View> fotoView() const { return fotoView_.lock(); }
    std::shared_ptr<ui::Button> sendButton() const { return sendButton_.lock(); }
    std::shared_ptr<ui::ScrollView> contactDetailsView() const { return contactDetailsView_.lock(); }
    std::shared_ptr<ui::TextField> textFieldName() const { return textFieldName_.lock(); }
    std::shared_ptr<ui::TextField> textFieldPhone() const { return textFieldPhone_.lock(); }
    std::shared_ptr<ui::TextField> textFieldEmail() const { return textFieldEmail_.lock(); }
    std::shared_ptr<ui::TextView> textViewDescription() const { return textViewDescription_.lock(); }
    std::shared_ptr<ui::Button> contactSendButton() const { return contactSendButton_.lock(); }
    std::shared_ptr<ui::ImageView> recCenter() const { return recCenter_; }
    std::shared_ptr<ui::ImageView> recPlayCenter() const { return recPlayCenter_; }
    double constraintTitleLeft() const;
    ui::Rect sendButtonFrame() const { return sendButtonFrame_; }

    bool recording() const { return recording_; }
    bool recordingFinished() const { return recordingFinished_; }
    bool recordingSent() const { return recordingSent_; }
    bool playing() const { return playing_; }
    bool sendImage() const { return sendImage_; }
    bool movieSelected() const { return movieSelected_; }
    bool isSending() const { return sending_; }
    // A recording under way, a recording or a pick not sent yet, or an upload still running.
    bool holdsUnsentContribution() const;

private:
    std::weak_ptr<KRSpeakUpViewController> weakSelf();
    bool loadLayout();
    bool phone() const;
    double sendButtonShift() const;
    void setTitleLeft(double x);
    void showStartButtons();

    // Recording and playback.
    void prepareRecording();
    void checkMicrophoneAvailable(const std::function<void()>& allowed);
    void startRecording();
    void timerTick();
    void updateControlPositions();
    void stopRecording();
    void recorderFinished(bool successfully);
    void recorderFailed(const std::string& error);
    void startBlinking();
    void stopBlinking();
    void playOrStopRecording();
    void dropPlayer();
    void pausePlayback();

    // Picking.
    void presentPicker(ui::ImagePicker::Source source);
    void picked(const ui::ImagePicker::Picked& result);
    void placeFotoPanel();
    void moveSendButtonIn();

    // The contact form and sending.
    void configureFtp(const std::string& localCopy);
    void createEmailWithImage();
    void createEmailWithAudio(const std::string& path);
    void showSendingAlert();
    void showError(const std::string& message);
    void uploadEnded();
    std::string descriptionText() const;
    std::string descriptionPlaceholder() const;

    // Outlets.
    std::weak_ptr<ui::Label> titleLabel_, introLabel_, audioLabel_, fotoLabel_, audioRecHint_;
    std::weak_ptr<ui::Button> audioButton_, fotoButton_, backButton_, audioRecButton_;
    std::weak_ptr<ui::View> audioRecView_, fotoView_;
    std::weak_ptr<ui::ImageView> audioRecIndicator_;
    std::weak_ptr<ui::Label> audioRecLabel_, takePhotoLabel_, choosePhotoLabel_;
    std::weak_ptr<ui::ProgressView> audioRecSlider_;
    std::weak_ptr<ui::Button> takePhotoButton_, choosePhotoButton_, backFotoButton_, sendButton_;
    std::weak_ptr<ui::Button> contactSendButton_;
    std::weak_ptr<ui::ScrollView> contactDetailsView_;
    std::weak_ptr<ui::TextField> textFieldName_, textFieldPhone_, textFieldEmail_;
    std::weak_ptr<ui::TextView> textViewDescription_;
    std::shared_ptr<ui::ImageView> recCenter_, recPlayCenter_;
    ui::ViewPtr backingView_;

    // State.
    bool recording_ = false;
    bool recordingFinished_ = false;
    bool recordingSent_ = false;
    bool pickSent_ = false;
    bool playing_ = false;
    bool sendImage_ = false;
    bool movieSelected_ = false;
    bool sending_ = false;
    bool blinking_ = false;
    double timeOfRecordingStart_ = 0;
    double audioRecLeadingAlighnment_ = 0;
    ui::Rect sendButtonFrame_;
    platform::TimerHandle timer_;
    platform::TimerHandle blinkTimer_;
    std::unique_ptr<SpeakUpRecorder> audioRecorder_;
    std::unique_ptr<SpeakUpPlayer> audioPlayer_;
    ui::ImagePtr selectedImage_;
    std::string moviePath_;
    std::weak_ptr<ui::View> fadeView_;

    std::weak_ptr<ui::ViewController> owner_;
    std::function<void()> onContactFormVisible_;
    std::function<void(ui::Rect)> scrollToRectBlock_;
    std::shared_ptr<KRInfoPanelContext> context_;
};
