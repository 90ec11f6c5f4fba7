/*
 * Manages a controller's lazily loaded view, its child controllers and a chain of modal
 * presentations. Presenting adds the presented controller's view to the root of the presenter's
 * view tree and slides it up from below. Dismissing first drops anything the leaving controller
 * itself presents, then slides its view down and removes it. A controller presents at most one
 * other at a time, linked by presented_ and the presenting_ back pointer.
 */
#include "ui/ViewController.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "ui/Animation.hpp"
#include "ui/Screen.hpp"

#include <algorithm>

namespace ui {

// An overriding loadView may leave view_ empty, in which case a full-screen View is made;
// viewDidLoad runs once, after the view exists.
ViewPtr ViewController::view() {
    platform::assertMainThread();
    if (!view_) {
        loadView();
        if (!view_) view_ = std::make_shared<View>(Screen::main().bounds());
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    view_ = std::make_shared<View>(Screen::main().bounds());
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    platform::assertMainThread();
    if (!child || child.get() == this) return;
    // Detaches the child from any previous parent first; adding it again to this parent moves it
    // to the end of children_.
    child->removeFromParentViewController();
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    platform::assertMainThread();
    if (!parent_) return;
    auto keep = shared_from_this();
    std::erase(parent_->children_, keep);
    parent_ = nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    platform::assertMainThread();
    if (!controller) return;
    if (presented_) {
        platform::logf("ViewController: %s already presents %s; %s not shown", className().c_str(),
                       presented_->className().c_str(), controller->className().c_str());
        return;
    }
    // A controller that is already presented or is a child is refused.
    if (controller->presenting_ || controller->parent_) {
        platform::logf("ViewController: %s is already shown", controller->className().c_str());
        return;
    }
    presented_ = controller;
    controller->presenting_ = this;
    // The shown view covers the presenter's whole root view, sized to the root's bounds.
    View* host = view()->rootView();
    ViewPtr shown = controller->view();
    Rect full = host->bounds();
    controller->viewWillAppear(animated);
    host->addSubview(shown);
    // The completion holds the controller weakly, so viewDidAppear is skipped if the controller is
    // gone by then.
    std::weak_ptr<ViewController> weak = controller;
    auto done = [weak, animated, completion = std::move(completion)](bool) {
        if (auto c = weak.lock()) c->viewDidAppear(animated);
        if (completion) completion();
    };
    if (!animated) {
        shown->setFrame(full);
        done(true);
        return;
    }
    // Slides up from the bottom edge; the frame reads as final at once.
    performWithoutAnimation([&] { shown->setFrame(full.offsetBy(0, full.height())); });
    animate(
        TransitionDuration, [&] { shown->setFrame(full); }, done);
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    platform::assertMainThread();
    if (!presented_) {
        // When asked of a controller that presents nothing, dismissal is passed to the one
        // presenting it.
        if (presenting_) presenting_->dismissViewController(animated, std::move(completion));
        return;
    }
    std::shared_ptr<ViewController> leaving = presented_;
    // Whatever the presented controller itself presents goes with it.
    if (leaving->presented_) leaving->dismissViewController(false);
    // The links are cut at once, so a new presentation may start before the animation ends.
    presented_.reset();
    leaving->presenting_ = nullptr;
    leaving->viewWillDisappear(animated);
    ViewPtr shown = leaving->view();
    // The completion holds the leaving controller and its view, keeping both alive until the view
    // is removed.
    auto done = [leaving, shown, animated, completion = std::move(completion)](bool) {
        shown->removeFromSuperview();
        leaving->viewDidDisappear(animated);
        if (completion) completion();
    };
    if (!animated) {
        done(true);
        return;
    }
    Rect f = shown->frame();
    animate(
        TransitionDuration, [&] { shown->setFrame(f.offsetBy(0, f.height())); }, done);
}

// Follows the presented chain. Without one, it returns where the first child whose chain leads
// elsewhere ends, or else this controller.
ViewController& ViewController::topmostPresented() {
    if (presented_) return presented_->topmostPresented();
    for (const auto& child : children_)
        if (ViewController& shown = child->topmostPresented(); &shown != child.get()) return shown;
    return *this;
}

} // namespace ui
