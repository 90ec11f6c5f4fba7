/*
 * Holds one content view in a reusable cell, either stretched to the cell or left at its own
 * frame, depending on fill_.
 */
#include "mainscreen/timeline/KRContentCell.hpp"

void KRContentCell::replaceContent(const ui::ViewPtr& view) {
    // The same view passed again is kept, not removed.
    if (content_ && content_ != view) content_->removeFromSuperview();
    content_ = view;
    if (content_) contentView().addSubview(content_);
}

void KRContentCell::configureWithView(const ui::ViewPtr& view) {
    fill_ = true;
    replaceContent(view);
    layoutSubviews();
}

void KRContentCell::showViewKeepingFrame(const ui::ViewPtr& view) {
    fill_ = false;
    replaceContent(view);
}

void KRContentCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    if (fill_ && content_)
        content_->setFrame({0, content_->frame().y(), bounds().width(), bounds().height()});
}
