/*
 * Builds the Speak Up screen's parts around one shared layout object, wires their callbacks back
 * to the screen through weak pointers, and forwards layout actions and text delegate calls to
 * them. loadView runs connectParts before the layout loads. weakSelf works only once the
 * controller is owned by a shared_ptr. medium_ records whether the recording or the pick came
 * last; that decides what contribution() packs and which part contributionSent marks as sent.
 * Presented mode puts the view on a clear backing view over the owner's view and fades it in and
 * out.
 */
#include "speakup/ui/KRSpeakUpViewController.hpp"

#include "radio/ads/KRAdManager.hpp"
#include "ui/Animation.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/Screen.hpp"

using namespace ui;

// The initialisers run in the header's declaration order, so views_, recorder_ and form_ already
// exist when the parts that take them are built.
KRSpeakUpViewController::KRSpeakUpViewController()
    : views_(std::make_shared<SpeakUpLayout>())
    , recorder_(std::make_shared<SpeakUpRecorderPanel>(views_))
    , picker_(std::make_shared<SpeakUpMediaPicker>(views_))
    , form_(std::make_shared<SpeakUpContactForm>(views_))
    , sender_(std::make_shared<SpeakUpContributionSender>(views_, form_))
    , navigator_(std::make_shared<SpeakUpPanelNavigator>(views_, recorder_)) {}

KRSpeakUpViewController::~KRSpeakUpViewController() = default;

// The downcast relies on shared_from_this coming from a base; before the controller is held by a
// shared_ptr there is no owner to point to.
std::weak_ptr<KRSpeakUpViewController> KRSpeakUpViewController::weakSelf() {
    return std::static_pointer_cast<KRSpeakUpViewController>(shared_from_this());
}

// Whichever of the recorder and picker callbacks fires last sets medium_, so a new recording after
// a pick switches the form back to sending audio.
void KRSpeakUpViewController::connectParts() {
    auto weak = weakSelf();
    recorder_->setOnRecorded([weak] {
        if (auto self = weak.lock()) self->medium_ = Medium::Recording;
    });
    picker_->setOnPicked([weak] {
        if (auto self = weak.lock()) self->medium_ = Medium::Pick;
    });
    // The navigator asks at the moment it needs the answer; once the screen is gone the answer is
    // false.
    navigator_->setSendsPick([weak] {
        auto self = weak.lock();
        return self && self->medium_ == Medium::Pick;
    });
    sender_->setOnSent([weak] {
        if (auto self = weak.lock()) self->contributionSent();
    });
}

bool KRSpeakUpViewController::loadLayout() {
    LayoutBindings b;
    views_->bindOutlets(b);
    // Actions hold the screen weakly: the views they sit on belong to it.
    auto weak = weakSelf();
    // Each action invokes the member function on a locked self, so a tap that arrives after the
    // screen is destroyed does nothing.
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
    // The layout is looked up under the controller's class name; a failed load returns false, and
    // loadView then falls back to an empty view.
    auto loaded = LayoutLoader::load("KRSpeakUpViewController", b);
    if (!loaded) return false;
    SpeakUpLayout::fitToDevice(*loaded.root);
    setView(loaded.root);
    return true;
}

void KRSpeakUpViewController::loadView() {
    connectParts();
    // Without its layout file the screen cannot work; an empty view keeps the host going.
    if (!loadLayout()) setView(make<View>(Rect(0, 0, Screen::DefaultPhoneSize.width, 300)));
    // The sender gets the host view in both cases, the loaded layout or the fallback.
    sender_->setHostView(view());
}

void KRSpeakUpViewController::viewDidLoad() {
    // With the fallback view these outlets never bound, so styling, delegates and tap handling are
    // all skipped.
    if (!views_->audioRecView.lock() || !views_->audioRecButton.lock()) return;
    views_->style();
    // Only the name and phone fields get this screen as their delegate.
    for (const auto& field : {views_->textFieldName, views_->textFieldPhone})
        if (auto f = field.lock())
            f->setDelegate(std::static_pointer_cast<TextFieldDelegate>(weakSelf().lock()));
    // A tap anywhere ends editing; the controls under it still get their tap.
    auto weak = weakSelf();
    // A null contact view is skipped; the root view always gets a recogniser.
    for (const ViewPtr& on : {view(), ViewPtr(views_->contactDetailsView.lock())}) {
        if (!on) continue;
        auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& g) {
            auto self = weak.lock();
            if (self && g.state() == GestureState::Ended) self->resignResponders();
        });
        tap->setCancelsTouchesInView(false);
        on->addGestureRecognizer(tap);
    }
    view()->setClipsToBounds(false);
}

void KRSpeakUpViewController::viewWillAppear(bool) {
    // presentControllerInController and closeButonPressed call these two directly, so ads pause
    // and resume in presented mode as well.
    KRAdManager::sharedManager().suspendAds(true);
}

void KRSpeakUpViewController::viewWillDisappear(bool) {
    KRAdManager::sharedManager().suspendAds(false);
}

// A recording in progress or unsent counts regardless of medium_; an unsent pick counts only while
// the pick is the medium the form would send.
bool KRSpeakUpViewController::holdsUnsentContribution() const {
    const Take now = take();
    return now == Take::Recording || now == Take::Unsent || isSending() ||
           (medium_ == Medium::Pick && picker_->pick() == SpeakUpMediaPicker::Pick::Unsent);
}

void KRSpeakUpViewController::presentControllerInController(const std::shared_ptr<ViewController>& owner) {
    // backingView_ marks an active presentation, so a second call does nothing until the screen is
    // closed.
    if (!owner || backingView_) return;
    ViewPtr ownerView = owner->view();
    backingView_ = make<View>(ownerView->bounds());
    backingView_->setBackgroundColor(Color::clear());
    ownerView->addSubview(backingView_);
    ViewPtr screen = view();
    // The frame moves to PresentedOrigin and keeps its size; alpha 0 and scale 1.1 animate to
    // PresentedAlpha (0.85) and identity over PanelDuration.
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

// The member is cleared before the animation, so a repeated close does nothing and a new present
// can start. The captured copy keeps the backing view alive until the completion removes it.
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
    navigator_->tappedOutsideAtPoint(point);
}

void KRSpeakUpViewController::resignResponders() {
    views_->resignResponders();
}

void KRSpeakUpViewController::audioButtonPressed() {
    navigator_->openRecorder();
}

void KRSpeakUpViewController::backAudioButtonPressed() {
    navigator_->closeRecorder();
}

void KRSpeakUpViewController::fotoButtonPressed() {
    navigator_->openPhotos();
}

void KRSpeakUpViewController::backFotoButtonPressed() {
    navigator_->closePhotos();
}

void KRSpeakUpViewController::performBack(std::function<void()> block) {
    navigator_->back(std::move(block));
}

void KRSpeakUpViewController::takePhotoButtonPressed() {
    picker_->present(ImagePicker::Source::Camera);
}

void KRSpeakUpViewController::choosePhotoButtonPressed() {
    picker_->present(ImagePicker::Source::SavedPhotos);
}

void KRSpeakUpViewController::audioRecButtonPressed() {
    recorder_->recordButtonPressed();
}

void KRSpeakUpViewController::sendButtonPressed() {
    navigator_->openForm();
}

void KRSpeakUpViewController::textFieldDidBeginEditing(TextField& field) {
    form_->fieldDidBeginEditing(field);
}

// Return only dismisses the keyboard; there is no move to the next field.
bool KRSpeakUpViewController::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return true;
}

void KRSpeakUpViewController::textViewDidBeginEditing(TextView& box) {
    form_->boxDidBeginEditing(box);
}

void KRSpeakUpViewController::textViewDidEndEditing(TextView& box) {
    form_->boxDidEndEditing(box);
}

// recordingPath is always filled in. The photo, movie path and Video/Photo medium are added only
// when the pick is the medium.
SpeakUpContributionSender::Contribution KRSpeakUpViewController::contribution() const {
    using Sent = SpeakUpContributionSender::Contribution::Medium;
    SpeakUpContributionSender::Contribution contribution;
    contribution.recordingPath = recordingPath();
    if (medium_ == Medium::Pick) {
        const bool movie = picker_->kind() == SpeakUpMediaPicker::Kind::Video;
        contribution.medium = movie ? Sent::Video : Sent::Photo;
        contribution.photo = picker_->image();
        contribution.moviePath = picker_->moviePath();
    }
    return contribution;
}

void KRSpeakUpViewController::finalSendButton() {
    sender_->send(contribution());
}

// The first back step closes the contact form; its block then takes one more step, out of the
// recorder or photo panel to the start.
void KRSpeakUpViewController::contributionSent() {
    if (medium_ == Medium::Pick)
        picker_->markSent();
    else
        recorder_->markSent();
    auto weak = weakSelf();
    performBack([weak] {
        if (auto self = weak.lock()) self->performBack({});
    });
}
