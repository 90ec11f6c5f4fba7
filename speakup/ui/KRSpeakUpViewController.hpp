#pragma once
// The Speak Up screen: a listener records a voice message of up to 30 s, or picks a photo or a video,
// fills in a contact form and sends the contribution to the station through the upload manager.
// Start panel -> recorder or photo panel -> contact form, and back one step at a time. Its views
// come from the layout file "KRSpeakUpViewController" and are held weakly.
//
// The screen owns its parts and passes the layout's actions to them: the recorder panel
// (SpeakUpRecorderPanel), the photo panel's picker (SpeakUpMediaPicker), the contact form
// (SpeakUpContactForm), the sender (SpeakUpContributionSender) and the way between the panels
// (SpeakUpPanelNavigator). It keeps which of the listener's contributions the form sends: the
// recording or the pick, whichever came last. What the screen paused for a recording or a pick
// (the live radio, an on-demand item) stays paused when it goes. Main thread only.

#include "radio/context/KRInfoPanelContext.hpp"
#include "speakup/ui/SpeakUpContactForm.hpp"
#include "speakup/ui/SpeakUpContributionSender.hpp"
#include "speakup/ui/SpeakUpLayout.hpp"
#include "speakup/ui/SpeakUpMediaPicker.hpp"
#include "speakup/ui/SpeakUpPanelNavigator.hpp"
#include "speakup/ui/SpeakUpRecorderPanel.hpp"
#include "ui/ViewController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class KRSpeakUpViewController : public ui::ViewController,
                                public ui::TextFieldDelegate,
                                public ui::TextViewDelegate {
public:
    // The measures of its parts, under the names the screen has always given them.
    static constexpr double MaxRecordingSeconds = SpeakUpRecorderPanel::MaxRecordingSeconds;
    static constexpr double ClockInterval = SpeakUpRecorderPanel::ClockInterval;
    static constexpr double PanelDuration = SpeakUpPanelNavigator::PanelDuration;
    static constexpr double FormFadeDuration = SpeakUpPanelNavigator::FormFadeDuration;
    static constexpr double BlinkDuration = SpeakUpRecorderPanel::BlinkDuration;
    static constexpr double SendButtonShiftPhone = SpeakUpLayout::SendButtonShiftPhone;
    static constexpr double SendButtonShiftTablet = SpeakUpLayout::SendButtonShiftTablet;
    static constexpr double TitleShift = SpeakUpLayout::TitleShift;
    static constexpr double OutsideTapOffset = SpeakUpPanelNavigator::OutsideTapOffset;
    static constexpr ui::Size FormContentSize = SpeakUpPanelNavigator::FormContentSize;
    static constexpr double PhotoQuality = SpeakUpContributionSender::PhotoQuality;
    static constexpr size_t MaxMovieBytes = SpeakUpContributionSender::MaxMovieBytes;
    static constexpr const char* RecordingFileName = SpeakUpRecorderPanel::RecordingFileName;
    static constexpr const char* SendingStatus = SpeakUpContributionSender::SendingStatus;
    // Where the presented screen sits in its owner.
    static constexpr ui::Point PresentedOrigin{15, 154};
    static constexpr double PresentedAlpha = 0.85;

    // Which contribution the form sends: the recording or the pick, whichever came last.
    enum class Medium { Recording, Pick };

    KRSpeakUpViewController();
    ~KRSpeakUpViewController() override;
    std::string className() const override { return "KRSpeakUpViewController"; }

    // The recording file: "sound0.m4a" in the documents folder.
    static std::string recordingPath() { return SpeakUpRecorderPanel::recordingPath(); }

    // Set by the host before the view is used.
    void setParentViewController(std::weak_ptr<ui::ViewController> owner) { owner_ = std::move(owner); }
    void setOnContactFormVisible(std::function<void()> block) {
        navigator_->setOnContactFormVisible(std::move(block));
    }
    void setScrollToRectBlock(std::function<void(ui::Rect)> block) {
        form_->setScrollToRectBlock(std::move(block));
    }
    void setContext(std::shared_ptr<KRInfoPanelContext> context) { sender_->setContext(std::move(context)); }
    const std::shared_ptr<KRInfoPanelContext>& context() const { return sender_->context(); }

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
    std::shared_ptr<ui::Button> audioButton() const { return views_->audioButton.lock(); }
    std::shared_ptr<ui::Button> fotoButton() const { return views_->fotoButton.lock(); }
    std::shared_ptr<ui::Button> backButton() const { return views_->backButton.lock(); }
    std::shared_ptr<ui::View> audioRecView() const { return views_->audioRecView.lock(); }
    std::shared_ptr<ui::Button> audioRecButton() const { return views_->audioRecButton.lock(); }
    std::shared_ptr<ui::ImageView> audioRecIndicator() const { return views_->audioRecIndicator.lock(); }
    std::shared_ptr<ui::Label> audioRecLabel() const { return views_->audioRecLabel.lock(); }
    std::shared_ptr<ui::ProgressView> audioRecSlider() const { return views_->audioRecSlider.lock(); }
    std::shared_ptr<ui::View> fotoView() const { return views_->fotoView.lock(); }
    std::shared_ptr<ui::Button> sendButton() const { return views_->sendButton.lock(); }
    std::shared_ptr<ui::ScrollView> contactDetailsView() const { return views_->contactDetailsView.lock(); }
    std::shared_ptr<ui::TextField> textFieldName() const { return views_->textFieldName.lock(); }
    std::shared_ptr<ui::TextField> textFieldPhone() const { return views_->textFieldPhone.lock(); }
    std::shared_ptr<ui::TextField> textFieldEmail() const { return views_->textFieldEmail.lock(); }
    std::shared_ptr<ui::TextView> textViewDescription() const { return views_->textViewDescription.lock(); }
    std::shared_ptr<ui::Button> contactSendButton() const { return views_->contactSendButton.lock(); }
    std::shared_ptr<ui::ImageView> recCenter() const { return views_->recCenter; }
    std::shared_ptr<ui::ImageView> recPlayCenter() const { return views_->recPlayCenter; }
    double constraintTitleLeft() const { return views_->titleLeft(); }
    ui::Rect sendButtonFrame() const { return views_->sendButtonFrame(); }

    using Take = SpeakUpRecorderPanel::Take;
    Take take() const { return recorder_->take(); }
    Medium medium() const { return medium_; }
    bool recording() const { return take() == Take::Recording; }
    bool recordingFinished() const { return take() == Take::Unsent || take() == Take::Sent; }
    bool recordingSent() const { return take() == Take::Sent; }
    bool playing() const { return recorder_->playing(); }
    bool sendImage() const { return medium_ == Medium::Pick; }
    bool movieSelected() const { return picker_->kind() == SpeakUpMediaPicker::Kind::Video; }
    bool isSending() const { return sender_->upload() == SpeakUpContributionSender::Upload::Sending; }
    // A recording under way, a recording or a pick not sent yet, or an upload still running.
    bool holdsUnsentContribution() const;

private:
    std::weak_ptr<KRSpeakUpViewController> weakSelf();
    bool loadLayout();
    // Wires the parts to each other and to the screen (held weakly).
    void connectParts();
    SpeakUpContributionSender::Contribution contribution() const;
    void contributionSent();

    std::shared_ptr<SpeakUpLayout> views_;
    std::shared_ptr<SpeakUpRecorderPanel> recorder_;
    std::shared_ptr<SpeakUpMediaPicker> picker_;
    std::shared_ptr<SpeakUpContactForm> form_;
    std::shared_ptr<SpeakUpContributionSender> sender_;
    std::shared_ptr<SpeakUpPanelNavigator> navigator_;
    Medium medium_ = Medium::Recording;
    ui::ViewPtr backingView_;
    std::weak_ptr<ui::ViewController> owner_;
};
