/*
 * A scroll view that keeps the toolbar at its top and one content view right below it, with a
 * content size of the toolbar's height plus the content's height less a bottom margin.
 */
#include "toolbar/KRFollowView.hpp"

#include "toolbar/KRToolbarView.hpp"

KRFollowView::KRFollowView(const ui::Rect& frame)
    : ScrollView(frame) {
    setBackgroundColor(ui::Color::clear());
}

void KRFollowView::addToolbar(const std::shared_ptr<KRToolbarView>& toolbar) {
    toolbarSize_ = toolbar->frame().size;
    addSubview(toolbar);
    toolbar->setParentContentView(std::static_pointer_cast<KRFollowView>(sharedPtr()));
}

void KRFollowView::setContent(const ui::ViewPtr& view, double bottomMargin) {
    ui::Rect frame = view->frame();
    frame.origin.y = toolbarSize_.height;
    view->setFrame(frame);
    // Replacing the content removes the old view; setting the same view again only moves it and
    // updates the size.
    if (view != contentView_) {
        if (contentView_) contentView_->removeFromSuperview();
        contentView_ = view;
        addSubview(view);
    }
    setContentSize({bounds().width(), toolbarSize_.height + frame.height() - bottomMargin});
}
