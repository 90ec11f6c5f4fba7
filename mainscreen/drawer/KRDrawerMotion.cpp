/*
 * Moves the channel drawer between its shut place off the left edge and its open place at x = 0,
 * through timed glides and finger drags, and dims the page in step with it. openChannelPicker lays
 * a full-screen capture view under the drawer, and that view's tap and pan recognisers feed
 * menuCaptureViewTapped and drag. closeChannelPicker glides the drawer back, and its completion
 * removes that capture view. Every glide or drag sets state_ and raises motions_, and a glide's
 * completion settles state_ only while motions_ still holds that glide's number. Separately,
 * keepOpeningReady arms a main-loop timer that pre-draws the shut drawer with its shadow.
 * weak_from_this needs the object to be owned by a std::shared_ptr.
 */
#include "mainscreen/drawer/KRDrawerMotion.hpp"

#include "mainscreen/drawer/KRAppMetrics.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "render/Renderer.hpp"
#include "ui/Animation.hpp"
#include "ui/Format.hpp"
#include "ui/Screen.hpp"

#include <algorithm>

namespace {

// How much of the page's alpha the drawer takes away when fully out.
constexpr double kDimming = 1 - KRDrawerMotion::OpenPageAlpha;
// Two points to the right with no vertical shift. Opening and the pre-drawn picture cast the
// shadow with this same offset, so the two match.
constexpr ui::Size kShadowOffset{2, 0};

// Builds a log text of the form "<ClassName frame = (x y; w h)>" from the view's class name and
// frame, with each number passed through ui::formatNumber.
std::string describe(const ui::View& view) {
    const auto frame = view.frame();
    return "<" + view.className() + " frame = (" + ui::formatNumber(frame.x()) + " " +
           ui::formatNumber(frame.y()) + "; " + ui::formatNumber(frame.width()) + " " +
           ui::formatNumber(frame.height()) + ")>";
}

} // namespace

// Every view is held weakly, and each method locks the ones it needs. open, close, drag and
// makeOpeningReady return at once when the drawer is gone.
KRDrawerMotion::KRDrawerMotion(std::weak_ptr<ui::View> screen, std::weak_ptr<ui::View> drawer,
                               std::weak_ptr<ui::View> channelImage, PageAlphaBlock setMainPageAlpha)
    : screen_(std::move(screen))
    , drawer_(std::move(drawer))
    , channelImage_(std::move(channelImage))
    , setMainPageAlpha_(std::move(setMainPageAlpha)) {}

void KRDrawerMotion::keepOpeningReady() {
    armReady(ReadyLooks);
}

// Stores the number of looks left and schedules makeOpeningReady after ReadyDelay on the main run
// loop. The lambda holds this object weakly, so a timer that fires after the object is gone does
// nothing.
void KRDrawerMotion::armReady(int looks) {
    readyLooks_ = looks;
    std::weak_ptr<KRDrawerMotion> weak = weak_from_this();
    readyTimer_ = platform::RunLoop::main().after(ReadyDelay, [weak] {
        if (auto self = weak.lock()) self->makeOpeningReady();
    });
}

void KRDrawerMotion::makeOpeningReady() {
    auto drawer = drawer_.lock();
    // Only a fully shut drawer is pre-drawn. In any other state the chain of looks ends here
    // without re-arming.
    if (!drawer || state_ != State::Shut) return;
    // Nothing inside changed since the last picture: it still holds, and the content has settled.
    const std::uint64_t generation = drawer->displayGeneration();
    // Returning here does not re-arm, so an unchanged picture ends the looks early.
    if (readyGeneration_ == generation) return;
    // Not while something moves: the picture takes longer than a frame.
    if (ui::pendingAnimationCount() > 0) {
        // Counts down from keepOpeningReady's 5. Even when the screen is busy every time, the
        // chain fires at most five times: the last firing finds readyLooks_ at 1 and stops.
        if (--readyLooks_ > 0) armReady(readyLooks_);
        return;
    }
    // Recorded before drawing, so the next look that finds the same generation stops at the check
    // above.
    readyGeneration_ = generation;
    // The picture is keyed by the shadow it is drawn with: the shadow of a gliding drawer, put back
    // at once. Off the screen's edge, the shut drawer's shadow would lie on the page.
    const double radius = drawer->layer().shadowRadius;
    drawer->setShadow(ui::Color::black(), kShadowOffset, ShadowOpacity, radius);
    render::keepRasterAhead(*drawer);
    // Opacity goes back to 0 with the same radius, so the shut drawer casts nothing on the page.
    drawer->setShadow(ui::Color::black(), kShadowOffset, 0, radius);
    // For example, armReady(1) after a close gives exactly one look, because it decrements to 0
    // and stops.
    if (--readyLooks_ > 0) armReady(readyLooks_);
}

double KRDrawerMotion::drawerWidth() {
    const double width = KRAppMetrics::sizeOfChannelPickerElement().width;
    // Tablets get twice the channel picker element's width.
    return ui::isTablet() ? 2 * width : width;
}

double KRDrawerMotion::pageAlphaFor(double x, double width) {
    // kDimming is 0.7. At x = -w the alpha is 1, at x = 0 it is 0.3, and at x = -w/2 it is 1 -
    // 0.35 = 0.65. The result is linear in x and is not clamped.
    return 1 - kDimming * (x + width) / width;
}

double KRDrawerMotion::screenHeight() const {
    auto screen = screen_.lock();
    // Falls back to the main screen's height when the screen view is gone.
    return screen ? screen->bounds().height() : ui::Screen::main().bounds().height();
}

double KRDrawerMotion::restingX() const {
    switch (state_) {
    case State::Shut:
    case State::Closing:
        return -drawerWidth();
    case State::Opening:
    case State::Open:
        return 0;
    case State::Dragged:
        return draggedX_;
    }
    // Reached only for a value outside the five enumerators.
    return 0;
}

bool KRDrawerMotion::isOpen() const {
    return restingX() >= 0;
}

void KRDrawerMotion::openChannelPicker() {
    auto screen = screen_.lock();
    auto drawer = drawer_.lock();
    if (!screen || !drawer) return;
    // A capture view left from an earlier opening, such as one whose closing glide still runs, is
    // taken off first. That closing glide's completion then sees a different capture view and
    // leaves it alone.
    if (menuCaptureView_) menuCaptureView_->removeFromSuperview();
    menuCaptureView_ =
        ui::make<ui::View>(ui::Rect{0, 0, screen->bounds().width(), screen->bounds().height()});
    menuCaptureView_->setBackgroundColor(ui::Color::clear());
    screen->addSubview(menuCaptureView_);
    // The capture view was just added on top. Bringing the drawer back to the front leaves the
    // capture view under the drawer but over the rest of the page.
    screen->bringSubviewToFront(drawer.get());

    std::weak_ptr<KRDrawerMotion> weak = weak_from_this();
    // Both recognisers capture this object weakly and do nothing once it is gone. The pan handler
    // measures the touch in the logo's coordinates through the GestureRecognizer overload.
    menuCaptureView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            if (auto self = weak.lock()) self->menuCaptureViewTapped(tap.state());
        }));
    menuCaptureView_->addGestureRecognizer(
        std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& pan) {
            if (auto self = weak.lock()) self->menuCaptureViewDragged(pan);
        }));

    // The shadow is turned on before the glide, with the same colour, offset and opacity that
    // makeOpeningReady draws its picture with.
    drawer->setShadow(ui::Color::black(), kShadowOffset, ShadowOpacity, drawer->layer().shadowRadius);
    drawer->setClipsToBounds(false);
    platform::log("Opening channel picker: " + describe(*drawer));

    const double w = drawerWidth(), height = screenHeight();
    platform::log("Animating to frame " + ui::formatNumber(w) + "," + ui::formatNumber(height));
    state_ = State::Opening;
    // This glide's number. If a drag or another glide starts before this glide ends, motions_
    // moves on, and this completion leaves state_ alone.
    const unsigned long motion = ++motions_;
    ui::animate(
        AnimationDuration,
        [&] {
            drawer->setFrame({0, 0, w, height});
            if (setMainPageAlpha_) setMainPageAlpha_(OpenPageAlpha);
        },
        [weak, motion](bool) {
            if (auto self = weak.lock(); self && self->motions_ == motion) self->state_ = State::Open;
        });
}

void KRDrawerMotion::closeChannelPicker() {
    auto drawer = drawer_.lock();
    if (!drawer) return;
    const double w = drawerWidth(), height = screenHeight();
    // The capture view stays until the drawer is in, but a touch meanwhile belongs to what lies
    // under it: otherwise a tap on the logo right after a pick only shuts the shutting drawer again.
    if (menuCaptureView_) menuCaptureView_->setUserInteractionEnabled(false);
    // Held weakly, so the completion can tell whether a later opening has replaced the capture
    // view.
    std::weak_ptr<ui::View> capture = menuCaptureView_;
    std::weak_ptr<ui::View> weakDrawer = drawer;
    std::weak_ptr<KRDrawerMotion> weak = weak_from_this();
    state_ = State::Closing;
    const unsigned long motion = ++motions_;
    ui::animate(
        AnimationDuration,
        [&] {
            drawer->setFrame({-w, 0, w, height});
            // Keeps the capture view covering its whole superview while the drawer glides in.
            if (menuCaptureView_ && menuCaptureView_->superview())
                menuCaptureView_->setFrame(menuCaptureView_->superview()->bounds());
            if (setMainPageAlpha_) setMainPageAlpha_(1);
        },
        [weak, capture, weakDrawer, w, motion](bool) {
            auto self = weak.lock();
            if (!self) return;
            platform::log("Menu capture closed menu");
            // Skipped when a later drag or glide has taken over, since that one now owns state_.
            if (self->motions_ == motion) self->state_ = State::Shut;
            auto closed = capture.lock();
            // Opened again meanwhile: the new capture view and the shadow stay.
            if (!closed || closed != self->menuCaptureView_) return;
            closed->removeFromSuperview();
            self->menuCaptureView_.reset();
            // True in Shut and Closing, and in Dragged only at x <= -w. A drawer dragged back into
            // view after the close keeps its shadow.
            if (auto shut = weakDrawer.lock(); shut && self->restingX() <= -w) {
                const auto& layer = shut->layer();
                shut->setShadow(layer.shadowColor, layer.shadowOffset, 0, layer.shadowRadius);
                // A pick changed what the drawer shows: the next opening's picture is made anew.
                self->armReady(1);
            }
        });
}

void KRDrawerMotion::channelImageTapped(ui::GestureState state) {
    // Only a finished tap opens the drawer; other gesture states are ignored.
    if (state == ui::GestureState::Ended) openChannelPicker();
}

void KRDrawerMotion::menuCaptureViewTapped(ui::GestureState state) {
    platform::log("Tapped from " + (menuCaptureView_ ? describe(*menuCaptureView_) : std::string("(none)")));
    if (state == ui::GestureState::Ended) closeChannelPicker();
}

void KRDrawerMotion::menuCaptureViewDragged(ui::GestureState state, ui::Point location) {
    drag(Handle::CaptureView, state, location);
}

void KRDrawerMotion::channelIconPanned(ui::GestureState state, ui::Point location) {
    drag(Handle::Icon, state, location);
}

void KRDrawerMotion::menuCaptureViewDragged(ui::GestureRecognizer& recognizer) {
    // Both handles report the touch in the logo's coordinates, so the start point and the later
    // points share one frame.
    menuCaptureViewDragged(recognizer.state(), recognizer.locationIn(channelImage_.lock().get()));
}

void KRDrawerMotion::channelIconPanned(ui::GestureRecognizer& recognizer) {
    channelIconPanned(recognizer.state(), recognizer.locationIn(channelImage_.lock().get()));
}

void KRDrawerMotion::drag(Handle handle, ui::GestureState state, ui::Point location) {
    auto drawer = drawer_.lock();
    if (!drawer) return;
    const double w = drawerWidth();
    switch (state) {
    case ui::GestureState::Began:
        // Only records the start point; the drawer first moves on Changed.
        channelDragStartPoint_ = location;
        return;
    case ui::GestureState::Changed: {
        // From the capture view the drawer starts open at 0, and d is the finger's offset. A
        // 50-point move left gives x = -50, and any move right is clamped to 0.
        double d = location.x - channelDragStartPoint_.x;
        if (handle == Handle::CaptureView) {
            // When the drawer already rests at -w by its state, the drag closes it instead of
            // moving it.
            if (restingX() == -w) return closeChannelPicker();
        } else {
            d -= w; // the drawer follows the finger out of the left edge
        }
        // With w = 200, a finger 120 points right of its start on the icon gives d = 120 - 200 =
        // -80. min caps x at 0, so the drawer never goes past the open place.
        placeDrawer(std::min(0.0, d));
        return;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
        // A release settles on the nearer end: with w = 200, x = -120 closes and x = -80 opens. A
        // state other than Dragged settles by its own resting place, so a release during an
        // opening glide opens again.
        if (restingX() < -w / 2)
            closeChannelPicker();
        else
            openChannelPicker();
        return;
    default:
        return;
    }
}

void KRDrawerMotion::placeDrawer(double x) {
    auto drawer = drawer_.lock();
    const double w = drawerWidth();
    // A glide that this drag cuts short ends first, with the state it was going to.
    ui::cancelAnimations(drawer.get());
    state_ = State::Dragged;
    draggedX_ = x;
    // Raised after the cancel, so any glide completion that arrives after this line no longer
    // matches motions_ and leaves state_ at Dragged.
    ++motions_;
    drawer->setFrame({x, 0, w, screenHeight()});
    // Dims the page in step with the finger through pageAlphaFor.
    if (setMainPageAlpha_) setMainPageAlpha_(pageAlphaFor(x, w));
}
