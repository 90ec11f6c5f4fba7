/*
 * Runs the system's picker for the photo panel and keeps its result in pick_, kind_, image_ and
 * moviePath_. present builds the request and a delegate whose three outcomes each place the photo
 * panel again. A finished pick goes through picked, which stores the media, marks it Unsent, runs
 * onPicked_ and brings the send button in.
 */
#include "speakup/ui/SpeakUpMediaPicker.hpp"

#include "platform/Log.hpp"
#include "platform/WeakCall.hpp"
#include "speakup/ui/SpeakUpAlert.hpp"
#include "speakup/ui/SpeakUpAudio.hpp"

using ui::ImagePicker;

SpeakUpMediaPicker::SpeakUpMediaPicker(std::shared_ptr<SpeakUpLayout> views)
    : views_(std::move(views)) {}

void SpeakUpMediaPicker::present(ImagePicker::Source source) {
    // Playback of a recording is paused before the picker covers the screen.
    speakup::pausePlayback();
    ImagePicker::Request request;
    request.source = source;
    request.images = request.movies = true;
    request.videoMaximumDuration = ImagePicker::kMaxVideoSeconds;
    request.videoQuality = ImagePicker::VideoQuality::Medium;
    // Only the camera gets its controls shown and editing turned off; for saved media these two
    // stay as Request leaves them.
    if (source == ImagePicker::Source::Camera) {
        request.showsCameraControls = true;
        request.allowsEditing = false;
    }
    ImagePicker::Delegate delegate;
    delegate.didFinishPicking = platform::weakCall(this, &SpeakUpMediaPicker::picked);
    // Cancelled: the earlier choice, if any, stays.
    auto views = std::weak_ptr<SpeakUpLayout>(views_);
    delegate.didCancel = platform::weakCall(views, &SpeakUpLayout::placeFotoPanel);
    delegate.didFail = [views](const std::string& message) {
        auto locked = views.lock();
        if (!locked) return;
        locked->placeFotoPanel();
        speakup::showError(message);
    };
    ImagePicker::shared().present(request, std::move(delegate));
}

void SpeakUpMediaPicker::picked(const ImagePicker::Picked& result) {
    if (result.kind == ImagePicker::Picked::Kind::Movie) {
        moviePath_ = result.moviePath;
        kind_ = Kind::Video;
    } else {
        image_ = result.editedImage ? result.editedImage : result.originalImage;
        kind_ = Kind::Photo;
    }
    // A new pick replaces the old one and counts as unsent again, even when the old one had been
    // sent.
    pick_ = Pick::Unsent;
    if (onPicked_) onPicked_();
    auto panel = views_->fotoView.lock();
    if (!panel) return;
    const ui::Rect frame = panel->frame();
    platform::logf("FotoVewFrame = {{%g, %g}, {%g, %g}}", frame.x(), frame.y(), frame.width(),
                   frame.height());
    views_->placeFotoPanel();
    views_->moveSendButtonIn();
}

void SpeakUpMediaPicker::markSent() {
    // Only an unsent pick becomes Sent; with None there is nothing picked to mark.
    if (pick_ == Pick::Unsent) pick_ = Pick::Sent;
}
