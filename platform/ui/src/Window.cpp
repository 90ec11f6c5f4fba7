#include "ui/Window.hpp"

namespace ui {

Window::Window(const Rect& frame)
    : View(frame) {
    setBackgroundColor(Color::black());
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (root_ && root_->isViewLoaded()) root_->view()->removeFromSuperview();
    root_ = std::move(controller);
    if (!root_) return;
    ViewPtr view = root_->view();
    view->setFrame(bounds());
    root_->viewWillAppear(false);
    addSubview(view);
    root_->viewDidAppear(false);
}

void Window::sendTouch(const Touch& touch) {
    if (!dispatcher_) dispatcher_ = std::make_unique<TouchDispatcher>(weak_from_this());
    dispatcher_->dispatch(touch);
}

} // namespace ui
