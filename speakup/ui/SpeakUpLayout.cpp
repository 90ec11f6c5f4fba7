#include "speakup/ui/SpeakUpLayout.hpp"

#include "ui/Animation.hpp"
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

void SpeakUpLayout::bindOutlets(LayoutBindings& b) {
    b.outlet("titleLabel", titleLabel);
    b.outlet("introLabel", introLabel);
    b.outlet("audioLabel", audioLabel);
    b.outlet("fotoLabel", fotoLabel);
    b.outlet("audioRecHint", audioRecHint);
    b.outlet("audioButton", audioButton);
    b.outlet("fotoButton", fotoButton);
    b.outlet("backButton", backButton);
    b.outlet("audioRecView", audioRecView);
    b.outlet("audioRecButton", audioRecButton);
    b.outlet("audioRecIndicator", audioRecIndicator);
    b.outlet("audioRecLabel", audioRecLabel);
    b.outlet("audioRecSlider", audioRecSlider);
    b.outlet("fotoView", fotoView);
    b.outlet("takePhotoButton", takePhotoButton);
    b.outlet("takePhotoLabel", takePhotoLabel);
    b.outlet("choosePhotoButton", choosePhotoButton);
    b.outlet("choosePhotoLabel", choosePhotoLabel);
    b.outlet("backFotoButton", backFotoButton);
    b.outlet("sendButton", sendButton);
    b.outlet("contactDetailsView", contactDetailsView);
    b.outlet("textFieldName", textFieldName);
    b.outlet("textFieldPhone", textFieldPhone);
    b.outlet("textFieldEmail", textFieldEmail);
    b.outlet("textViewDescription", textViewDescription);
    b.outlet("contactSendButton", contactSendButton);
}

void SpeakUpLayout::style() {
    auto recView = audioRecView.lock();
    auto recButton = audioRecButton.lock();
    if (!recView || !recButton) return;
    if (auto title = titleLabel.lock()) title->setFont(Font("HelveticaNeue-Bold", 22));
    for (const auto& label : {introLabel, audioRecHint})
        if (auto l = label.lock()) l->setFont(Font("HelveticaNeue", 13));
    for (const auto& label : {audioLabel, fotoLabel, takePhotoLabel, choosePhotoLabel, audioRecLabel})
        if (auto l = label.lock()) l->setFont(Font("HelveticaNeue-Medium", 15));
    for (const auto& button : {sendButton, contactSendButton})
        if (auto b = button.lock()) {
            b->titleLabel().setFont(Font("HelveticaNeue-Bold", 16));
            // The button sizes its title when the title is set: again, in the new font.
            b->setTitle(b->titleForState(StateNormal));
            b->setCornerRadius(b->bounds().height() / 2);
        }
    for (const auto& field : {textFieldName, textFieldPhone})
        if (auto f = field.lock()) {
            f->setFont(Font("HelveticaNeue", 16));
            f->setBorder(1, Color::white(0.8));
            f->setCornerRadius(4);
        }
    if (auto box = textViewDescription.lock()) {
        box->setFont(Font("HelveticaNeue", 15));
        box->setCornerRadius(4);
    }
    recButton->setCornerRadius(recButton->bounds().width() / 2);
    if (auto slider = audioRecSlider.lock()) slider->setProgressTintColor(Color::rgba8(0x90, 0x00, 0x5A));

    recCenter = centredImage("recCenter", *recButton, 0, RecCenterAlpha);
    recPlayCenter = centredImage("playBTNspeakup", *recButton, PlayMarkOffset, 1);
    recView->addSubview(recCenter);
    recView->addSubview(recPlayCenter);
    // A tablet's recorder panel only fades; it stands where it ends up from the start. Its title
    // keeps clear of the back button from the start, where a phone's moves aside for it.
    if (!phone()) {
        setTitleLeft(titleLeft() + TitleShift);
        Rect frame = recView->frame();
        frame.origin.x = 0;
        recView->setFrame(frame);
    }
    updateControlPositions();
    if (auto send = sendButton.lock()) {
        sendButtonLoaded_ = send->frame();
        if (auto screen = send->superview())
            sendButtonRightInset_ = screen->bounds().width() - send->frame().x();
    }
}

Rect SpeakUpLayout::sendButtonFrame() const {
    Rect frame = sendButtonLoaded_;
    auto send = sendButton.lock();
    if (auto screen = send ? send->superview() : nullptr)
        frame.origin.x = screen->bounds().width() - sendButtonRightInset_;
    return frame;
}

void SpeakUpLayout::centreRecordMarks() {
    auto recButton = audioRecButton.lock();
    if (!recButton) return;
    // The host gives the screen its width after loading: the button's margins grow in proportion,
    // and marks resized the same way would drift off its middle.
    const Point middle = recButton->center();
    if (recCenter) recCenter->setCenter(middle);
    if (recPlayCenter) recPlayCenter->setCenter({middle.x + PlayMarkOffset, middle.y});
}

bool SpeakUpLayout::phone() {
    return !isTablet();
}

double SpeakUpLayout::sendButtonShift() {
    return phone() ? SendButtonShiftPhone : SendButtonShiftTablet;
}

double SpeakUpLayout::titleLeft() const {
    auto title = titleLabel.lock();
    return title ? title->frame().x() : 0;
}

void SpeakUpLayout::setTitleLeft(double x) {
    if (auto title = titleLabel.lock()) {
        Rect frame = title->frame();
        frame.origin.x = x;
        title->setFrame(frame);
    }
}

void SpeakUpLayout::shiftTitle(bool forPanel) {
    if (phone()) setTitleLeft(titleLeft() + (forPanel ? TitleShift : -TitleShift));
}

void SpeakUpLayout::placeFotoPanel() {
    if (auto panel = fotoView.lock()) {
        Rect frame = panel->frame();
        frame.origin.x = 0;
        panel->setFrame(frame);
    }
}

void SpeakUpLayout::moveSendButtonIn() {
    auto send = sendButton.lock();
    if (!send) return;
    Rect frame = sendButtonFrame();
    frame.origin.x -= sendButtonShift();
    animate(PanelDuration, [send, frame] { send->setFrame(frame); });
}

void SpeakUpLayout::resignResponders() {
    if (auto f = textFieldEmail.lock()) f->resignFirstResponder();
    if (auto f = textFieldName.lock()) f->resignFirstResponder();
    if (auto f = textFieldPhone.lock()) f->resignFirstResponder();
    if (auto t = textViewDescription.lock()) t->resignFirstResponder();
}

void SpeakUpLayout::updateControlPositions() {
    auto slider = audioRecSlider.lock();
    if (!slider) return;
    const Rect bar = slider->frame();
    const double x = bar.x() + bar.width() * slider->progress() - 5;
    for (const ViewPtr& v : {ViewPtr(audioRecIndicator.lock()), ViewPtr(audioRecLabel.lock())})
        if (v) v->setCenter({x, v->center().y});
}
