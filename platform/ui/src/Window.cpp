#include "ui/Window.hpp"

#include "platform/RunLoop.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/WeakCall.hpp"
#include "ui/FrameClock.hpp"
#include "ui/ShownWatch.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Two frames: a mark left for the next frame is drawn by then if frames stopped first.
constexpr double FramelessSeconds = 2.0 / 60;

// Whole points, outward: a rect that cuts through a pixel redraws all of it.
Rect outward(const Rect& r) {
    double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

// Never destroyed, so that a view going at exit can still ask for it.
std::weak_ptr<Window>& key() {
    static auto* window = new std::weak_ptr<Window>;
    return *window;
}

bool covers(const Rect& outer, const Rect& inner) {
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

} // namespace

Window::Window(const Rect& frame)
    : View(frame) {
    setBackgroundColor(Color::black());
}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    platform::assertMainThread();
    if (root_ && root_->isViewLoaded()) root_->view()->removeFromSuperview();
    root_ = std::move(controller);
    if (!root_) return;
    ViewPtr view = root_->view();
    view->setFrame(bounds());
    root_->viewWillAppear(false);
    addSubview(view);
    root_->viewDidAppear(false);
}

void Window::makeKeyWindow() {
    platform::assertMainThread();
    key() = std::static_pointer_cast<Window>(shared_from_this());
}

std::shared_ptr<Window> Window::keyWindow() {
    return key().lock();
}

void Window::sendTouch(const Touch& touch) {
    platform::assertMainThread();
    if (!dispatcher_) dispatcher_ = std::make_unique<TouchDispatcher>(weak_from_this());
    lastTouch_ = touch;
    dispatcher_->dispatch(touch);
}

void Window::cancelTouches() {
    platform::assertMainThread();
    if (!dispatcher_ || !dispatcher_->isTracking()) return;
    Touch cancel = lastTouch_;
    cancel.phase = TouchPhase::Cancelled;
    dispatcher_->dispatch(cancel);
}

void Window::descendantNeedsUpdate(const Rect* dirty) {
    if (dirty) addDirty(*dirty);
    if (scheduled_ || inPass_) return;
    std::weak_ptr<View> weak = weak_from_this();
    if (weak.expired()) return; // still being built: nothing can show it yet
    scheduled_ = true;
    // While a window host's display clock makes frames, the next one, at most a frame away, draws
    // the change with the motion's: a pass of its own between two frames drew the area twice (and
    // a live blur under it whole), which made frames late at a high density's scale. Should the
    // frames stop first, a timer draws it.
    const FrameClock& frames = FrameClock::shared();
    if (frames.isRunning() && frames.source()) {
        frameless_ = platform::RunLoop::main().after(FramelessSeconds,
                                                     platform::weakCall(weak, &Window::updateIfNeeded));
        return;
    }
    platform::RunLoop::main().post(platform::weakCall(weak, &Window::updateIfNeeded));
}

void Window::setOnScreen(bool onScreen) {
    platform::assertMainThread();
    if (onScreen == onScreen_) return;
    onScreen_ = onScreen;
    if (onScreen_) setNeedsUpdate();
}

void Window::addDirty(const Rect& rect) {
    Rect r = outward(rect.intersection(bounds()));
    if (r.isEmpty()) return;
    for (auto& d : dirty_) {
        if (covers(d, r)) return;
        if (covers(r, d)) d = Rect{};
    }
    std::erase_if(dirty_, [](const Rect& d) { return d.isEmpty(); });
    if (dirty_.size() < MaxDirtyRects) {
        dirty_.push_back(r);
        return;
    }
    Rect all = r;
    for (const auto& d : dirty_)
        all = all.united(d);
    dirty_ = {all};
}

void Window::updateIfNeeded() {
    platform::assertMainThread();
    scheduled_ = false;
    frameless_.cancel();
    inPass_ = true;
    if (auto front = frontmost_.lock(); front && front->superview() == this && subviews().back() != front)
        bringSubviewToFront(front.get());
    layoutIfNeeded();
    // Work that waited for its view runs before the redraw, so that what it shows at once (a picture
    // from the cache) is in this frame.
    if (runShownWatches(*this)) layoutIfNeeded();
    inPass_ = false;
    if (dirty_.empty()) return;
    std::vector<Rect> dirty;
    dirty.swap(dirty_);
    if (redraw_) redraw_(dirty);
}

} // namespace ui
