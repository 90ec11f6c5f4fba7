/*
 * Builds the draggable container, the black cover band, the bar and its content area once in
 * attach, then hands every other request to the bar or the container. Before attach both are null,
 * so each forwarding method does nothing. The bar gets the container and the owner, and the
 * container gets the bar back, so the two can reach each other. The cover and content views hang
 * in the container's follow view, so they move with it.
 */
#include "mainscreen/classic/KRDragToolbar.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "toolbar/KRDragContainer.hpp"
#include "toolbar/KRFollowView.hpp"
#include "toolbar/KRToolbarView.hpp"
#include "ui/ViewController.hpp"

double KRDragToolbar::containerHeight() {
    return classic::pick(KRDragContainer::PhoneHeight, KRDragContainer::TabletHeight);
}

double KRDragToolbar::barHeight() {
    return classic::pick(KRToolbarView::Height, KRToolbarView::TabletHeight);
}

void KRDragToolbar::attach(const ui::ViewPtr& framedView, const ui::ViewPtr& contentPanel,
                           const std::shared_ptr<ui::ViewController>& owner) {
    // A second attach returns at once and leaves the first container, bar and owner in place.
    if (container_) return;
    container_ = KRDragContainer::initWithHeight(containerHeight(), framedView, contentPanel);
    auto follow = container_->followView();
    const double width = contentPanel->frame().width();
    // The band sits wholly above the follow view's top edge, from y = -300 up to 0. Pulling the
    // container down uncovers black instead of the framed view behind it.
    cover_ = ui::make<ui::View>(ui::Rect(0, -CoverHeight, width, CoverHeight));
    cover_->setBackgroundColor(ui::Color::black());
    follow->addSubview(cover_);
    const double bar = barHeight();
    toolbar_ = ui::make<KRToolbarView>(ui::Rect(0, 0, width, bar));
    follow->addToolbar(toolbar_);
    // The content area fills the follow view below the bar. A follow view 400 high with a 64 high
    // bar gives content at y 64, 336 high.
    auto content = ui::make<ui::View>(ui::Rect(0, bar, width, follow->frame().height() - bar));
    content->setBackgroundColor(ui::Color::clear());
    follow->addSubview(content);
    toolbar_->setToolbarContentView(content);
    toolbar_->setDragContainer(container_);
    toolbar_->selectButtonIndex(KRToolbarView::RadioTab);
    // The toolbar and its panels hold the screen weakly: the screen owns them through its views.
    toolbar_->setOwnerViewController(owner);
    container_->setToolbarView(toolbar_);
}

ui::ViewPtr KRDragToolbar::containerView() {
    return container_;
}

// Each forwarder below checks its target for null, so calls made before attach are dropped and not
// queued.
void KRDragToolbar::updateInfoPanelContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    if (toolbar_) toolbar_->updateInfoPanelContext(context);
}

void KRDragToolbar::lock() {
    if (toolbar_) toolbar_->lock();
}

void KRDragToolbar::unlock() {
    if (toolbar_) toolbar_->unlock();
}

void KRDragToolbar::selectButtonIndex(int index) {
    if (toolbar_) toolbar_->selectButtonIndex(index);
}

void KRDragToolbar::setPodcastPage(int page) {
    if (toolbar_) toolbar_->setPodcastPage(page);
}

void KRDragToolbar::closeDragArea() {
    if (container_) container_->closeDragArea();
}

void KRDragToolbar::forceToolbarToTop() {
    // The container is given a default-constructed argument.
    if (container_) container_->forceToolbarToTop({});
}

void KRDragToolbar::updateContentViewHeight(const ui::View& contentPanel) {
    if (container_) container_->updateContentViewHeight(contentPanel);
}

void KRDragToolbar::dragContainerMoved(ui::GestureRecognizer& recognizer) {
    if (container_) container_->dragContainerMoved(recognizer);
}
