#include "speakup/ui/KRSpeakUpViewController.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/WeakCall.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "ui/Animation.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/Screen.hpp"

namespace {

using namespace ui;

std::shared_ptr<ImageView> centredImage(const char* name, const View& on, double dx, double alpha) {
    auto view = make<ImageView>();
    view->setImage(Image::named(name));
    view->sizeToFit();
    view->setCenter({on.center().x + dx, on.center().y});
    view->setAlpha(alpha);
    view->setUserInteractionEnabled(false);
    return view;
}

} // namespace

KRSpeakUpViewController::KRSpeakUpViewController() = default;

KRSpeakUpViewController::~KRSpeakUpViewController() {
    timer_.cancel();
    blinkTimer_.cancel();
}

std::string KRSpeakUpViewController::recordingPath() {
    return platform::joinPath(platform::Folders::documents(), RecordingFileName);
}

std::weak_ptr<KRSpeakUpViewController> KRSpeakUpViewController::weakSelf() {
    return std::static_pointer_cast<KRSpeakUpViewController>(shared_from_this());
}

bool KRSpeakUpViewController::phone() const {
    return !ui::isTablet();
}

double KRSpeakUpViewController::sendButtonShift() const {
    return phone() ? SendButtonShiftPhone : SendButtonShiftTablet;
}

double KRSpeakUpViewController::constraintTitleLeft() const {
    auto title = titleLabel_.lock();
    return title ? title->frame().x() : 0;
}

void KRSpeakUpViewController::setTitleLeft(double x) {
    if (auto title = titleLabel_.lock()) {
        Rect frame = title->frame();
        frame.origin.x = x;
        title->setFrame(frame);
    }
}

bool KRSpeakUpViewController::loadLayout() {
    LayoutBindings b;
    b.outlet("titleLabel", titleLabel_);
    b.outlet("introLabel", introLabel_);
    b.outlet("audioLabel", audioLabel_);
    b.outlet("fotoLabel", fotoLabel_);
    b.outlet("audioRecHint", audioRecHint_);
    b.outlet("audioButton", audioButton_);
    b.outlet("fotoButton", fotoButton_);
    b.outlet("backButton", backButton_);
    b.outlet("audioRecView", audioRecView_);
    b.outlet("audioRecButton", audioRecButton_);
    b.outlet("audioRecIndicator", audioRecIndicator_);
    b.outlet("audioRecLabel", audioRecLabel_);
    b.outlet("audioRecSlider", audioRecSlider_);
    b.outlet("fotoView", fotoView_);
    b.outlet("takePhotoButton", takePhotoButton_);
    b.outlet("takePhotoLabel", takePhotoLabel_);
    b.outlet("choosePhotoButton", choosePhotoButton_);
    b.outlet("choosePhotoLabel", choosePhotoLabel_);
    b.outlet("backFotoButton", backFotoButton_);
    b.outlet("sendButton", sendButton_);
    b.outlet("contactDetailsView", contactDetailsView_);
    b.outlet("textFieldName", textFieldName_);
    b.outlet("textFieldPhone", textFieldPhone_);
    b.outlet("textFieldEmail", textFieldEmail_);
    b.outlet("textViewDescription", textViewDescription_);
    b.outlet("contactSendButton", contactSendButton_);
    // Actions hold the screen weakly: the views they sit on belong to it.
    auto weak = weakSelf();
    auto bind = [&](const char* name, void (KRSpeakUpViewController::*action)()) {
        b.action(name, [weak, action](Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
    };
    bind("audioButtonPressed", &KRSpeakUpViewController::audioButtonPressed);
    bind("fotoButtonPressed", &KRSpeakUpViewController::fotoButtonPressed);
    bind("takePhotoButtonPressed", &KRSpeakUpViewController::takePhotoButtonPressed);
    bind("choosePhotoButtonPressed", &KRSpeakUpViewController::choosePhotoButtonPressed);
    bind("audioRecButtonPressed", &KRSpeakUpViewController::audioRecButtonPressed);
    bind("backButtonPressed", &KRSpeakUpViewController::backButtonPressed);
    bind("backAudioButtonPressed", &KRSpeakUpViewController::backAudioButtonPressed);
    bind("backFotoButtonPressed", &KRSpeakUpViewController::backFotoButtonPressed);
    bind("sendButtonPressed", &KRSpeakUpViewController::sendButtonPressed);
    bind("finalSendButton", &KRSpeakUpViewController::finalSendButton);
    auto loaded = LayoutLoader::load("KRSpeakUpViewController", b);
    if (!loaded) return false;
    setView(loaded.root);
    return true;
}

void KRSpeakUpViewController::loadView() {
    // Without its layout file the screen cannot work; an empty view keeps the host going.
    if (!loadLayout()) setView(make<View>(Rect(0, 0, Screen::DefaultPhoneSize.width, 300)));
}

void KRSpeakUpViewController::viewDidLoad() {
    auto recView = audioRecView_.lock();
    auto recButton = audioRecButton_.lock();
    if (!recView || !recButton) return;
    auto title = titleLabel_.lock();
    title->setFont(Font("HelveticaNeue-Bold", 22));
    for (const auto& label : {introLabel_, audioRecHint_})
        if (auto l = label.lock()) l->setFont(Font("HelveticaNeue", 13));
    for (const auto& label : {audioLabel_, fotoLabel_, takePhotoLabel_, choosePhotoLabel_, audioRecLabel_})
        if (auto l = label.lock()) l->setFont(Font("HelveticaNeue-Medium", 15));
    for (const auto& button : {sendButton_, contactSendButton_})
        if (auto b = button.lock()) {
            b->titleLabel().setFont(Font("HelveticaNeue-Bold", 16));
            // The button sizes its title when the title is set: again, in the new font.
            b->setTitle(b->titleForState(StateNormal));
            b->setCornerRadius(b->bounds().height() / 2);
        }
    for (const auto& field : {textFieldName_, textFieldPhone_})
        if (auto f = field.lock()) {
            f->setFont(Font("HelveticaNeue", 16));
            f->setBorder(1, Color::white(0.8));
            f->setCornerRadius(4);
            f->setDelegate(std::static_pointer_cast<TextFieldDelegate>(weakSelf().lock()));
        }
    if (auto box = textViewDescription_.lock()) {
        box->setFont(Font("HelveticaNeue", 15));
        box->setCornerRadius(4);
    }
    recButton->setCornerRadius(recButton->bounds().width() / 2);
    if (auto slider = audioRecSlider_.lock()) slider->setProgressTintColor(Color::rgba8(0x90, 0x00, 0x5A));

    recCenter_ = centredImage("recCenter", *recButton, 0, 0.83);
    recPlayCenter_ = centredImage("playBTNspeakup", *recButton, 4, 1);
    // They stay on the record button when the host resizes the screen.
    recCenter_->setAutoresizingMask(recButton->autoresizingMask());
    recPlayCenter_->setAutoresizingMask(recButton->autoresizingMask());
    recView->addSubview(recCenter_);
    recView->addSubview(recPlayCenter_);
    // A tablet's recorder panel only fades; it stands where it ends up from the start. Its title
    // keeps clear of the back button from the start, where a phone's moves aside for it.
    if (!phone()) {
        setTitleLeft(constraintTitleLeft() + TitleShift);
        Rect frame = recView->frame();
        frame.origin.x = 0;
        recView->setFrame(frame);
    }

    // A tap anywhere ends editing; the controls under it still get their tap.
    auto weak = weakSelf();
    for (const ViewPtr& on : {view(), ViewPtr(contactDetailsView_.lock())}) {
        if (!on) continue;
        auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
            auto self = weak.lock();
            if (self && g.state() == GestureState::Ended) self->resignResponders();
        });
        tap->setCancelsTouchesInView(false);
        on->addGestureRecognizer(tap);
    }
    updateControlPositions();
    if (auto send = sendButton_.lock()) sendButtonFrame_ = send->frame();
    view()->setClipsToBounds(false);
}

void KRSpeakUpViewController::viewWillAppear(bool) {
    KRAdManager::sharedManager().suspendAds(true);
}

void KRSpeakUpViewController::viewWillDisappear(bool) {
    KRAdManager::sharedManager().suspendAds(false);
}

// What this pauses stays paused when the listener leaves Speak Up: the listener starts it again.
void KRSpeakUpViewController::pausePlayback() {
    if (KROfflinePlayer::exists() && KROfflinePlayer::sharedPlayer().isPlaying())
        KROfflinePlayer::sharedPlayer().pause();
    auto& radio = QDRadioManager::sharedManager();
    if (radio.isPlaying()) radio.pauseRadioStream();
}

bool KRSpeakUpViewController::holdsUnsentContribution() const {
    return recording_ || sending_ || (recordingFinished_ && !recordingSent_) || (sendImage_ && !pickSent_);
}

void KRSpeakUpViewController::presentControllerInController(const std::shared_ptr<ViewController>& owner) {
    if (!owner || backingView_) return;
    ViewPtr ownerView = owner->view();
    backingView_ = make<View>(ownerView->bounds());
    backingView_->setBackgroundColor(Color::clear());
    ownerView->addSubview(backingView_);
    ViewPtr screen = view();
    screen->setFrame(Rect(PresentedOrigin, screen->bounds().size));
    screen->setCornerRadius(4);
    screen->setAlpha(0);
    screen->setTransform(Transform::scale(1.1, 1.1));
    backingView_->addSubview(screen);
    owner_ = owner;
    viewWillAppear(true);
    animate(PanelDuration, [screen] {
        screen->setAlpha(PresentedAlpha);
        screen->setTransform(Transform::identity());
    });
}

void KRSpeakUpViewController::closeButonPressed() {
    if (!backingView_) return;
    ViewPtr screen = view();
    viewWillDisappear(true);
    auto backing = backingView_;
    backingView_.reset();
    animate(
        PanelDuration,
        [screen] {
            screen->setAlpha(0);
            screen->setTransform(Transform::scale(1.1, 1.1));
        },
        [backing](bool) { backing->removeFromSuperview(); });
}

void KRSpeakUpViewController::tappedOutsideAtPoint(Point point) {
    auto back = backButton_.lock();
    if (!back || back->isHidden() || back->alpha() < 0.01) return;
    const Point moved{point.x, point.y - OutsideTapOffset};
    if (back->frame().contains(moved)) backButtonPressed();
}

void KRSpeakUpViewController::resignResponders() {
    if (auto f = textFieldEmail_.lock()) f->resignFirstResponder();
    if (auto f = textFieldName_.lock()) f->resignFirstResponder();
    if (auto f = textFieldPhone_.lock()) f->resignFirstResponder();
    if (auto t = textViewDescription_.lock()) t->resignFirstResponder();
}

void KRSpeakUpViewController::audioButtonPressed() {
    auto audio = audioButton_.lock(), foto = fotoButton_.lock(), back = backButton_.lock();
    if (!audio || !foto || !back) return;
    pausePlayback();
    if (phone()) setTitleLeft(constraintTitleLeft() + TitleShift);
    auto weak = weakSelf();
    animate(
        PanelDuration,
        [=] {
            foto->setAlpha(0);
            audio->setAlpha(0);
            back->setAlpha(1);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            auto audioNow = self->audioButton_.lock();
            auto recButton = self->audioRecButton_.lock();
            auto recView = self->audioRecView_.lock();
            if (!audioNow || !recButton || !recView) return;
            audioNow->setEnabled(false);
            recButton->setCornerRadius(recButton->bounds().width() / 2);
            if (auto label = self->audioRecLabel_.lock()) label->setText("0 s");
            if (auto slider = self->audioRecSlider_.lock()) slider->setProgress(0);
            self->recPlayCenter_->setAlpha(0);
            self->recCenter_->setAlpha(0.83);
            self->audioRecLeadingAlighnment_ = 0;
            self->updateControlPositions();
            self->prepareRecording();
            const bool phone = self->phone();
            recView->setHidden(false);
            animate(PanelDuration, [recView, phone] {
                if (phone) {
                    Rect frame = recView->frame();
                    frame.origin.x = 0;
                    recView->setFrame(frame);
                }
                recView->setAlpha(1);
            });
        });
}

void KRSpeakUpViewController::backAudioButtonPressed() {
    auto recView = audioRecView_.lock();
    if (!recView) return;
    if (recording_) {
        // Nothing of the recording goes on once the listener has left it.
        if (audioRecorder_) audioRecorder_->stop();
        timer_.cancel();
        stopBlinking();
    }
    if (phone()) setTitleLeft(constraintTitleLeft() - TitleShift);
    recordingFinished_ = false;
    recording_ = false;
    const bool phone = this->phone();
    auto weak = weakSelf();
    animate(
        PanelDuration,
        [this, recView, phone] {
            if (phone) {
                Rect frame = recView->frame();
                frame.origin.x = -frame.width();
                recView->setFrame(frame);
            }
            recView->setAlpha(0);
            if (auto button = audioRecButton_.lock()) button->setBackgroundColor(Color::white(0.23));
            if (auto back = backButton_.lock()) back->setAlpha(0);
            if (auto send = sendButton_.lock()) send->setFrame(sendButtonFrame_);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (auto audio = self->audioButton_.lock()) audio->setEnabled(true);
            self->showStartButtons();
        });
}

void KRSpeakUpViewController::showStartButtons() {
    auto audio = audioButton_.lock(), foto = fotoButton_.lock();
    animate(PanelDuration, [audio, foto] {
        if (audio) audio->setAlpha(1);
        if (foto) foto->setAlpha(1);
    });
}

void KRSpeakUpViewController::fotoButtonPressed() {
    auto audio = audioButton_.lock(), foto = fotoButton_.lock(), back = backButton_.lock();
    if (!audio || !foto || !back) return;
    if (phone()) setTitleLeft(constraintTitleLeft() + TitleShift);
    auto weak = weakSelf();
    animate(
        PanelDuration,
        [=] {
            audio->setAlpha(0);
            foto->setAlpha(0);
            back->setAlpha(1);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            for (const auto& v :
                 {ViewPtr(self->takePhotoButton_.lock()), ViewPtr(self->choosePhotoButton_.lock()),
                  ViewPtr(self->takePhotoLabel_.lock()), ViewPtr(self->choosePhotoLabel_.lock()),
                  ViewPtr(self->backFotoButton_.lock())})
                if (v) v->setAlpha(1);
            auto panel = self->fotoView_.lock();
            if (!panel) return;
            animate(PanelDuration, [panel] {
                Rect frame = panel->frame();
                frame.origin.x = 0;
                panel->setFrame(frame);
                panel->setAlpha(1);
            });
        });
}

void KRSpeakUpViewController::backFotoButtonPressed() {
    auto panel = fotoView_.lock();
    if (!panel) return;
    if (phone()) setTitleLeft(constraintTitleLeft() - TitleShift);
    auto weak = weakSelf();
    animate(
        PanelDuration,
        [this, panel] {
            Rect frame = panel->frame();
            frame.origin.x = -frame.width();
            panel->setFrame(frame);
            panel->setAlpha(0);
            if (auto back = backButton_.lock()) back->setAlpha(0);
            if (auto send = sendButton_.lock()) send->setFrame(sendButtonFrame_);
            for (const auto& v : {ViewPtr(takePhotoButton_.lock()), ViewPtr(choosePhotoButton_.lock()),
                                  ViewPtr(takePhotoLabel_.lock()), ViewPtr(choosePhotoLabel_.lock()),
                                  ViewPtr(backFotoButton_.lock())})
                if (v) v->setAlpha(0);
        },
        platform::weakCall(weak, &KRSpeakUpViewController::showStartButtons));
}

void KRSpeakUpViewController::performBack(std::function<void()> block) {
    auto back = backButton_.lock();
    if (!back || back->alpha() == 0) return;
    auto form = contactDetailsView_.lock();
    if (form && form->alpha() != 0) {
        resignResponders();
        auto weak = weakSelf();
        animate(
            FormFadeDuration, [form] { form->setAlpha(0); },
            [weak, block](bool) {
                auto self = weak.lock();
                if (!self) return;
                auto fade = self->fadeView_.lock();
                auto send = self->sendButton_.lock();
                animate(
                    FormFadeDuration,
                    [fade, send] {
                        if (fade) fade->setAlpha(1);
                        if (send) send->setAlpha(1);
                    },
                    [block](bool) {
                        if (block) block();
                    });
            });
        return;
    }
    auto recView = audioRecView_.lock();
    platform::logf("audioframe = %f", recView ? recView->frame().x() : 0.0);
    if (recView && recView->alpha() == 1) {
        // A recording that went out is no recording left unsent.
        if (recordingFinished_ && !recordingSent_) KRAnalytics::eventWithName("speakUpRecAudioNotSent");
        backAudioButtonPressed();
    } else {
        backFotoButtonPressed();
    }
}

void KRSpeakUpViewController::moveSendButtonIn() {
    auto send = sendButton_.lock();
    if (!send) return;
    Rect frame = sendButtonFrame_;
    frame.origin.x -= sendButtonShift();
    animate(PanelDuration, [send, frame] { send->setFrame(frame); });
}

void KRSpeakUpViewController::presentPicker(ImagePicker::Source source) {
    pausePlayback();
    ImagePicker::Request request;
    request.source = source;
    request.images = request.movies = true;
    request.videoMaximumDuration = ImagePicker::kMaxVideoSeconds;
    request.videoQuality = ImagePicker::VideoQuality::Medium;
    if (source == ImagePicker::Source::Camera) {
        request.showsCameraControls = true;
        request.allowsEditing = false;
    }
    auto weak = weakSelf();
    ImagePicker::Delegate delegate;
    delegate.didFinishPicking = platform::weakCall(weak, &KRSpeakUpViewController::picked);
    // Cancelled: the earlier choice, if any, stays.
    delegate.didCancel = platform::weakCall(weak, &KRSpeakUpViewController::placeFotoPanel);
    delegate.didFail = [weak](const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        self->placeFotoPanel();
        self->showError(message);
    };
    ImagePicker::shared().present(request, std::move(delegate));
}

void KRSpeakUpViewController::placeFotoPanel() {
    if (auto panel = fotoView_.lock()) {
        Rect frame = panel->frame();
        frame.origin.x = 0;
        panel->setFrame(frame);
    }
}

void KRSpeakUpViewController::takePhotoButtonPressed() {
    presentPicker(ImagePicker::Source::Camera);
}

void KRSpeakUpViewController::choosePhotoButtonPressed() {
    presentPicker(ImagePicker::Source::SavedPhotos);
}

void KRSpeakUpViewController::picked(const ImagePicker::Picked& result) {
    if (result.kind == ImagePicker::Picked::Kind::Movie) {
        moviePath_ = result.moviePath;
        movieSelected_ = true;
    } else {
        selectedImage_ = result.editedImage ? result.editedImage : result.originalImage;
        movieSelected_ = false;
    }
    sendImage_ = true;
    pickSent_ = false;
    auto panel = fotoView_.lock();
    if (!panel) return;
    const Rect frame = panel->frame();
    platform::logf("FotoVewFrame = {{%g, %g}, {%g, %g}}", frame.x(), frame.y(), frame.width(),
                   frame.height());
    placeFotoPanel();
    moveSendButtonIn();
}
