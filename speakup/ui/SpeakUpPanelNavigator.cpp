/*
 * Moves the Speak Up screen between its start buttons, the recorder panel, the photo panel and the
 * contact form. Opening a panel first fades the start buttons out and the back button in; a second
 * step (recorderOpened, photosOpened) then slides and fades the panel in. Closing runs the reverse
 * and ends in showStartButtons. openForm records in fadeView_ which panel it hid, so that back can
 * fade that same one in again. back picks its step from the views' alphas: the form first, then
 * the recorder, else the photos.
 */
#include "speakup/ui/SpeakUpPanelNavigator.hpp"

#include "platform/Log.hpp"
#include "platform/WeakCall.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "speakup/ui/SpeakUpAudio.hpp"
#include "ui/Animation.hpp"

using namespace ui;

SpeakUpPanelNavigator::SpeakUpPanelNavigator(std::shared_ptr<SpeakUpLayout> views,
                                             std::shared_ptr<SpeakUpRecorderPanel> recorder)
    : views_(std::move(views))
    , recorder_(std::move(recorder)) {}

void SpeakUpPanelNavigator::openRecorder() {
    auto audio = views_->audioButton.lock(), foto = views_->fotoButton.lock(),
         back = views_->backButton.lock();
    // Without any one of these three views the step is skipped: the title stays and nothing fades.
    if (!audio || !foto || !back) return;
    speakup::pausePlayback();
    views_->shiftTitle(true);
    animate(
        PanelDuration,
        [=] {
            foto->setAlpha(0);
            audio->setAlpha(0);
            back->setAlpha(1);
        },
        platform::weakCall(this, &SpeakUpPanelNavigator::recorderOpened));
}

void SpeakUpPanelNavigator::recorderOpened() {
    auto audio = views_->audioButton.lock();
    auto recButton = views_->audioRecButton.lock();
    auto recView = views_->audioRecView.lock();
    if (!audio || !recButton || !recView) return;
    // The audio button stays disabled while the recorder is open and is enabled again only once
    // closeRecorder has finished.
    audio->setEnabled(false);
    // reset readies a fresh recorder and puts the label and slider at zero before the panel shows.
    recorder_->reset();
    const bool phone = SpeakUpLayout::phone();
    recView->setHidden(false);
    animate(PanelDuration, [recView, phone] {
        // On a phone the panel slides in to x = 0; on a tablet it keeps its place and only fades
        // in.
        if (phone) {
            Rect frame = recView->frame();
            frame.origin.x = 0;
            recView->setFrame(frame);
        }
        recView->setAlpha(1);
    });
}

void SpeakUpPanelNavigator::closeRecorder() {
    auto recView = views_->audioRecView.lock();
    if (!recView) return;
    // Nothing of the recording goes on once the listener has left it.
    recorder_->abandon();
    views_->shiftTitle(false);
    const bool phone = SpeakUpLayout::phone();
    animate(
        PanelDuration,
        [views = views_, recView, phone] {
            if (phone) {
                Rect frame = recView->frame();
                // Off to the left by its own width: a 320-wide panel ends at x = -320, fully off
                // screen.
                frame.origin.x = -frame.width();
                recView->setFrame(frame);
            }
            recView->setAlpha(0);
            // The record button gets back the grey fill that stopRecording cleared.
            if (auto button = views->audioRecButton.lock()) button->setBackgroundColor(Color::white(0.23));
            if (auto back = views->backButton.lock()) back->setAlpha(0);
            if (auto send = views->sendButton.lock()) send->setFrame(views->sendButtonFrame());
        },
        [weak = weak_from_this()](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (auto audio = self->views_->audioButton.lock()) audio->setEnabled(true);
            self->showStartButtons();
        });
}

void SpeakUpPanelNavigator::showStartButtons() {
    auto audio = views_->audioButton.lock(), foto = views_->fotoButton.lock();
    animate(PanelDuration, [audio, foto] {
        if (audio) audio->setAlpha(1);
        if (foto) foto->setAlpha(1);
    });
}

void SpeakUpPanelNavigator::openPhotos() {
    auto audio = views_->audioButton.lock(), foto = views_->fotoButton.lock(),
         back = views_->backButton.lock();
    if (!audio || !foto || !back) return;
    views_->shiftTitle(true);
    animate(
        PanelDuration,
        [=] {
            audio->setAlpha(0);
            foto->setAlpha(0);
            back->setAlpha(1);
        },
        platform::weakCall(this, &SpeakUpPanelNavigator::photosOpened));
}

void SpeakUpPanelNavigator::photosOpened() {
    // The photo panel's buttons and labels are shown at once, before the panel itself slides and
    // fades in; closePhotos fades them out again.
    for (const auto& v : {ViewPtr(views_->takePhotoButton.lock()), ViewPtr(views_->choosePhotoButton.lock()),
                          ViewPtr(views_->takePhotoLabel.lock()), ViewPtr(views_->choosePhotoLabel.lock()),
                          ViewPtr(views_->backFotoButton.lock())})
        if (v) v->setAlpha(1);
    auto panel = views_->fotoView.lock();
    if (!panel) return;
    // Unlike the recorder, this panel slides to x = 0 on phone and tablet alike.
    animate(PanelDuration, [panel] {
        Rect frame = panel->frame();
        frame.origin.x = 0;
        panel->setFrame(frame);
        panel->setAlpha(1);
    });
}

void SpeakUpPanelNavigator::closePhotos() {
    auto panel = views_->fotoView.lock();
    if (!panel) return;
    views_->shiftTitle(false);
    animate(
        PanelDuration,
        [views = views_, panel] {
            Rect frame = panel->frame();
            frame.origin.x = -frame.width();
            panel->setFrame(frame);
            panel->setAlpha(0);
            if (auto back = views->backButton.lock()) back->setAlpha(0);
            if (auto send = views->sendButton.lock()) send->setFrame(views->sendButtonFrame());
            for (const auto& v :
                 {ViewPtr(views->takePhotoButton.lock()), ViewPtr(views->choosePhotoButton.lock()),
                  ViewPtr(views->takePhotoLabel.lock()), ViewPtr(views->choosePhotoLabel.lock()),
                  ViewPtr(views->backFotoButton.lock())})
                if (v) v->setAlpha(0);
        },
        platform::weakCall(this, &SpeakUpPanelNavigator::showStartButtons));
}

void SpeakUpPanelNavigator::openForm() {
    auto form = views_->contactDetailsView.lock();
    auto send = views_->sendButton.lock();
    if (!form || !send) return;
    // With no sendsPick_ set, the form always fades the recorder panel.
    const bool pick = sendsPick_ && sendsPick_();
    fadeView_ = pick ? views_->fotoView : views_->audioRecView;
    auto fade = fadeView_.lock();
    // Two fades in a row: panel and send button out, then the form in, FormFadeDuration each, 0.8
    // s in all.
    animate(
        FormFadeDuration,
        [fade, send] {
            if (fade) fade->setAlpha(0);
            send->setAlpha(0);
        },
        [form](bool) { animate(FormFadeDuration, [form] { form->setAlpha(1); }); });
    if (SpeakUpLayout::phone()) {
        form->setScrollEnabled(true);
        form->setContentSize(FormContentSize);
    }
    // Runs at once, before the form has faded in.
    if (onContactFormVisible_) onContactFormVisible_();
}

void SpeakUpPanelNavigator::back(std::function<void()> block) {
    auto backButton = views_->backButton.lock();
    // A back button at alpha 0 means the start buttons show, with nothing to go back from.
    if (!backButton || backButton->alpha() == 0) return;
    auto form = views_->contactDetailsView.lock();
    // The form is checked first, as it lies over the panel it came from; closing it leaves that
    // panel open.
    if (form && form->alpha() != 0) {
        views_->resignResponders();
        animate(
            FormFadeDuration, [form] { form->setAlpha(0); },
            [weak = weak_from_this(), block](bool) {
                auto self = weak.lock();
                if (!self) return;
                auto fade = self->fadeView_.lock();
                auto send = self->views_->sendButton.lock();
                // Only after the form is gone do the faded panel and send button come back; block
                // runs at the very end.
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
    auto recView = views_->audioRecView.lock();
    platform::logf("audioframe = %f", recView ? recView->frame().x() : 0.0);
    if (recView && recView->alpha() == 1) {
        // A recording that went out is no recording left unsent.
        if (recorder_->take() == SpeakUpRecorderPanel::Take::Unsent)
            KRAnalytics::eventWithName("speakUpRecAudioNotSent");
        closeRecorder();
    } else {
        // A back button showing without the form or a fully shown recorder closes the photo panel.
        closePhotos();
    }
}

void SpeakUpPanelNavigator::tappedOutsideAtPoint(Point point) {
    auto backButton = views_->backButton.lock();
    // Below 0.01 the back button counts as gone, so a tap during its last fade frames does
    // nothing.
    if (!backButton || backButton->isHidden() || backButton->alpha() < 0.01) return;
    // The point moves up by OutsideTapOffset before the hit test: a tap at (20, 180) is tested as
    // (20, 30) against the back button's frame.
    const Point moved{point.x, point.y - OutsideTapOffset};
    if (backButton->frame().contains(moved)) back({});
}
