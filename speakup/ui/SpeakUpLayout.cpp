/*
 * Binds the layout file's named views to weak outlets, then styles and places them. Fonts and
 * frames are doubled on tablets. Two marks are laid over the record button. The send button's
 * loaded frame is kept with its distance from the superview's right edge, so it can be placed
 * again after the width changes. style does nothing until the recorder view and record button are
 * bound. Title, panel and send-button moves are applied on request, with the title shift made on
 * phones only.
 */
#include "speakup/ui/SpeakUpLayout.hpp"

#include "ui/Animation.hpp"
#include "ui/Screen.hpp"

#include <utility>
#include <vector>

namespace {

using namespace ui;

// The layout file is a phone's; a tablet shows it twice as large.
double scale() {
    return isTablet() ? 2 : 1;
}

// The image's natural size is scaled and centred on the given view's centre, offset by dx. It
// takes no touches, so taps reach the view beneath.
std::shared_ptr<ImageView> centredImage(const char* name, const View& on, double dx, double alpha) {
    auto view = make<ImageView>();
    view->setImage(Image::named(name));
    view->sizeToFit();
    view->setFrame({0, 0, scale() * view->bounds().width(), scale() * view->bounds().height()});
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
    const double f = scale();
    if (auto title = titleLabel.lock()) title->setFont(Font("HelveticaNeue-Bold", f * 22));
    for (const auto& label : {introLabel, audioRecHint})
        if (auto l = label.lock()) l->setFont(Font("HelveticaNeue", f * 13));
    for (const auto& label : {audioLabel, fotoLabel, takePhotoLabel, choosePhotoLabel, audioRecLabel})
        if (auto l = label.lock()) l->setFont(Font("HelveticaNeue-Medium", f * 15));
    if (auto back = backFotoButton.lock()) {
        back->titleLabel().setFont(Font("HelveticaNeue-Medium", f * 15));
        // Setting the title again re-sizes it in the new font.
        back->setTitle(back->titleForState(StateNormal));
    }
    for (const auto& button : {sendButton, contactSendButton})
        if (auto b = button.lock()) {
            b->titleLabel().setFont(Font("HelveticaNeue-Bold", f * 16));
            // The button sizes its title when the title is set: again, in the new font.
            b->setTitle(b->titleForState(StateNormal));
            // Half the height rounds the ends, e.g. a 44-high button gets radius 22.
            b->setCornerRadius(b->bounds().height() / 2);
        }
    for (const auto& field : {textFieldName, textFieldPhone})
        if (auto text = field.lock()) {
            text->setFont(Font("HelveticaNeue", f * 16));
            text->setBorder(1, Color::white(0.8));
            text->setCornerRadius(f * 4);
        }
    if (auto box = textViewDescription.lock()) {
        box->setFont(Font("HelveticaNeue", f * 15));
        box->setCornerRadius(f * 4);
    }
    recButton->setCornerRadius(recButton->bounds().width() / 2);
    if (auto slider = audioRecSlider.lock()) slider->setProgressTintColor(Color::rgba8(0x90, 0x00, 0x5A));

    recCenter = centredImage("recCenter", *recButton, 0, RecCenterAlpha);
    recPlayCenter = centredImage("playBTNspeakup", *recButton, f * PlayMarkOffset, 1);
    recView->addSubview(recCenter);
    recView->addSubview(recPlayCenter);
    // A tablet's recorder panel only fades; it stands where it ends up from the start. Its title
    // keeps clear of the back button from the start, where a phone's moves aside for it.
    if (!phone()) {
        // A tablet's title is shifted once, by the scaled amount; a phone's moves in shiftTitle.
        setTitleLeft(titleLeft() + f * TitleShift);
        Rect frame = recView->frame();
        frame.origin.x = 0;
        recView->setFrame(frame);
    }
    // The indicator and label start at the slider's current progress.
    updateControlPositions();
    if (auto send = sendButton.lock()) {
        // For example, x 260 on a 320-wide screen is an inset of 60; on a 768-wide screen
        // sendButtonFrame gives x 708.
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
    // Uses the same scaled offset as at creation, so the play mark keeps its place beside the
    // centre.
    if (recPlayCenter) recPlayCenter->setCenter({middle.x + scale() * PlayMarkOffset, middle.y});
}

void SpeakUpLayout::fitToDevice(View& root) {
    if (scale() == 1) return;
    // Every frame as the file gives it, then each set twice as large from the root down: a parent's
    // new size moves its children by their autoresizing, and their own doubled frames follow.
    std::vector<std::pair<View*, Rect>> frames;
    // A recursive lambda that passes itself and visits parents before children. For example, {10,
    // 20, 100, 40} becomes {20, 40, 200, 80}.
    auto collect = [&frames](auto& self, View& view) -> void {
        frames.emplace_back(&view, view.frame());
        for (const auto& child : view.subviews())
            self(self, *child);
    };
    collect(collect, root);
    for (const auto& [view, f] : frames)
        view->setFrame({scale() * f.x(), scale() * f.y(), scale() * f.width(), scale() * f.height()});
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
    // Moves right by TitleShift for a panel and left otherwise, so calls must alternate or the
    // title drifts.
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
    // Computed from the remembered frame, so repeated calls land in the same place.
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
    // Example: bar x 20, width 200, progress 0.25 gives x = 20 + 50 - 5 = 65.
    const double x = bar.x() + bar.width() * slider->progress() - 5;
    for (const ViewPtr& v : {ViewPtr(audioRecIndicator.lock()), ViewPtr(audioRecLabel.lock())})
        if (v) v->setCenter({x, v->center().y});
}
